/*
 * Sorts the command line before the rest of the program sees it: options are acted on or refused,
 * and the other arguments are moved down in argv. Help and version texts go to standard output and
 * end the process there, while an unknown option or a wrong number of arguments is thrown as
 * pbm_error.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imagelib/pbm.h"
#include "imagelib/program_info.h"
#include "imagelib/shown_text.h"

namespace {

std::string usage_line(const char* synopsis) {
  return std::string("usage: ") + PROGRAM_NAME + " " + synopsis;
}

[[noreturn]] void print_and_exit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  // The text may still sit in stdio's buffer, so a write failure such as a full disk can first
  // show at this flush; exit status 1 then reports it.
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: error writing standard output: %s\n", PROGRAM_NAME,
                 std::strerror(errno));
    std::exit(1);
  }
  std::exit(0);
}

std::string help_text() {
  return std::string(PROGRAM_NAME) +
         " converts a black-and-white PBM image (plain P1 or raw P4) into an\n"
         "Andrew Toolkit raster object, written as a text datastream on standard output.\n"
         "With -d it goes the other way: every raster object in ATK data, alone or inside\n"
         "a document, becomes a raw (P4) PBM image on standard output.\n\n" +
         usage_line(PROGRAM_SYNOPSIS) + "\n       " + PROGRAM_NAME + " " + DECODE_SYNOPSIS +
         "\n\nWith no file, or when it is \"-\", the input is standard input.\n\n"
         "options:\n"
         "  -d, --decode read ATK data and write PBM images\n"
         "  -h, --help   show this help and exit\n"
         "  --version    show the version and exit\n"
         "  --           end of options: a following argument is a file name\n";
}

}  // namespace

void pbm_init(int* argc, char** argv) {
  int kept = 1;
  bool options_ended = false;
  for (int i = 1; i < *argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is kept as an argument, since it stands for standard input; after "--" even "-x"
    // is kept.
    if (!options_ended && arg[0] == '-' && arg[1] != '\0') {
      if (std::strcmp(arg, "--") == 0) {
        options_ended = true;
        continue;
      }
      if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)
        print_and_exit(help_text());
      if (std::strcmp(arg, "--version") == 0)
        print_and_exit(std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION +
                       "\nkernels: " + best_kernel_set().name + "\n");
      throw pbm_error("unknown option '" + escaped(arg) + "' (" + usage_line(PROGRAM_SYNOPSIS) +
                      ")");
    }
    // kept never passes i, so no argument is overwritten before it is read: "prog -- -x" leaves
    // argv[1] as "-x" and *argc as 2.
    argv[kept++] = argv[i];
  }
  argv[kept] = nullptr;
  *argc = kept;
}

void pm_usage(const char* synopsis) {
  throw pbm_error("wrong number of arguments (" + usage_line(synopsis) + ")");
}
