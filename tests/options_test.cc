#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What parse_command_line makes of the arguments, in one line: the mode, the
// action and the files, or the error.
std::string parsed(std::vector<std::string> args) {
  args.insert(args.begin(), "atkraster");
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  try {
    const command_line command = parse_command_line(static_cast<int>(args.size()), argv.data());
    std::string text = command.mode == program_mode::decode ? "decode" : "convert";
    if (command.action == program_action::help) text += " help";
    if (command.action == program_action::version) text += " version";
    for (const std::string& file : command.files)
      text += " [" + file + "]";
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
  for (const char* text : {"usage: atkraster [pbmfile]\n", "       atkraster -d [atkfile]\n",
                           "-d, --decode", "-h, --help", "--version", "\n  --  "})
    EXPECT_NE(std::string::npos, help.find(text)) << text;
}

}  // namespace
