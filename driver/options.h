// The command line: every option is defined once, in the table in
// options.cc, which the parser, the help text and each mode's usage line
// read.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "common/program.h"

// An unknown option, or options that do not go together.
class usage_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};

// Encoding; decoding to standard output, to files (-d -o), or listing (-d -l).
enum class program_mode { convert, decode, extract, list };
enum class program_action { run, help, version };

struct command_line {
  program_mode mode = program_mode::convert;
  program_action action = program_action::run;
  std::string output_root;         // -o's value
  std::vector<std::string> files;  // the operands, "-" for standard input
};

// Reads the arguments after the program's name. Options may stand anywhere
// before "--"; -h, --help and --version answer at once, unless a faulty
// option comes first. Throws usage_error for a faulty option and, through
// pm_usage, pbm_error for more than one file.
command_line parse_command_line(const std::vector<std::string>& arguments);

// "atkraster [pbmfile]", "atkraster -d [atkfile]", ...
std::string usage_line(program_mode mode);

std::string help_text();
