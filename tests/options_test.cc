#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What parse_command_line makes of the arguments, in one line: the mode, the
// action and the files, or the error.
std::string parsed(std::vector<std::string> args) {
  args.insert(args.begin(), "atkraster");
  try {
    const command_line command = parse_command_line(args);
    const char* const modes[] = {"convert", "decode", "extract", "list"};
    std::string text = modes[static_cast<int>(command.mode)];
    if (command.action == program_action::help) text += " help";
    if (command.action == program_action::version) text += " version";
    for (const std::string& file : command.files)
      text += " [" + file + "]";
    if (command.mode == program_mode::extract) text += " to " + command.output_root;
    return text;
  } catch (const atkraster_error& error) {
    return std::string("error: ") + error.what();
  }
}

TEST(CommandLine, EachOptionAndOperand) {
  const struct {
    std::vector<std::string> args;
    const char* result;
  } cases[] = {
      {{}, "convert [-]"},
      {{"a.pbm"}, "convert [a.pbm]"},
      {{"-"}, "convert [-]"},
      {{"-d"}, "decode [-]"},
      {{"doc.atk", "--decode"}, "decode [doc.atk]"},
      {{"--", "-x"}, "convert [-x]"},
      {{"--", "-d"}, "convert [-d]"},
      {{"-d", "--", "-"}, "decode [-]"},
      {{"-h"}, "convert help"},
      {{"-d", "--help"}, "decode help"},
      {{"--version", "-x"}, "convert version"},
      {{"-x", "--help"}, "error: unknown option '-x' (usage: atkraster [pbmfile])"},
      {{"-d", "-x"}, "error: unknown option '-x' (usage: atkraster -d [atkfile])"},
      {{"-x", "-d"}, "error: unknown option '-x' (usage: atkraster -d [atkfile])"},
      {{"--verbose"}, "error: unknown option '--verbose' (usage: atkraster [pbmfile])"},
      {{"-\x01"}, "error: unknown option '-\\x01' (usage: atkraster [pbmfile])"},
      {{"a", "b"}, "error: wrong number of arguments (usage: atkraster [pbmfile])"},
      {{"-d", "-o", "out", "doc.atk"}, "extract [doc.atk] to out"},
      {{"--output=out", "-d"}, "extract [-] to out"},
      {{"-d", "--output", "-d"}, "extract [-] to -d"},
      {{"-d", "-l"}, "list [-]"},
      {{"doc.atk", "--list", "--decode"}, "list [doc.atk]"},
      {{"-d", "-o"}, "error: option '-o' needs a ROOT (usage: atkraster -d [atkfile])"},
      {{"-d", "-o", ""}, "error: option '-o' needs a ROOT (usage: atkraster -d [atkfile])"},
      {{"-o", "out"}, "error: -o goes with -d (usage: atkraster [pbmfile])"},
      {{"--list"}, "error: --list goes with -d (usage: atkraster [pbmfile])"},
      {{"-d", "-l", "-o", "x"},
       "error: -o and --list do not go together (usage: atkraster -d -o ROOT [atkfile])"},
      {{"-d", "-o", "x", "-y"},
       "error: unknown option '-y' (usage: atkraster -d -o ROOT [atkfile])"},
      {{"-d", "-l", "a", "b"},
       "error: wrong number of arguments (usage: atkraster -d --list [atkfile])"},
      {{"-d", "a", "b"}, "error: wrong number of arguments (usage: atkraster -d [atkfile])"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args)
      shown += arg + " ";
    EXPECT_EQ(c.result, parsed(c.args)) << shown;
  }
}

// Every spelling getopt_long takes runs as its plain long form does.
TEST(CommandLine, ShortGroupsAttachedValuesAndLongForms) {
  const struct {
    std::vector<std::string> spelling;
    std::vector<std::string> long_form;
  } cases[] = {
      {{"-dl"}, {"--decode", "--list"}},
      {{"-ld", "doc.atk"}, {"--decode", "--list", "doc.atk"}},
      {{"-do", "pic"}, {"--decode", "--output", "pic"}},
      {{"-dopic"}, {"--decode", "--output", "pic"}},
      {{"-d", "-opic"}, {"--decode", "--output", "pic"}},
      {{"-opic", "-d", "doc.atk"}, {"--decode", "--output", "pic", "doc.atk"}},
      {{"--output=pic", "-d"}, {"--decode", "--output", "pic"}},
      {{"-do", "-l"}, {"--decode", "--output", "-l"}},
      {{"-do=x"}, {"--decode", "--output", "=x"}},
      {{"--output==x", "-d"}, {"--decode", "--output", "=x"}},
      {{"--dec", "--li"}, {"--decode", "--list"}},
      {{"--out", "pic", "--de"}, {"--decode", "--output", "pic"}},
      {{"-dh"}, {"--decode", "--help"}},
      {{"--vers"}, {"--version"}},
      {{"-d", "--", "-l"}, {"--decode", "--", "-l"}},
      {{"-dx"}, {"--decode", "-x"}},
      {{"-xd"}, {"-x", "--decode"}},
      {{"-do"}, {"-d", "-o"}},
      {{"-dl", "a", "b"}, {"--decode", "--list", "a", "b"}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.spelling)
      shown += arg + " ";
    EXPECT_EQ(parsed(c.long_form), parsed(c.spelling)) << shown;
  }
}

TEST(CommandLine, LongFormsThatCannotStand) {
  const struct {
    std::vector<std::string> args;
    const char* result;
  } cases[] = {
      {{"--list=x", "-d"}, "error: option '--list' takes no value (usage: atkraster -d [atkfile])"},
      {{"-d", "--li=x"}, "error: option '--list' takes no value (usage: atkraster -d [atkfile])"},
      {{"--output="}, "error: option '--output' needs a ROOT (usage: atkraster [pbmfile])"},
      {{"--=x"}, "error: unknown option '--=x' (usage: atkraster [pbmfile])"},
      {{"---d"}, "error: unknown option '---d' (usage: atkraster [pbmfile])"},
      {{"-d-"}, "error: unknown option '--' (usage: atkraster -d [atkfile])"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, parsed(c.args)) << c.args[0];
}

TEST(CommandLine, HelpNamesEveryOptionSpellingAndUsage) {
  const std::string help = help_text();
  for (const char* text :
       {"usage: atkraster [pbmfile]\n", "       atkraster -d [atkfile]\n",
        "       atkraster -d -o ROOT [atkfile]\n", "       atkraster -d --list [atkfile]\n",
        "-d, --decode", "-o ROOT, --output=ROOT", "-l, --list", "-h, --help", "--version",
        "\n  --  ", "-dl", "-oROOT", "-doROOT", "--output ROOT"})
    EXPECT_NE(std::string::npos, help.find(text)) << text;
}

}  // namespace
