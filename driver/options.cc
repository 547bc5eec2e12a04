/*
 * Turns the program's arguments into a checked command_line, and builds the usage and help texts
 * from the tables that drive the parsing. The arguments are read once into a `reading`, where the
 * first fault is noted rather than thrown, because the usage shown with it depends on options that
 * may come later. Only then is the mode settled, the fault thrown or help and version answered,
 * the combination of options and the number of files checked, and the defaults filled in.
 */
#include "driver/options.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/message_text.h"
#include "imagelib/pbm_calls.h"

namespace {

enum class option_effect {
  decode,
  output,
  format,
  list,
  method,
  threshold,
  invert,
  help,
  version,
  // In the table for the help text alone: the reader handles "--" itself, and both lookups pass
  // over this entry.
  end_of_options,
};

// One row of OPTIONS, used for parsing as well as for help. A non-null `value` makes the option
// consume the rest of its group, the text after "=" or the next argument. The names include their
// dashes, so a short option's letter is at index 1.
struct option {
  const char* short_name;  // or nullptr
  const char* long_name;   // or nullptr
  option_effect effect;
  const char* value;  // the name of the value it takes, or nullptr
  const char* help;
};

// The help lists the options in this order. Lookup does not depend on it: an exact long name wins
// wherever it stands, and a shortened one must fit a single entry.
constexpr option OPTIONS[] = {
    {"-d", "--decode", option_effect::decode, nullptr,
     "read ATK data and write each raster in it as an image"},
    {"-o", "--output", option_effect::output, "FILE",
     "write the datastream to FILE; with -d, raster N to ROOT-NNN.pbm (or .png), "
     "going on past damage"},
    {"-f", "--format", option_effect::format, "FORMAT",
     "with -d: write the rasters as pbm (the default) or png"},
    {"-l", "--list", option_effect::list, nullptr,
     "with -d: list the rasters, and whether each is whole"},
    {"-m", "--method", option_effect::method, "METHOD",
     "how a picture becomes black and white: threshold (the default), floyd-steinberg "
     "or atkinson"},
    {"-t", "--threshold", option_effect::threshold, "N",
     "black where a pixel's grey level (0 to 255) is below N (0 to 256, 128 unless set)"},
    {nullptr, "--invert", option_effect::invert, nullptr, "swap black and white, last"},
    {"-h", "--help", option_effect::help, nullptr, "show this help and exit"},
    {nullptr, "--version", option_effect::version, nullptr, "show the version and exit"},
    {"--", nullptr, option_effect::end_of_options, nullptr,
     "end of options: a following argument is a file name"},
};

// Each mode's usage, after the program's name.
struct mode_entry {
  program_mode mode;
  const char* usage;
};
// The convert entry must stay first, as check_files takes its usage by index. The help shows the
// modes in this order.
constexpr mode_entry MODES[] = {
    {program_mode::convert, "[-m METHOD] [-t N] [--invert] [-o FILE] [image]"},
    {program_mode::decode, "-d [-f FORMAT] [atkfile]"},
    {program_mode::extract, "-d -o ROOT [-f FORMAT] [atkfile]"},
    {program_mode::list, "-d --list [atkfile]"},
};

struct named_method {
  const char* name;
  one_bit_method method;
};
// The names are also spelled out in the message for an unknown method and in the help for -m, so a
// new method has to be added there too.
constexpr named_method METHODS[] = {
    {"threshold", one_bit_method::threshold},
    {"floyd-steinberg", one_bit_method::floyd_steinberg},
    {"atkinson", one_bit_method::atkinson},
};

// What the arguments ask for, before it is checked.
struct reading {
  std::vector<option_effect> given;      // each option's effect, in order
  std::optional<program_action> action;  // help or version, if one came before any fault
  std::optional<std::string> fault;      // the first faulty option, as a message
  // The last -o wins: "-o a -o b" leaves b. It stays empty if there was no -o.
  std::string output;
  std::optional<image_format> format;
  one_bit_settings one_bit;
  std::vector<std::string> files;

  bool has(option_effect effect) const {
    return std::find(given.begin(), given.end(), effect) != given.end();
  }
};

// Keeps the first fault only, and none after help or version was asked for: "--help --bad" shows
// the help, while "--bad --help" reports the bad option.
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
    // The length test keeps a bare "--", as left from "--=x", from counting as the beginning of
    // every name. The long names now all differ in their first letter, so "--f" is enough for
    // --format; a new name sharing a letter would make that abbreviation unknown.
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

// A threshold from 0 to 256, or nothing.
std::optional<int> threshold_of(const std::string& value) {
  // Three digits at most keep the sum below far from overflowing, and suffice for 256. Leading
  // zeros count as digits: "007" is 7, but "0256" is refused.
  if (value.empty() || value.size() > 3) return std::nullopt;
  int threshold = 0;
  // For "256" the value goes 2, 25, 256. A sign, a space or a point is refused here.
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    threshold = 10 * threshold + (c - '0');
  }
  if (threshold > HIGHEST_THRESHOLD) return std::nullopt;
  return threshold;
}

// Stores a value that is known not to be empty. A bad one is noted as a fault and leaves the
// setting as it was, so that reading can go on and find the mode.
void take_value(reading& got, option_effect effect, const std::string& name,
                const std::string& value) {
  switch (effect) {
    case option_effect::output:
      got.output = value;
      return;
    case option_effect::format:
      if (value == "pbm" || value == "png") {
        got.format = value == "png" ? image_format::png : image_format::pbm;
      } else {
        note_fault(got, "unknown format '" + escaped(value) + "' for " + name + " (pbm or png)");
      }
      return;
    case option_effect::method:
      for (const named_method& entry : METHODS) {
        if (value == entry.name) {
          got.one_bit.method = entry.method;
          return;
        }
      }
      note_fault(got, "unknown method '" + escaped(value) + "' for " + name +
                          " (threshold, floyd-steinberg or atkinson)");
      return;
    case option_effect::threshold:
      if (const std::optional<int> threshold = threshold_of(value)) {
        got.one_bit.threshold = *threshold;
      } else {
        note_fault(got, "threshold '" + escaped(value) + "' for " + name +
                            " is not a whole number from 0 to 256");
      }
      return;
    // Not reached from with_value, which is called just for options that take a value; those are
    // the four cases above.
    default:
      return;
  }
}

// Records the option even when its value turns out to be faulty, because mode_of looks at `given`
// to choose the usage shown with the fault.
void apply(reading& got, const option& found) {
  got.given.push_back(found.effect);
  // Set rather than toggled: giving --invert twice is the same as once.
  if (found.effect == option_effect::invert) got.one_bit.invert = true;
  if ((found.effect == option_effect::help || found.effect == option_effect::version) &&
      !got.fault && !got.action)
    got.action =
        found.effect == option_effect::help ? program_action::help : program_action::version;
}

// Reads the arguments after the program's name as getopt_long does: "--name",
// "--name=VALUE" or "--name VALUE"; short options grouped ("-dl"), a value
// attached or apart ("-oROOT", "-o ROOT", "-doROOT"); "--" ends the options,
// and an option's value is taken whatever it looks like.
class argument_reader {
 public:
  explicit argument_reader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  reading read() {
    // Index 0 is the program's name. next_value() advances the same index, so an argument taken as
    // a value is not read again as an option or a file.
    for (next_ = 1; next_ < arguments_.size();) {
      const std::string& arg = arguments_[next_++];
      // The length test makes "-" a file name, which stands for standard input. After "--" even an
      // argument such as "-d" is a file.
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
  // An option that takes no value, given one, still says which mode the
  // line is for ("--decode=yes" shows the decoder's usage).
  void read_long(const std::string& arg) {
    // Only the first "=" divides name from value, so "--output=a=b" gives "a=b". With no "=" the
    // substr below takes the whole argument.
    const std::size_t equals = arg.find('=');
    const option* found = find_long_option(std::string_view(arg).substr(0, equals), arg, got_);
    if (found == nullptr) return;
    const std::string name = found->long_name;
    // Noted before apply() runs, so "--help=x" reports this fault: apply() sets no action once
    // there is a fault.
    if (equals != std::string::npos && found->value == nullptr)
      note_fault(got_, "option '" + name + "' takes no value");
    if (found->value == nullptr) return apply(got_, *found);
    if (equals != std::string::npos) return with_value(*found, name, arg.substr(equals + 1));
    with_value(*found, name, next_value());
  }

  void read_short_group(const std::string& arg) {
    // In "-doROOT", d is applied, then o takes "ROOT" and ends the group. An unknown letter does
    // not end it: "-xd" still records -d, and the fault for x is shown with the decoder's usage.
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const option* found = find_short_option(arg[i]);
      const std::string name = std::string("-") + arg[i];
      if (found == nullptr) {
        note_fault(got_, "unknown option '" + escaped(name) + "'");
      } else if (found->value == nullptr) {
        apply(got_, *found);
      } else {
        with_value(*found, name, i + 1 < arg.size() ? arg.substr(i + 1) : next_value());
        return;
      }
    }
  }

  // The next argument, taken as a value; nullopt if there is none.
  std::optional<std::string> next_value() {
    if (next_ == arguments_.size()) return std::nullopt;
    return arguments_[next_++];
  }

  void with_value(const option& found, const std::string& name,
                  const std::optional<std::string>& value) {
    // Applied first, so that an option lacking its value still counts towards the mode. The value
    // is called ROOT only if -d came earlier: "-d -o" asks for a ROOT, a lone "-o" for a FILE.
    apply(got_, found);
    if (!value || value->empty())
      return note_fault(
          got_, "option '" + escaped(name) + "' needs a " +
                    (found.effect == option_effect::output && got_.has(option_effect::decode)
                         ? "ROOT"
                         : found.value));
    take_value(got_, found.effect, name, *value);
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 1;
  bool options_ended_ = false;
  reading got_;
};

// Gives a mode even for lines that are refused later, since their message needs a usage. "--list"
// without -d is convert, and -o outranks --list; check_combinations then rejects both.
program_mode mode_of(const reading& got) {
  if (!got.has(option_effect::decode)) return program_mode::convert;
  if (got.has(option_effect::output)) return program_mode::extract;
  if (got.has(option_effect::list)) return program_mode::list;
  return program_mode::decode;
}

[[noreturn]] void fail_usage(const std::string& what, program_mode mode) {
  throw usage_error(what + " (usage: " + usage_line(mode) + ")");
}

// The format -o's root names by its ending, if any.
std::optional<image_format> format_named_by(const std::string& root) {
  const auto ends_with = [&](const char* ending) {
    // Something must come before the ending: "pics.png" names PNG, but ".png" alone names nothing.
    // Case matters, so "pics.PNG" names nothing either.
    const std::size_t length = std::strlen(ending);
    return root.size() > length && root.compare(root.size() - length, length, ending) == 0;
  };
  if (ends_with(".png")) return image_format::png;
  if (ends_with(".pbm")) return image_format::pbm;
  return std::nullopt;
}

// Options that make no sense in the mode the line asks for.
void check_combinations(const reading& got, program_mode mode) {
  const bool decoding = mode != program_mode::convert;
  // The first check that fails decides the message. Conflicts between two options come before
  // options in the wrong mode, so "-o x --list" without -d is told about the pair, not about the
  // missing -d.
  if (got.has(option_effect::output) && got.has(option_effect::list))
    fail_usage("-o and --list do not go together", mode);
  if (got.has(option_effect::format) && got.has(option_effect::list))
    fail_usage("-f and --list do not go together", mode);
  if (!decoding && got.has(option_effect::list)) fail_usage("--list goes with -d", mode);
  if (!decoding && got.has(option_effect::format))
    fail_usage("-f goes with -d: encoding writes a datastream", mode);
  for (const option_effect effect :
       {option_effect::method, option_effect::threshold, option_effect::invert}) {
    if (decoding && got.has(effect)) {
      const char* name = effect == option_effect::method      ? "-m"
                         : effect == option_effect::threshold ? "-t"
                                                              : "--invert";
      fail_usage(std::string(name) + " makes pictures black and white: it goes without -d", mode);
    }
  }
  // Just an explicit -f can disagree: "-d -o pics.png -f pbm" is refused, while without -f the
  // ending chooses the format. When encoding, -o names the datastream and its ending is not
  // compared.
  const std::optional<image_format> named = format_named_by(got.output);
  if (mode == program_mode::extract && named && got.format && *named != *got.format)
    fail_usage("-o " + escaped(got.output) + " names another format than -f", mode);
}

// One file at most. A second one when encoding is most likely where the
// datastream should go.
void check_files(const reading& got, program_mode mode) {
  // No file at all is accepted; parse_command_line puts "-" in its place.
  if (got.files.size() <= 1) return;
  // Catches "atkraster scan.pbm scan.atk" and answers with the -o form to use. With -o already
  // given, the second file cannot be meant as the output, so the general usage follows instead.
  if (mode == program_mode::convert && got.files.size() == 2 && !got.has(option_effect::output))
    fail_usage("one image at a time; to write the datastream to " + escaped(got.files[1]) +
                   ", use -o " + escaped(got.files[1]),
               mode);
  if (mode == program_mode::convert) pm_usage(MODES[0].usage);
  fail_usage("wrong number of arguments", mode);
}

// `lead`, then `words` wrapped to 80 columns, each further line indented as
// far as the first.
std::string wrapped(const std::string& lead, const std::string& words) {
  constexpr std::size_t COLUMNS = 80;
  std::string text = lead, line_start_pad(lead.size(), ' ');
  std::size_t column = lead.size();
  std::size_t at = 0;
  while (at < words.size()) {
    std::size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(at, end - at);
    // A column past the lead means the line already holds a word. Without that test, a word too
    // long for any line would leave an empty line before it. With a lead of 30 and the column at
    // 75, a word of 4 letters still fits (75 + 1 + 4 = 80) and one of 5 moves down.
    if (column > lead.size() && column + 1 + word.size() > COLUMNS) {
      text += "\n" + line_start_pad;
      column = lead.size();
    } else if (column > lead.size()) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
    // Steps over the space; after the last word this passes the end of `words` and stops the loop.
    at = end + 1;
  }
  return text + "\n";
}

}  // namespace

std::string usage_line(program_mode mode) {
  for (const mode_entry& entry : MODES) {
    if (entry.mode == mode) return std::string(PROGRAM_NAME) + " " + entry.usage;
  }
  // Reached only for a mode that has no entry in MODES.
  return PROGRAM_NAME;
}

command_line parse_command_line(const std::vector<std::string>& arguments) {
  const reading got = argument_reader(arguments).read();
  command_line command;
  command.mode = mode_of(got);
  // At most one of fault and action is set, as each is recorded only while the other is absent.
  if (got.fault) fail_usage(*got.fault, command.mode);
  // Help and version skip the checks below and leave `files` unfilled, so a caller must look at
  // `action` before it uses a file.
  if (got.action) {
    command.action = *got.action;
    return command;
  }
  check_combinations(got, command.mode);
  check_files(got, command.mode);
  command.output = got.output;
  // -f decides first, then the ending of -o, then PBM: "-d -o pics.png" writes PNG without any -f.
  command.format = got.format.value_or(format_named_by(got.output).value_or(image_format::pbm));
  command.one_bit = got.one_bit;
  // On this path `files` has at least one entry, which lets callers read files[0] without a test.
  command.files = got.files.empty() ? std::vector<std::string>{"-"} : got.files;
  return command;
}

std::string help_text() {
  std::string text = std::string(PROGRAM_NAME) +
                     " converts an image into an Andrew Toolkit raster object, written as a\n"
                     "text datastream: a PBM image as it is, any other picture (PNG, JPEG, GIF, "
                     "BMP,\n"
                     "TIFF, WebP, PGM, PPM, PAM) made black and white first. With -d it goes the "
                     "other\n"
                     "way: every raster object in ATK data, alone or inside a document, becomes "
                     "a PBM\n"
                     "or PNG image.\n\n";
  const char* lead = "usage: ";
  for (const mode_entry& entry : MODES) {
    text += lead + usage_line(entry.mode) + "\n";
    lead = "       ";
  }
  text += "\nWith no file, or when it is \"-\", the input is standard input.\n\noptions:\n";
  // The names are built in a first pass to find the widest, which sets where the help column
  // starts; the second pass pads each to it.
  std::vector<std::string> names;
  std::size_t widest = 0;
  for (const option& entry : OPTIONS) {
    const std::string value = entry.value != nullptr ? entry.value : "";
    std::string name = entry.short_name != nullptr ? entry.short_name : "";
    // An option with both names shows its value twice, as in "-o FILE, --output=FILE"; one without
    // a short name starts with the long one.
    if (!name.empty() && !value.empty()) name += " " + value;
    if (entry.long_name != nullptr)
      name += (name.empty() ? "" : ", ") + std::string(entry.long_name);
    if (entry.long_name != nullptr && !value.empty()) name += "=" + value;
    widest = std::max(widest, name.size());
    names.push_back(name);
  }
  // `names` has one entry for each option in the same order, so one index serves both. The lead is
  // two spaces, the padded name and a gap of at least two, and wrapped() indents further lines to
  // that width.
  for (std::size_t i = 0; i < names.size(); ++i)
    text +=
        wrapped("  " + names[i] + std::string(widest + 2 - names[i].size(), ' '), OPTIONS[i].help);
  text +=
      "\nShort options may be grouped (-dl) and take a value attached or apart (-oROOT,\n"
      "-o ROOT, -doROOT); long ones take it as --output=ROOT or --output ROOT, and may\n"
      "be shortened while they stay unique (--out).\n"
      "\nexamples:\n"
      "  atkraster scan.pbm > scan.atk                  a black-and-white scan\n"
      "  atkraster -m floyd-steinberg photo.jpg -o photo.atk   a photograph, dithered\n"
      "  atkraster -d -f png -o pictures/ letter.atk    each picture of a document as a PNG\n";
  return text;
}
