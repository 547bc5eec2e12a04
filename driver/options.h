// The command line: every option is defined once, in the table in
// options.cc, which the parser and the help text read.
#pragma once

#include <string>
#include <vector>

#include "common/error.h"
#include "common/program.h"
#include "onebit/one_bit_settings.h"

// Encoding; decoding to standard output, to files (-d -o), or listing (-d -l).
enum class program_mode { convert, decode, extract, list };
enum class program_action { run, help, version };
// What -d writes each raster as.
enum class image_format { pbm, png };

struct command_line {
  program_mode mode = program_mode::convert;
  program_action action = program_action::run;
  // -o's value: the datastream's file when encoding; with -d, the root of
  // the images' names, or a folder.
  std::string output;
  image_format format = image_format::pbm;  // -f, or the ending of -o's root
  one_bit_settings one_bit;                 // -m, -t and --invert
  std::vector<std::string> files;           // the operands, "-" for standard input
};

// Reads the arguments after the program's name. Options may stand anywhere
// before "--"; -h, --help and --version answer at once, unless a faulty
// option comes first. Throws usage_error for a faulty option, options that
// do not go together, or more files than one.
command_line parse_command_line(const std::vector<std::string>& arguments);

// "atkraster [-m METHOD] ... [image]", "atkraster -d [-f FORMAT] [atkfile]", ...
std::string usage_line(program_mode mode);

std::string help_text();
