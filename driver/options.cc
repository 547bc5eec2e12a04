#include "driver/options.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/message_text.h"
#include "imagelib/pbm.h"

namespace {

enum class option_effect { decode, output, list, help, version, end_of_options };

struct option {
  const char* short_name;  // or nullptr
  const char* long_name;   // or nullptr
  option_effect effect;
  const char* value;       // the name of the value it takes, or nullptr
  const char* usage_name;  // how a usage line names it, or nullptr
  const char* help;
};

constexpr option OPTIONS[] = {
    {"-d", "--decode", option_effect::decode, nullptr, "-d", "read ATK data and write PBM images"},
    {"-o", "--output", option_effect::output, "ROOT", "-o",
     "with -d: write raster N to ROOT-NNN.pbm, going on past damage"},
    {"-l", "--list", option_effect::list, nullptr, "--list",
     "with -d: list the rasters, and whether each is whole"},
    {"-h", "--help", option_effect::help, nullptr, nullptr, "show this help and exit"},
    {nullptr, "--version", option_effect::version, nullptr, nullptr, "show the version and exit"},
    {"--", nullptr, option_effect::end_of_options, nullptr, nullptr,
     "end of options: a following argument is a file name"},
};

// Each mode: the options its usage line shows, and what its file holds.
struct mode_entry {
  program_mode mode;
  int shown_count;
  option_effect shown[2];
  const char* operand;
};
constexpr mode_entry MODES[] = {
    {program_mode::convert, 0, {}, "pbmfile"},
    {program_mode::decode, 1, {option_effect::decode}, "atkfile"},
    {program_mode::extract, 2, {option_effect::decode, option_effect::output}, "atkfile"},
    {program_mode::list, 2, {option_effect::decode, option_effect::list}, "atkfile"},
};

const option& option_for(option_effect effect) {
  for (const option& entry : OPTIONS) {
    if (entry.effect == effect) return entry;
  }
  return OPTIONS[0];
}

bool is_option(const char* arg) {
  return arg[0] == '-' && arg[1] != '\0';
}

// The option `arg` names, and the value given with it as "--name=VALUE".
const option* find_option(const char* arg, std::optional<std::string>& value) {
  for (const option& entry : OPTIONS) {
    if (entry.short_name != nullptr && std::strcmp(arg, entry.short_name) == 0) return &entry;
    if (entry.long_name == nullptr) continue;
    const std::size_t length = std::strlen(entry.long_name);
    if (std::strncmp(arg, entry.long_name, length) != 0) continue;
    if (arg[length] == '\0') return &entry;
    if (arg[length] == '=' && entry.value != nullptr) {
      value = std::string(arg + length + 1);
      return &entry;
    }
  }
  return nullptr;
}

// What the arguments ask for, before it is checked.
struct reading {
  bool decode = false, output = false, list = false;
  std::optional<program_action> action;  // help or version, if one came before any fault
  std::optional<std::string> fault;      // the first faulty option, as a message
  std::string output_root;
  std::vector<std::string> files;
};

reading read_arguments(const std::vector<std::string>& arguments) {
  reading got;
  bool options_ended = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const char* arg = arguments[i].c_str();
    if (options_ended || !is_option(arg)) {
      got.files.push_back(arg);
      continue;
    }
    std::optional<std::string> value;
    const option* found = find_option(arg, value);
    if (found == nullptr) {
      if (!got.fault && !got.action) got.fault = "unknown option '" + escaped(arg) + "'";
      continue;
    }
    if (found->value != nullptr && !value) {
      if (i + 1 < arguments.size()) value = arguments[++i];
      if (!value || value->empty()) {
        if (!got.fault && !got.action)
          got.fault = "option '" + escaped(arg) + "' needs a " + found->value;
        continue;
      }
    }
    switch (found->effect) {
      case option_effect::decode:
        got.decode = true;
        break;
      case option_effect::output:
        got.output = true;
        got.output_root = *value;
        break;
      case option_effect::list:
        got.list = true;
        break;
      case option_effect::help:
      case option_effect::version:
        if (!got.fault && !got.action)
          got.action =
              found->effect == option_effect::help ? program_action::help : program_action::version;
        break;
      case option_effect::end_of_options:
        options_ended = true;
        break;
    }
  }
  return got;
}

program_mode mode_of(const reading& got) {
  if (!got.decode) return program_mode::convert;
  if (got.output) return program_mode::extract;
  if (got.list) return program_mode::list;
  return program_mode::decode;
}

[[noreturn]] void fail_usage(const std::string& what, program_mode mode) {
  throw usage_error(what + " (usage: " + usage_line(mode) + ")");
}

}  // namespace

std::string usage_line(program_mode mode) {
  std::string line = PROGRAM_NAME;
  for (const mode_entry& entry : MODES) {
    if (entry.mode != mode) continue;
    for (int i = 0; i < entry.shown_count; ++i) {
      const option& shown = option_for(entry.shown[i]);
      line += std::string(" ") + shown.usage_name;
      if (shown.value != nullptr) line += std::string(" ") + shown.value;
    }
    line += std::string(" [") + entry.operand + "]";
  }
  return line;
}

command_line parse_command_line(const std::vector<std::string>& arguments) {
  const reading got = read_arguments(arguments);
  command_line command;
  command.mode = mode_of(got);
  if (got.fault) fail_usage(*got.fault, command.mode);
  if (got.action) {
    command.action = *got.action;
    return command;
  }
  if (got.output && got.list) fail_usage("-o and --list do not go together", command.mode);
  if (!got.decode && (got.output || got.list))
    fail_usage(std::string(got.output ? "-o" : "--list") + " goes with -d", program_mode::convert);
  if (got.files.size() > 1) pm_usage(usage_line(command.mode));
  command.output_root = got.output_root;
  command.files = got.files.empty() ? std::vector<std::string>{"-"} : got.files;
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
  const char* lead = "usage: ";
  for (const mode_entry& entry : MODES) {
    text += lead + usage_line(entry.mode) + "\n";
    lead = "       ";
  }
  text += "\nWith no file, or when it is \"-\", the input is standard input.\n\noptions:\n";
  std::vector<std::string> names;
  std::size_t widest = 0;
  for (const option& entry : OPTIONS) {
    std::string name = entry.short_name != nullptr ? entry.short_name : "";
    if (entry.long_name != nullptr)
      name += (name.empty() ? "" : ", ") + std::string(entry.long_name);
    if (entry.value != nullptr) name += std::string(" ") + entry.value;
    widest = std::max(widest, name.size());
    names.push_back(name);
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    text +=
        "  " + names[i] + std::string(widest + 2 - names[i].size(), ' ') + OPTIONS[i].help + "\n";
  return text;
}
