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

TEST(CommandLine, HelpNamesEveryOptionAndBothUsages) {
  const std::string help = help_text();
  for (const char* text :
       {"usage: atkraster [pbmfile]\n", "       atkraster -d [atkfile]\n",
        "       atkraster -d -o ROOT [atkfile]\n", "       atkraster -d --list [atkfile]\n",
        "-d, --decode", "-o, --output ROOT", "-l, --list", "-h, --help", "--version", "\n  --  "})
    EXPECT_NE(std::string::npos, help.find(text)) << text;
}

}  // namespace
