// The built program from the outside: arguments, streams and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "kernels/kernel_set.h"
#include "support/bitmap.h"
#include "support/datastream_reader.h"
#include "tests/run_program.h"
#include "tests/test_files.h"
#include "tests/test_images.h"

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
  ~file_fixture() { remove_file(path); }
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

// A pipe cannot seek nor tell its size: both directions read it as a file,
// also past the input buffer.
TEST(Program, ReadsFromAPipeInBothDirections) {
  const bitmap image = make_image(5, 1203, 700, shape::half);
  for (const std::string& pbm : {raw_pbm(image), plain_pbm(image)}) {
    const program_result from_file = run_program({}, pbm);
    ASSERT_EQ(0, from_file.status) << from_file.err;
    const program_result encoded = run_program_from_pipe({}, pbm);
    EXPECT_EQ(0, encoded.status) << encoded.err;
    EXPECT_TRUE(encoded.out == from_file.out);
    const program_result decoded = run_program_from_pipe({"-d"}, encoded.out);
    EXPECT_EQ(0, decoded.status) << decoded.err;
    EXPECT_TRUE(decoded.out == raw_pbm(image));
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
    EXPECT_NE(std::string::npos,
              help.out.find("usage: atkraster [-m METHOD] [-t N] [--invert] [-o FILE] [image]\n"))
        << help.out;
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
  const std::vector<program_result> results = run_programs_in_turn({{}, {}}, path);
  remove_file(path);
  EXPECT_EQ(
      std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 1 1\nbits 1 1 1\n80 |\n") + TRAILER,
      results[0].out);
  EXPECT_EQ(
      std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 2 1\nbits 1 2 1\n40 |\n") + TRAILER,
      results[1].out);
}

// A plain image ends with the whitespace after its last pixel, so the next
// reader of the input starts at the next image's magic number.
TEST(Program, TwoImagesOnOneInputEndingInWhitespace) {
  const std::string path = temporary_file("P1 2 1 01 \n\n\tP1 1 1\n1\n");
  const std::vector<program_result> results = run_programs_in_turn({{}, {}}, path);
  remove_file(path);
  EXPECT_EQ(
      std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 2 1\nbits 1 2 1\n40 |\n") + TRAILER,
      results[0].out);
  EXPECT_EQ(
      std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 1 1\nbits 1 1 1\n80 |\n") + TRAILER,
      results[1].out);
}

// Also when that whitespace runs past the end of the input's first 64 KiB,
// which the reader takes in one read.
TEST(Program, TrailingWhitespaceAcrossTheInputBuffer) {
  std::string first = "P1 1 32000\n";
  for (int row = 0; row < 32000; ++row)
    first += "0\n";
  first.resize(65600, '\n');
  const std::string path = temporary_file(first + "P1 1 1\n1\n");
  const std::vector<program_result> results = run_programs_in_turn({{}, {}}, path);
  remove_file(path);
  EXPECT_EQ(0, results[0].status) << results[0].err;
  EXPECT_EQ(0, results[1].status) << results[1].err;
  EXPECT_EQ(
      std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 1 1\nbits 1 1 1\n80 |\n") + TRAILER,
      results[1].out);
}

// Bytes that text streams translate (line feed, carriage return, and the
// end-of-file mark 0x1A) pass unchanged both ways, from a file and from
// standard input.
TEST(Program, BinaryBytesPassUnchangedBothWays) {
  const std::string image = "P4\n24 4\n\n\r\x1a\r\n\x1a\x1a\r\n\n\n\r";
  const std::string image_path = temporary_file(image);
  const program_result from_file = run_program({image_path});
  const program_result from_input = run_program({}, image);
  EXPECT_EQ(0, from_file.status) << from_file.err;
  EXPECT_EQ(from_file.out, from_input.out);
  EXPECT_EQ(std::string::npos, from_file.out.find('\r'));

  const std::string datastream_path = temporary_file(from_file.out);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-d", datastream_path}, std::vector<std::string>{"-d"}}) {
    const program_result decoded = run_program(args, from_file.out);
    EXPECT_EQ(0, decoded.status) << decoded.err;
    EXPECT_EQ(image, decoded.out) << args.size();
  }
  remove_file(image_path);
  remove_file(datastream_path);
}

// Names outside ASCII open that very file, not one the system thinks looks
// like it, and messages show them as typed, in UTF-8.
TEST(Program, NamesOutsideAsciiOpenThatVeryFile) {
  scratch_folder folder;
  const std::string names[] = {"\u03a9.pbm", "O.pbm", "\u6587\u4ef6.pbm"};  // Ω, 文件
  for (int i = 0; i < 3; ++i) {
    const std::string image = "P1 3 1 " + std::string(i == 0 ? "100" : i == 1 ? "010" : "001");
    const std::string path = folder.path() + "/" + names[i];
    write_file(path, image);
    const program_result result = run_program({path});
    EXPECT_EQ(0, result.status) << names[i] << ": " << result.err;
    EXPECT_EQ(run_program({}, image).out, result.out) << names[i];
  }

  const std::string missing = folder.path() + "/\u03a9-missing.pbm";
  EXPECT_EQ("atkraster: " + missing + ": cannot open: No such file or directory\n",
            run_program({missing}).err);

  const program_result written =
      run_program({"-d", "-o", folder.path() + "/\u6587\u4ef6"}, run_program({}, "P1 1 1 1").out);
  EXPECT_EQ(0, written.status) << written.err;
  EXPECT_EQ(std::string("P4\n1 1\n\x80"), folder.contents("\u6587\u4ef6-001.pbm"));
}

// Files over 2 GiB open on every system: here an image at the start of
// one, with the rest left unread.
TEST(Program, OpensFilesOver2GiB) {
  const std::string path = temporary_file(raw_pbm(worked_example()));
  std::error_code failed;
  std::filesystem::resize_file(path_of(path), (std::uintmax_t{1} << 31) + 4096, failed);
  if (failed) GTEST_SKIP() << "no room for a file of 2 GiB: " << failed.message();
  const program_result result = run_program({path});
  remove_file(path);
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(worked_datastream(), result.out);
}

TEST(Program, GivesOneDatastreamForP4AndP1) {
  std::uint64_t seed = 2'000'000;
  for (int cols : {1, 7, 8, 9, 63, 64, 65, 511, 512, 513, 4960}) {
    for (int kind = 0; kind < SHAPES; ++kind) {
      const bitmap image = make_image(seed++, cols, 3, static_cast<shape>(kind));
      const program_result raw = run_program({}, raw_pbm(image));
      const program_result plain = run_program({}, plain_pbm(image));
      ASSERT_EQ(0, raw.status) << raw.err;
      ASSERT_EQ(raw.out, plain.out) << "seed " << seed - 1 << ", " << cols << " columns";
      EXPECT_EQ(packed_rows(image), read_datastream(raw.out).packed_rows) << "seed " << seed - 1;
    }
  }
}

// The samples the README's examples use: hello.atk is hello.pbm's
// datastream, and it goes round as the README says; letter.atk lists as
// the README shows it.
TEST(Program, BundledSamplesAreAsTheReadmeSays) {
  const std::string examples = ATKRASTER_SOURCE_DIR "/examples/";
  const program_result result = run_program({examples + "hello.pbm"});
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(result.out == file_contents(examples + "hello.atk"));
  const program_result decoded = run_program({"-d", examples + "hello.atk"});
  EXPECT_EQ(0, decoded.status);
  EXPECT_TRUE(run_program({}, decoded.out).out == result.out);
  const program_result listed = run_program({"-d", "--list", examples + "letter.atk"});
  EXPECT_EQ(1, listed.status);
  EXPECT_EQ(
      "raster    line          id  width  height  status   details\n"
      "     1       7   538976289     10       2  ok\n"
      "     2      16           2     16       4  damaged  line 21: expected a hex digit in row 3 "
      "of 4, found '~'\n"
      "     3      27           5     96      60  ok       x scale 32768, y scale 32768\n",
      listed.out);
}

}  // namespace

namespace {

// -o writes the datastream to a file, beside its name until it is whole: a
// failure leaves nothing there.
TEST(Program, EncodesToAFileNamedWithO) {
  scratch_folder folder;
  const std::string image = folder.path() + "/scan.pbm";
  write_file(image, raw_pbm(worked_example()));
  const struct {
    std::vector<std::string> args;
    const char* file;
  } cases[] = {
      {{image, "-o", folder.path() + "/scan.atk"}, "scan.atk"},
      {{"--output=" + folder.path() + "/out/", image}, "out/scan.atk"},
  };
  std::filesystem::create_directory(path_of(folder.path() + "/out"));
  for (const auto& c : cases) {
    const program_result result = run_program(c.args);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.out);
    EXPECT_EQ(worked_datastream(), folder.contents(c.file));
  }
  const program_result cut =
      run_program({"-o", folder.path() + "/cut.atk"}, "P1 10 2\n0000000000\n10");
  EXPECT_EQ(1, cut.status);
  EXPECT_EQ("atkraster: standard input: premature end of file in row 2 of 2\n", cut.err);
  EXPECT_EQ((std::vector<std::string>{"out", "scan.atk", "scan.pbm"}), folder.names());
}

// At a terminal: a plain image typed in ends at the first end of input, and
// the datastream, being text, may go to the terminal; -d neither reads from
// one nor writes images to one.
TEST(Program, TerminalsGetTextNotImages) {
  if (ON_WINDOWS) GTEST_SKIP() << "Windows has no pseudo-terminal to test with";
  if (!has_pseudo_terminals()) GTEST_SKIP() << "this system gives no pseudo-terminal (no /dev/pts)";
  const program_result typed =
      run_program_at_terminal({}, true, true, "P1 10 2\n0000000000\n1010101011\n");
  EXPECT_EQ(0, typed.status) << typed.err;
  EXPECT_EQ(worked_datastream(), typed.out);
  // One end of input ends it: the program does not read again after it.
  const program_result cut = run_program_at_terminal({}, true, true, "P1 2 2\n01\n");
  EXPECT_EQ(1, cut.status);
  EXPECT_EQ("atkraster: standard input: premature end of file in row 2 of 2\n", cut.err);

  const std::string document = temporary_file(worked_datastream());
  const struct {
    std::vector<std::string> args;
    bool input_there, output_there;
    const char* refusal;
  } cases[] = {
      {{"-d"}, true, false, "atkraster: standard input is a terminal: -d reads ATK data"},
      {{"-d", "-l"}, true, false, "atkraster: standard input is a terminal: -d reads ATK data"},
      {{"-d", document}, false, true, "atkraster: standard output is a terminal: -d writes binary"},
      {{"-d", "-f", "png", document},
       false,
       true,
       "atkraster: standard output is a terminal: -d writes binary"},
  };
  for (const auto& c : cases) {
    const program_result result =
        run_program_at_terminal(c.args, c.input_there, c.output_there, "");
    EXPECT_EQ(1, result.status) << c.refusal;
    EXPECT_EQ(0u, result.err.find(c.refusal)) << result.err;
    EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
  }
  const program_result listed = run_program_at_terminal({"-d", "-l", document}, false, true, "");
  EXPECT_EQ(0, listed.status) << listed.err;
  EXPECT_NE(std::string::npos, listed.out.find("raster    line")) << listed.out;
  remove_file(document);
}

}  // namespace
