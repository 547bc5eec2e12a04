// The command line: every option is defined once, in the table in
// options.cc, which the parser, the help text and each mode's usage line
// read.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "common/program.h"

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
// option comes first. Throws usage_error for a faulty option or, through
// the image layer's pm_usage, for more than one file.
command_line parse_command_line(const std::vector<std::string>& arguments);

// "atkraster [pbmfile]", "atkraster -d [atkfile]", ...
std::string usage_line(program_mode mode);

std::string help_text();
