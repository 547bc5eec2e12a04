/*
 * Pins down how argument lists become a command and what a faulty list is told. parsed() turns one
 * list into one line of text, either the resulting settings or the error, so a table row needs
 * just arguments and a string. The first table states results outright, the second runs two
 * spellings of one command through parsed() and compares them, and the third covers malformed long
 * options and stray dashes. The last test searches the help text for usage lines and option
 * spellings.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The errors in the tables end in the usage line that fits the arguments as a whole, so options
// after the fault count too: `-x -d` gets DECODING although -d follows the bad option. Without -d
// it is ENCODING, even for a lone --list. When -d comes with both -o and --list, TO_FILES wins.
const std::string ENCODING = " (usage: atkraster [-m METHOD] [-t N] [--invert] [-o FILE] [image])";
const std::string DECODING = " (usage: atkraster -d [-f FORMAT] [atkfile])";
const std::string TO_FILES = " (usage: atkraster -d -o ROOT [-f FORMAT] [atkfile])";
const std::string LISTING = " (usage: atkraster -d --list [atkfile])";

// What parse_command_line makes of the arguments, in one line: the mode, the
// action and the files, or the error.
std::string parsed(std::vector<std::string> args) {
  // args is a copy, so the caller's list stays as it was for the failure message. The name put in
  // front takes the place of argv[0] and is no operand: an empty list gives `convert [-]`.
  args.insert(args.begin(), "atkraster");
  try {
    const command_line command = parse_command_line(args);
    // Indexed by the enumerator's value, so the names must keep the order of the mode enumeration;
    // a mode added there needs a name here, or the lookup runs past the array. The same holds for
    // methods below.
    const char* const modes[] = {"convert", "decode", "extract", "list"};
    std::string text = modes[static_cast<int>(command.mode)];
    // Help and version are added to the mode, not put in its place: `-d --help` gives `decode
    // help`. No ` [-]` follows there, so the list of files is expected to be empty.
    if (command.action == program_action::help) text += " help";
    if (command.action == program_action::version) text += " version";
    for (const std::string& file : command.files)
      text += " [" + file + "]";
    if (!command.output.empty()) text += " to " + command.output;
    // A setting at its default prints nothing, so `-t 128` reads the same as no -t at all. A new
    // setting needs a line here before the tables can see it.
    if (command.format == image_format::png) text += " as png";
    const char* const methods[] = {"threshold", "floyd-steinberg", "atkinson"};
    if (command.one_bit.method != one_bit_method::threshold)
      text += std::string(" by ") + methods[static_cast<int>(command.one_bit.method)];
    if (command.one_bit.threshold != 128)
      text += " at " + std::to_string(command.one_bit.threshold);
    if (command.one_bit.invert) text += " inverted";
    return text;
  } catch (const atkraster_error& error) {
    // An exception of any other type passes through and fails the calling test.
    return std::string("error: ") + error.what();
  }
}

// Order decides some rows: `--version -x` succeeds because version is met before the bad option,
// while `-x --help` fails on -x. After `--`, -d is a file name. The ending of the output can
// choose the format: pic.png alone means png, and adding `-f pbm` makes a conflict.
TEST(CommandLine, EachOptionAndOperand) {
  const struct {
    std::vector<std::string> args;
    // Exactly what parsed() must return. Messages name the option as it was typed, so -t and
    // --threshold give different texts for the same range, in which both 0 and 256 are allowed.
    std::string result;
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
      {{"-x", "--help"}, "error: unknown option '-x'" + ENCODING},
      {{"-d", "-x"}, "error: unknown option '-x'" + DECODING},
      {{"-x", "-d"}, "error: unknown option '-x'" + DECODING},
      {{"--verbose"}, "error: unknown option '--verbose'" + ENCODING},
      {{"-\x01"}, "error: unknown option '-\\x01'" + ENCODING},
      {{"a", "b"}, "error: one image at a time; to write the datastream to b, use -o b" + ENCODING},
      {{"a", "b", "c"}, "error: wrong number of arguments" + ENCODING},
      {{"-o", "x.atk", "a", "b"}, "error: wrong number of arguments" + ENCODING},
      {{"-o", "photo.atk", "photo.png"}, "convert [photo.png] to photo.atk"},
      {{"-d", "-o", "out", "doc.atk"}, "extract [doc.atk] to out"},
      {{"--output=out", "-d"}, "extract [-] to out"},
      {{"-d", "--output", "-d"}, "extract [-] to -d"},
      {{"-d", "-o", "pic.png"}, "extract [-] to pic.png as png"},
      {{"-d", "-o", "pic.pbm", "-f", "pbm"}, "extract [-] to pic.pbm"},
      {{"-d", "-o", "out/", "--format=png"}, "extract [-] to out/ as png"},
      {{"-d", "-f", "png"}, "decode [-] as png"},
      {{"-d", "-l"}, "list [-]"},
      {{"doc.atk", "--list", "--decode"}, "list [doc.atk]"},
      {{"-m", "floyd-steinberg", "-t", "100", "--invert"},
       "convert [-] by floyd-steinberg at 100 inverted"},
      {{"--method=atkinson", "-t0"}, "convert [-] by atkinson at 0"},
      {{"-t", "256"}, "convert [-] at 256"},
      {{"-d", "-o"}, "error: option '-o' needs a ROOT" + TO_FILES},
      {{"-d", "-o", ""}, "error: option '-o' needs a ROOT" + TO_FILES},
      {{"-o"}, "error: option '-o' needs a FILE" + ENCODING},
      {{"--list"}, "error: --list goes with -d" + ENCODING},
      {{"-f", "png"}, "error: -f goes with -d: encoding writes a datastream" + ENCODING},
      {{"-d", "-m", "atkinson"},
       "error: -m makes pictures black and white: it goes without -d" + DECODING},
      {{"-d", "--invert"},
       "error: --invert makes pictures black and white: it goes without -d" + DECODING},
      {{"-d", "-f", "gif"}, "error: unknown format 'gif' for -f (pbm or png)" + DECODING},
      {{"-m", "dots"},
       "error: unknown method 'dots' for -m (threshold, floyd-steinberg or atkinson)" + ENCODING},
      {{"-t", "257"},
       "error: threshold '257' for -t is not a whole number from 0 to 256" + ENCODING},
      {{"--threshold=-1"},
       "error: threshold '-1' for --threshold is not a whole number from 0 to 256" + ENCODING},
      {{"-d", "-o", "pic.png", "-f", "pbm"},
       "error: -o pic.png names another format than -f" + TO_FILES},
      {{"-d", "-l", "-o", "x"}, "error: -o and --list do not go together" + TO_FILES},
      {{"-d", "-l", "-f", "png"}, "error: -f and --list do not go together" + LISTING},
      {{"-d", "-o", "x", "-y"}, "error: unknown option '-y'" + TO_FILES},
      {{"-d", "-l", "a", "b"}, "error: wrong number of arguments" + LISTING},
      {{"-d", "a", "b"}, "error: wrong number of arguments" + DECODING},
      // An option given a value it does not take still says what the line is for.
      {{"--decode=yes"}, "error: option '--decode' takes no value" + DECODING},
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
  // A short option takes the rest of its group as its value, or else the next argument, even one
  // with a dash: `-dopic` writes to pic and `-do -l` to -l. Only a long option splits at '=', and
  // at the first one, so `-do=x` and `--output==x` both mean `=x`.
  const struct {
    std::vector<std::string> spelling;
    // The `-do` row has `-d -o` here because the error names the option as typed; --output would
    // give another text.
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
      {{"-dfpng"}, {"--decode", "--format", "png"}},
      {{"-mfloyd-steinberg", "-t90"}, {"--method", "floyd-steinberg", "--threshold", "90"}},
      {{"--meth=atkinson", "--thr", "7", "--inv"},
       {"--method", "atkinson", "--threshold", "7", "--invert"}},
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
    // Two spellings that fail with the same text also pass, as `-dx` and `--decode -x` should.
    EXPECT_EQ(parsed(c.long_form), parsed(c.spelling)) << shown;
  }
}

TEST(CommandLine, LongFormsThatCannotStand) {
  // An abbreviation is reported by its full name, so `--li=x` complains of --list. An empty value
  // counts as none, as in `--output=`. In `-d-` the -d has already taken effect when the second
  // dash fails, hence DECODING, while `---d` is one unknown option and sets no mode.
  const struct {
    std::vector<std::string> args;
    std::string result;
  } cases[] = {
      {{"--list=x", "-d"}, "error: option '--list' takes no value" + LISTING},
      {{"-d", "--li=x"}, "error: option '--list' takes no value" + LISTING},
      {{"--output="}, "error: option '--output' needs a FILE" + ENCODING},
      {{"--=x"}, "error: unknown option '--=x'" + ENCODING},
      {{"---d"}, "error: unknown option '---d'" + ENCODING},
      {{"-d-"}, "error: unknown option '--'" + DECODING},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, parsed(c.args)) << c.args[0];
}

TEST(CommandLine, HelpNamesEveryOptionSpellingAndUsage) {
  const std::string help = help_text();
  // The bare `--` is searched for with its line break and spaces, since two dashes alone would
  // match inside any long option.
  for (const char* text :
       {"usage: atkraster [-m METHOD] [-t N] [--invert] [-o FILE] [image]\n",
        "       atkraster -d [-f FORMAT] [atkfile]\n",
        "       atkraster -d -o ROOT [-f FORMAT] [atkfile]\n",
        "       atkraster -d --list [atkfile]\n", "-d, --decode", "-o FILE, --output=FILE",
        "-f FORMAT, --format=FORMAT", "-l, --list", "-m METHOD, --method=METHOD",
        "-t N, --threshold=N", "--invert", "-h, --help", "--version", "\n  --  ", "-dl", "-oROOT",
        "-doROOT", "--output ROOT", "atkraster -m floyd-steinberg"})
    EXPECT_NE(std::string::npos, help.find(text)) << text;
}

}  // namespace
