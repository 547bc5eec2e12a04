// The built program with -d: arguments, streams, exit status and memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/run_program.h"

namespace {

const std::string DATASTREAM =
    "\\begindata{raster,1}\n2 0 65536 65536 0 0 10 2\nbits 1 10 2\nh |\naac0 |\n"
    "\\enddata{raster, 1}\n";
const std::string PBM = std::string("P4\n10 2\n\0\0\xAA\xC0", 12);

TEST(DecodeProgram, ReadsAFileStandardInputOrDash) {
  const std::string path = temporary_file(DATASTREAM);
  const std::vector<std::vector<std::string>> ways = {
      {"-d", path}, {path, "--decode"}, {"-d"}, {"-d", "-"}, {"-d", "--", "-"}};
  for (const auto& args : ways) {
    const program_result result = run_program(args, DATASTREAM);
    EXPECT_EQ(0, result.status) << args.size();
    EXPECT_EQ(PBM, result.out) << args.size();
    EXPECT_EQ("", result.err) << args.size();
  }
  unlink(path.c_str());
}

TEST(DecodeProgram, EncodedImagesComeBackWhole) {
  const std::string image = std::string("P4\n13 3\n\xFF\xF8\x00\x00\x5A\xA8", 14);
  const program_result encoded = run_program({}, image);
  ASSERT_EQ(0, encoded.status);
  const program_result decoded = run_program({"-d"}, encoded.out + "\n" + encoded.out);
  EXPECT_EQ(0, decoded.status) << decoded.err;
  EXPECT_EQ(image + image, decoded.out);
}

TEST(DecodeProgram, FaultsKeepWhatWasDecodedWholeAndFail) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    const char* message;
  } cases[] = {
      {{"-d"},
       DATASTREAM.substr(0, DATASTREAM.find("c0")),
       PBM.substr(0, 10),
       "atkraster: standard input: line 5: premature end of file: row 2 of 2 is cut short\n"},
      {{"-d"}, "plain text\n", "", "atkraster: standard input: no raster object found\n"},
      {{"-d"},
       "P4\n1 1\n\x80",
       "",
       "atkraster: standard input: no raster object found: it looks like a PBM image (encode it "
       "without -d)\n"},
      {{"-d", "a.atk", "b.atk"},
       "",
       "",
       "atkraster: wrong number of arguments (usage: atkraster -d [atkfile])\n"},
      {{"-d", "/nonexistent/doc.atk"},
       "",
       "",
       "atkraster: /nonexistent/doc.atk: cannot open: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const program_result result = run_program(c.args, c.input);
    EXPECT_EQ(1, result.status) << c.message;
    EXPECT_EQ(c.out, result.out) << c.message;
    EXPECT_EQ(c.message, result.err);
  }
}

std::string white_raster(int cols, int rows) {
  std::string row;
  for (int bytes = (cols + 7) / 8; bytes > 0; bytes -= 20)
    row += static_cast<char>('f' + std::min(bytes, 20));
  row += " |\n";
  std::string text = "\\begindata{raster,1}\n2 0 65536 65536 0 0 " + std::to_string(cols) + " " +
                     std::to_string(rows) + "\nbits 1 " + std::to_string(cols) + " " +
                     std::to_string(rows) + "\n";
  for (int r = 0; r < rows; ++r)
    text += row;
  return text + "\\enddata{raster, 1}\n";
}

// A child's peak memory counts what it shared with this process when it was
// forked, so each figure is compared with one measured just before it, with
// this process holding the same.
TEST(DecodeProgram, MemoryGoesWithOneRowNotTheImage) {
  const long tiny_peak = run_program({"-d"}, white_raster(8, 1)).peak_memory_kib;
  // A huge declared row is allocated but never filled.
  const program_result huge = run_program(
      {"-d"}, "\\begindata{raster,1}\n2 0 1 1 0 0 0 0\nbits 1 2147483647 2147483647\nzz");
  EXPECT_EQ(1, huge.status);
  EXPECT_EQ("P4\n2147483647 2147483647\n", huge.out);
  EXPECT_LT(huge.peak_memory_kib, tiny_peak + sanitizer_shadow_kib(2147483647 / 8) + 16 * 1024);

  const std::string strip_text = white_raster(20000, 10);
  const std::string page_text = white_raster(20000, 20000);
  const long strip_peak = run_program({"-d"}, strip_text).peak_memory_kib;
  const program_result page = run_program({"-d"}, page_text);
  ASSERT_EQ(0, page.status);
  EXPECT_EQ(2500u * 20000 + 15, page.out.size());
  EXPECT_LT(page.peak_memory_kib, strip_peak + 1024);
}

}  // namespace
