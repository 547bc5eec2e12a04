#include "driver/options.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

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
     "with -d: raster N to ROOT-NNN.pbm, going past damage"},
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

// What the arguments ask for, before it is checked.
struct reading {
  bool decode = false, output = false, list = false;
  std::optional<program_action> action;  // help or version, if one came before any fault
  std::optional<std::string> fault;      // the first faulty option, as a message
  std::string output_root;
  std::vector<std::string> files;
};

void note_fault(reading& got, const std::string& fault) {
  if (!got.fault && !got.action) got.fault = fault;
}

// The option a long name ("--list", "--li") names: itself, or the one
// option it begins. `arg` is the whole argument, for messages.
const option* find_long_option(std::string_view name, const std::string& arg, reading& got) {
  const option* found = nullptr;
  int begun = 0;
  for (const option& entry : OPTIONS) {
    if (entry.long_name == nullptr) continue;
    const std::string_view long_name = entry.long_name;
    if (long_name == name) return &entry;
    if (name.size() > 2 && long_name.substr(0, name.size()) == name) {
      found = &entry;
      ++begun;
    }
  }
  if (begun == 1) return found;
  note_fault(got, "unknown option '" + escaped(arg) + "'");  // or one it does not tell apart
  return nullptr;
}

const option* find_short_option(char name) {
  for (const option& entry : OPTIONS) {
    if (entry.short_name != nullptr && entry.effect != option_effect::end_of_options &&
        entry.short_name[1] == name)
      return &entry;
  }
  return nullptr;
}

void apply(reading& got, const option& found, const std::string& value) {
  switch (found.effect) {
    case option_effect::decode:
      got.decode = true;
      break;
    case option_effect::output:
      got.output = true;
      got.output_root = value;
      break;
    case option_effect::list:
      got.list = true;
      break;
    case option_effect::help:
    case option_effect::version:
      if (!got.fault && !got.action)
        got.action =
            found.effect == option_effect::help ? program_action::help : program_action::version;
      break;
    case option_effect::end_of_options:
      break;
  }
}

// Reads the arguments after the program's name as getopt_long does: "--name",
// "--name=VALUE" or "--name VALUE"; short options grouped ("-dl"), a value
// attached or apart ("-oROOT", "-o ROOT", "-doROOT"); "--" ends the options,
// and an option's value is taken whatever it looks like.
class argument_reader {
 public:
  explicit argument_reader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  reading read() {
    for (next_ = 1; next_ < arguments_.size();) {
      const std::string& arg = arguments_[next_++];
      if (options_ended_ || arg.size() < 2 || arg[0] != '-') {
        got_.files.push_back(arg);
      } else if (arg == "--") {
        options_ended_ = true;
      } else if (arg[1] == '-') {
        read_long(arg);
      } else {
        read_short_group(arg);
      }
    }
    return got_;
  }

 private:
  void read_long(const std::string& arg) {
    const std::size_t equals = arg.find('=');
    const option* found = find_long_option(std::string_view(arg).substr(0, equals), arg, got_);
    if (found == nullptr) return;
    const std::string name = found->long_name;
    if (equals != std::string::npos && found->value == nullptr) {
      note_fault(got_, "option '" + name + "' takes no value");
      return;
    }
    if (found->value == nullptr) return apply(got_, *found, "");
    if (equals != std::string::npos) return take_value(*found, name, arg.substr(equals + 1));
    take_value(*found, name, next_value());
  }

  void read_short_group(const std::string& arg) {
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const option* found = find_short_option(arg[i]);
      const std::string name = std::string("-") + arg[i];
      if (found == nullptr) {
        note_fault(got_, "unknown option '" + escaped(name) + "'");
      } else if (found->value == nullptr) {
        apply(got_, *found, "");
      } else {
        take_value(*found, name, i + 1 < arg.size() ? arg.substr(i + 1) : next_value());
        return;
      }
    }
  }

  // The next argument, taken as a value; nullopt if there is none.
  std::optional<std::string> next_value() {
    if (next_ == arguments_.size()) return std::nullopt;
    return arguments_[next_++];
  }

  void take_value(const option& found, const std::string& name,
                  const std::optional<std::string>& value) {
    if (!value || value->empty())
      return note_fault(got_, "option '" + escaped(name) + "' needs a " + found.value);
    apply(got_, found, *value);
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 1;
  bool options_ended_ = false;
  reading got_;
};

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
  const reading got = argument_reader(arguments).read();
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
    const std::string value = entry.value != nullptr ? entry.value : "";
    std::string name = entry.short_name != nullptr ? entry.short_name : "";
    if (!name.empty() && !value.empty()) name += " " + value;
    if (entry.long_name != nullptr)
      name += (name.empty() ? "" : ", ") + std::string(entry.long_name);
    if (entry.long_name != nullptr && !value.empty()) name += "=" + value;
    widest = std::max(widest, name.size());
    names.push_back(name);
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    text +=
        "  " + names[i] + std::string(widest + 2 - names[i].size(), ' ') + OPTIONS[i].help + "\n";
  text +=
      "\nShort options may be grouped (-dl) and take a value attached or apart (-oROOT,\n"
      "-o ROOT, -doROOT); long ones take it as --output=ROOT or --output ROOT, and may\n"
      "be shortened while they stay unique (--out).\n";
  return text;
}
