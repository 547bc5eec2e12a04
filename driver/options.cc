#include "driver/options.h"

#include <cstring>

#include "common/message_text.h"
#include "imagelib/pbm.h"

namespace {

enum class option_effect { decode, help, version, end_of_options };

struct option {
  const char* short_name;  // or nullptr
  const char* long_name;   // or nullptr
  option_effect effect;
  const char* operand;  // for an option that chooses a mode: what its file holds
  const char* help;
};

constexpr option OPTIONS[] = {
    {"-d", "--decode", option_effect::decode, "atkfile", "read ATK data and write PBM images"},
    {"-h", "--help", option_effect::help, nullptr, "show this help and exit"},
    {nullptr, "--version", option_effect::version, nullptr, "show the version and exit"},
    {"--", nullptr, option_effect::end_of_options, nullptr,
     "end of options: a following argument is a file name"},
};

// What the file holds in the mode that no option chooses.
constexpr const char* CONVERT_OPERAND = "pbmfile";

const option* find_option(const char* arg) {
  for (const option& entry : OPTIONS) {
    if ((entry.short_name != nullptr && std::strcmp(arg, entry.short_name) == 0) ||
        (entry.long_name != nullptr && std::strcmp(arg, entry.long_name) == 0))
      return &entry;
  }
  return nullptr;
}

const option& option_for(option_effect effect) {
  for (const option& entry : OPTIONS) {
    if (entry.effect == effect) return entry;
  }
  return OPTIONS[0];
}

bool is_option(const char* arg) {
  return arg[0] == '-' && arg[1] != '\0';
}

}  // namespace

std::string usage_line(program_mode mode) {
  if (mode == program_mode::convert)
    return std::string(PROGRAM_NAME) + " [" + CONVERT_OPERAND + "]";
  const option& chooser = option_for(option_effect::decode);
  return std::string(PROGRAM_NAME) + " " + chooser.short_name + " [" + chooser.operand + "]";
}

// The mode is found first, wherever its option stands, so that every fault
// is reported with the usage of the mode asked for.
command_line parse_command_line(int argc, char** argv) {
  command_line command;
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const option* found = is_option(argv[i]) ? find_option(argv[i]) : nullptr;
    if (found != nullptr && found->effect == option_effect::decode)
      command.mode = program_mode::decode;
  }
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (options_ended || !is_option(arg)) {
      command.files.push_back(arg);
      continue;
    }
    const option* found = find_option(arg);
    if (found == nullptr)
      throw usage_error("unknown option '" + escaped(arg) +
                        "' (usage: " + usage_line(command.mode) + ")");
    if (found->effect == option_effect::end_of_options) options_ended = true;
    if (found->effect == option_effect::help) command.action = program_action::help;
    if (found->effect == option_effect::version) command.action = program_action::version;
    if (command.action != program_action::run) return command;
  }
  if (command.files.size() > 1) pm_usage(usage_line(command.mode));
  if (command.files.empty()) command.files.push_back("-");
  return command;
}

std::string help_text() {
  std::string text = std::string(PROGRAM_NAME) +
                     " converts a black-and-white PBM image (plain P1 or raw P4) into an\n"
                     "Andrew Toolkit raster object, written as a text datastream on standard "
                     "output.\n"
                     "With -d it goes the other way: every raster object in ATK data, alone or "
                     "inside\n"
                     "a document, becomes a raw (P4) PBM image on standard output.\n\n";
  text += "usage: " + usage_line(program_mode::convert) + "\n       " +
          usage_line(program_mode::decode) + "\n";
  text += "\nWith no file, or when it is \"-\", the input is standard input.\n\noptions:\n";
  for (const option& entry : OPTIONS) {
    std::string names = entry.short_name != nullptr ? entry.short_name : "";
    if (entry.long_name != nullptr)
      names += (names.empty() ? "" : ", ") + std::string(entry.long_name);
    text += "  " + names + std::string(names.size() < 13 ? 13 - names.size() : 1, ' ') +
            entry.help + "\n";
  }
  return text;
}
