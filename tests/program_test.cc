// The built program from the outside: arguments, streams and exit status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kernels/kernel_set.h"
#include "support/bitmap.h"
#include "tests/run_program.h"

namespace {

const char* const HEADER_10_BY_2 = "\\begindata{raster,1}\n2 0 65536 65536 0 0 10 2\nbits 1 10 2\n";
const char* const TRAILER = "\\enddata{raster, 1}\n";

const bitmap& worked_example() {
  static const bitmap image = bitmap_from_rows({"0000000000", "1010101011"});
  return image;
}

std::string worked_datastream() {
  return std::string(HEADER_10_BY_2) + "h |\naac0 |\n" + TRAILER;
}

class file_fixture {
 public:
  explicit file_fixture(const std::string& contents) : path(temporary_file(contents)) {}
  ~file_fixture() { unlink(path.c_str()); }
  const std::string path;
};

TEST(Program, ConvertsANamedFile) {
  for (const std::string& pbm : {plain_pbm(worked_example()), raw_pbm(worked_example())}) {
    file_fixture file(pbm);
    const program_result result = run_program({file.path});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(worked_datastream(), result.out);
    EXPECT_EQ("", result.err);
  }
}

TEST(Program, ReadsStandardInputWithoutArgumentOrWithDash) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-"}, {"--", "-"}}) {
    const program_result result = run_program(args, raw_pbm(worked_example()));
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(worked_datastream(), result.out);
  }
}

TEST(Program, DoubleDashLetsAFileNameStartWithDash) {
  const program_result result = run_program({"--", "-no-such.pbm"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("atkraster: -no-such.pbm: cannot open: No such file or directory\n", result.err);
}

TEST(Program, EmptyImagesGetHeaderAndEndLineOnly) {
  const program_result no_rows = run_program({}, "P4 7 0\n");
  EXPECT_EQ(0, no_rows.status);
  EXPECT_EQ(std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 7 0\nbits 1 7 0\n") + TRAILER,
            no_rows.out);

  // Rows of no columns hold no data: none is needed, and none gives a line.
  const program_result no_cols = run_program({}, "P1 0 5\n");
  EXPECT_EQ(0, no_cols.status);
  EXPECT_EQ(std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 0 5\nbits 1 0 5\n") + TRAILER,
            no_cols.out);
}

TEST(Program, NoColumnsCostNothingHoweverManyRows) {
  // Going through two billion empty rows one by one takes many seconds.
  run_options limited;
  limited.cpu_seconds = 3;
  for (const char* magic : {"P4", "P1"}) {
    const program_result result = run_program({}, std::string(magic) + " 0 2147483647\n", limited);
    EXPECT_EQ(0, result.status) << magic;
    EXPECT_EQ(std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 0 2147483647\n"
                          "bits 1 0 2147483647\n") +
                  TRAILER,
              result.out)
        << magic;
  }
}

TEST(Program, HelpAndVersion) {
  for (const char* flag : {"-h", "--help"}) {
    const program_result help = run_program({flag});
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("usage: atkraster [pbmfile]\n")) << help.out;
    EXPECT_EQ("", help.err);
  }
  const program_result version = run_program({"--version"});
  EXPECT_EQ(0, version.status);
  EXPECT_EQ(std::string("atkraster 1.0.0\nkernels: ") + best_kernel_set().name + "\n", version.out);
}

// What follows the image is left for the next reader of a shared, seekable
// standard input, as careful filters do.
TEST(Program, LeavesWhatFollowsTheImageInASeekableInput) {
  const std::string path = temporary_file("P4 1 1\n\x80P1 2 1 01\n");
  const std::string command = "{ " + program_command_line() + "; " + program_command_line() +
                              "; } < " + path + " > " + path + ".out";
  ASSERT_EQ(0, std::system(command.c_str()));
  std::ifstream file(path + ".out", std::ios::binary);
  const std::string out((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  unlink(path.c_str());
  unlink((path + ".out").c_str());
  EXPECT_EQ(std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 1 1\nbits 1 1 1\n80 |\n") +
                TRAILER + "\\begindata{raster,1}\n2 0 65536 65536 0 0 2 1\nbits 1 2 1\n40 |\n" +
                TRAILER,
            out);
}

// A plain image ends with the whitespace after its last pixel, so the next
// reader of the input starts at the next image's magic number.
TEST(Program, TwoImagesOnOneInputEndingInWhitespace) {
  const std::string path = temporary_file("P1 2 1 01 \n\n\tP1 1 1\n1\n");
  const std::string command = "{ " + program_command_line() + " > " + path + ".a; " +
                              program_command_line() + " > " + path + ".b; } < " + path;
  ASSERT_EQ(0, std::system(command.c_str()));
  const auto contents = [](const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(
      std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 2 1\nbits 1 2 1\n40 |\n") + TRAILER,
      contents(path + ".a"));
  EXPECT_EQ(
      std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 1 1\nbits 1 1 1\n80 |\n") + TRAILER,
      contents(path + ".b"));
  for (const char* suffix : {"", ".a", ".b"})
    unlink((path + suffix).c_str());
}

TEST(Program, BundledSampleConverts) {
  const program_result result = run_program({ATKRASTER_SOURCE_DIR "/examples/hello.pbm"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(0u, result.out.rfind("\\begindata{raster,1}\n", 0));
  EXPECT_EQ(TRAILER, result.out.substr(result.out.size() - 20));
}

}  // namespace
