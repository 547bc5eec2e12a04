// The built program with -d: arguments, streams, exit status and memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "conversion/extract.h"
#include "tests/png_file.h"
#include "tests/run_program.h"
#include "tests/test_files.h"

namespace {

const std::string DATASTREAM =
    "\\begindata{raster,1}\n2 0 65536 65536 0 0 10 2\nbits 1 10 2\nh |\naac0 |\n"
    "\\enddata{raster, 1}\n";
// The length of 12 (8 bytes of header, 4 of pixels) has to be given because row 1 is zero bytes,
// at which a string made from the bare literal would end. A set bit is black, and the low 6 bits
// of each row's second byte are padding.
const std::string PBM = std::string("P4\n10 2\n\0\0\xAA\xC0", 12);

// Without a file name, or with a dash for one, the program reads standard input; a dash after the
// end-of-options mark still means the same. Options may also follow the file name.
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
  remove_file(path);
}

TEST(DecodeProgram, EncodedImagesComeBackWhole) {
  // 13 columns leave 3 spare bits in a row's second byte. They are 0 in F8, 00 and A8, so whole
  // bytes can be compared after the round trip through the encoder.
  const std::string image = std::string("P4\n13 3\n\xFF\xF8\x00\x00\x5A\xA8", 14);
  const program_result encoded = run_program({}, image);
  ASSERT_EQ(0, encoded.status);
  // Two datastreams with an empty line between them come out as two PBM images back to back, each
  // with its own header.
  const program_result decoded = run_program({"-d"}, encoded.out + "\n" + encoded.out);
  EXPECT_EQ(0, decoded.status) << decoded.err;
  EXPECT_EQ(image + image, decoded.out);
}

// The first case cuts the datastream just before c0, which leaves row 2 with one of its 2 bytes.
// What must come out is the first 10 bytes of PBM: 8 of header and 2 for row 1. That header still
// promises 2 rows, since it went out before the cut was met, so the exit status and the message
// are what tell the caller that the image is short.
TEST(DecodeProgram, FaultsKeepWhatWasDecodedWholeAndFail) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    // Compared with the whole of standard error, final newline included. It also labels the other
    // two checks, as a case has no name of its own.
    const char* message;
  } cases[] = {
      {{"-d"},
       DATASTREAM.substr(0, DATASTREAM.find("c0")),
       PBM.substr(0, 10),
       "atkraster: standard input: line 5: premature end of file: row 2 of 2 is cut short (use -o "
       "ROOT to keep every other raster)\n"},
      {{"-d"}, "plain text\n", "", "atkraster: standard input: no raster object found\n"},
      {{"-d"},
       "\x1f\x8b\x08",
       "",
       "atkraster: standard input: no raster object found: it is compressed with gzip (decompress "
       "it first, e.g. gunzip -c | atkraster -d)\n"},
      {{"-d"},
       "P4\n1 1\n\x80",
       "",
       "atkraster: standard input: no raster object found: it looks like a PBM image (encode it "
       "without -d)\n"},
      {{"-d", "a.atk", "b.atk"},
       "",
       "",
       "atkraster: wrong number of arguments (usage: atkraster -d [-f FORMAT] [atkfile])\n"},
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

// Builds a datastream of white rows by using the run codes, where 'f' + n stands for n white bytes
// and 20 ('z') is the longest run used. A width of 20000 is 2500 bytes, so a row is 125 times 'z'
// and its 3-character ending, 128 characters in all; a width of 8 is the single code 'g'. The text
// stays about a twentieth of the image's size.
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
  if (tiny_peak < 0) GTEST_SKIP() << "the system does not tell a program's peak memory";
  // A huge declared row is allocated but never filled.
  const program_result huge = run_program(
      {"-d"}, "\\begindata{raster,1}\n2 0 1 1 0 0 0 0\nbits 1 2147483647 2147483647\nzz");
  EXPECT_EQ(1, huge.status);
  // The header goes out before the first row is complete, so it stands alone here: zz supplies 40
  // bytes of a row that needs 268435456, and then the input ends.
  EXPECT_EQ("P4\n2147483647 2147483647\n", huge.out);
  // The declared row is 256 MiB and the allowance 16 MiB, so the check fails if the decoder
  // touches the whole row, for instance by zeroing it. AddressSanitizer's own bookkeeping for so
  // large a block is added to the limit.
  EXPECT_LT(huge.peak_memory_kib, tiny_peak + sanitizer_shadow_kib(2147483647 / 8) + 16 * 1024);

  // Both texts are built before the first of the two runs. The page's text alone is 20000 * 128
  // bytes, about 2.5 MiB; built between the runs, it would enter the second child's figure only
  // and use up the 1 MiB allowed below.
  const std::string strip_text = white_raster(20000, 10);
  const std::string page_text = white_raster(20000, 20000);
  const long strip_peak = run_program({"-d"}, strip_text).peak_memory_kib;
  if (strip_peak < 0) GTEST_SKIP() << "the system does not tell a program's peak memory";
  const program_result page = run_program({"-d"}, page_text);
  ASSERT_EQ(0, page.status);
  // The 15 is the length of the header: 3 bytes for P4 and its newline, 12 for the two sizes, the
  // space and the newline.
  EXPECT_EQ(2500u * 20000 + 15, page.out.size());
  // The page decodes to about 48 MiB against 25000 bytes for the strip, at the same width. A
  // decoder that held the image, or a good part of it, would go past the 1 MiB allowed.
  EXPECT_LT(page.peak_memory_kib, strip_peak + 1024);
}

// A document as Andrew's tools write one, with a quoted begin line in its
// text, a good raster, one damaged in its third row, one with a fault in its
// header and a good one with a 13-digit id.
const std::string DAMAGED_DOCUMENT = R"(\begindata{text,538976288}
\textdsversion{12}
To quote a raster, write \\begindata{raster,1} in the text.
\begindata{raster,538976289}
2 0 65536 65536 0 0 10 2
bits 538976289 10 2
h |
aac0 |
\enddata{raster,538976289}
Damaged in its third row:
\begindata{raster,2}
2 0 65536 65536 0 0 16 4
bits 2 16 4
H |
!aa |
a~ |
h |
\enddata{raster, 2}
\begindata{raster,3}
2 0 65536 65536 0 0 16 4
bots 3 16 4
H |
\enddata{raster, 3}
\begindata{raster,1099511627775}
2 0 65536 65536 0 0 8 1
bits 1099511627775 8 1
G |
\enddata{raster, 1099511627775}
\enddata{text,538976288}
)";

// Files are numbered by a raster's place in the document, not by its id or by how many files were
// written. Raster 3 has no readable bits line and gets no file, so the one after it is still 004.
// The begin line quoted in the text takes no number.
TEST(DecodeToFiles, EveryRasterPastDamageEachInItsFile) {
  scratch_folder folder;
  const std::string root = folder.path() + "/doc";
  // A file of a name to be written is replaced.
  std::ofstream(root + "-001.pbm") << "old";
  const program_result result = run_program({"-d", "-o", root}, DAMAGED_DOCUMENT);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("", result.out);
  EXPECT_EQ(
      "atkraster: standard input: line 16: expected a hex digit in row 3 of 4, found '~' "
      "(kept 2 of 4 rows in " +
          root +
          "-002.pbm)\n"
          "atkraster: standard input: line 21: expected the bits line, found 'bots'\n",
      result.err);
  EXPECT_EQ((std::vector<std::string>{"doc-001.pbm", "doc-002.pbm", "doc-004.pbm"}),
            folder.names());
  // In the damaged raster checked next, H is 2 black bytes and !aa is AA twice, which makes the
  // two rows kept, FF FF and AA AA. Its fourth row is sound but comes after the fault, and is not
  // kept.
  EXPECT_EQ(PBM, folder.contents("doc-001.pbm"));
  // The cut image's height says how many rows it kept, in a header as long.
  EXPECT_EQ(std::string("P4\n16 2\n\xFF\xFF\xAA\xAA", 12), folder.contents("doc-002.pbm"));
  EXPECT_EQ(std::string("P4\n8 1\n\xFF", 8), folder.contents("doc-004.pbm"));
}

TEST(DecodeToFiles, WholeRastersSucceedAndNamesGrowPastThreeDigits) {
  scratch_folder folder;
  const program_result result =
      run_program({"--decode", "--output=" + folder.path() + "/x", "-"}, DATASTREAM + DATASTREAM);
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ((std::vector<std::string>{"x-001.pbm", "x-002.pbm"}), folder.names());
  // The naming function is called directly, which saves decoding a thousand rasters. Three digits
  // are the least width, not a limit, and the second member of the braces chooses the .png ending.
  EXPECT_EQ("x-999.pbm", raster_file_name({"x", false}, 999));
  EXPECT_EQ("x-1000.png", raster_file_name({"x", true}, 1000));
}

// A row wider than the output buffer cannot be built in it: it goes out in
// pieces, to standard output and to a file alike.
TEST(DecodeProgram, RowsWiderThanTheOutputBuffer) {
  std::string text = "\\begindata{raster,1}\n2 0 65536 65536 0 0 560000 2\nbits 1 560000 2\n";
  // Each 'Z' is a run of 20 black bytes, so 3500 of them fill the 70000 bytes that 560000 columns
  // need.
  for (int row = 0; row < 2; ++row)
    text += std::string(3500, 'Z') + " |\n";  // 70000 bytes of 0xFF
  text += "\\enddata{raster, 1}\n";
  const std::string image = "P4\n560000 2\n" + std::string(140000, '\xFF');
  const program_result decoded = run_program({"-d"}, text);
  EXPECT_EQ(0, decoded.status) << decoded.err;
  // Comparing inside EXPECT_TRUE keeps a failure from printing 140000 bytes of image.
  EXPECT_TRUE(decoded.out == image);
  scratch_folder folder;
  const program_result extracted = run_program({"-d", "-o", folder.path() + "/x"}, text);
  EXPECT_EQ(0, extracted.status) << extracted.err;
  EXPECT_TRUE(folder.contents("x-001.pbm") == image);
}

// A raster whose first row is bad keeps no row: no file, whole or partial.
TEST(DecodeToFiles, NoRowWholeLeavesNoFile) {
  scratch_folder folder;
  const std::string bad_first_row =
      "\\begindata{raster,1}\n2 0 65536 65536 0 0 10 2\nbits 1 10 "
      "2\n~ |\nh |\n\\enddata{raster, 1}\n";
  const program_result result = run_program({"-d", "-o", folder.path() + "/x"}, bad_first_row);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(
      "atkraster: standard input: line 4: unknown code '~' in row 1 of 2 (kept 0 of 2 rows)\n",
      result.err);
  EXPECT_EQ(std::vector<std::string>{}, folder.names());
}

// A file that cannot be finished, written or given its name, is reported and
// leaves nothing beside its name.
TEST(DecodeToFiles, FilesThatCannotBeFinishedLeaveNothing) {
  if (ON_WINDOWS) GTEST_SKIP() << "Windows sets no limit on a file's size";
  scratch_folder folder;
  const std::string root = folder.path() + "/x";
  // A limit that the program's own files under a coverage build stay within.
  run_options small_files;
  small_files.file_size_limit = 1 << 20;
  // 8000 columns are 1000 bytes, so 2100 rows make about 2.1 million bytes, twice the limit of
  // 1048576. The write fails partway through the image, after part of it may already be on disk.
  const program_result too_large =
      run_program({"-d", "-o", root}, white_raster(8000, 2100), small_files);
  EXPECT_EQ(1, too_large.status);
  // On POSIX systems a write past the limit also raises SIGXFSZ, which by default ends the
  // process. The message and status 1 can appear only if the write comes back as an ordinary error
  // instead.
  EXPECT_EQ("atkraster: " + root + "-001.pbm: cannot write: File too large\n", too_large.err);
  EXPECT_EQ(std::vector<std::string>{}, folder.names());

  // A folder with the image's final name lets the decoding succeed and makes the last step, the
  // rename from the .part name, fail.
  std::filesystem::create_directory(path_of(root + "-001.pbm"));
  const program_result folder_in_the_way = run_program({"-d", "-o", root}, DATASTREAM);
  EXPECT_EQ(1, folder_in_the_way.status);
  const std::string message =
      "atkraster: " + root + "-001.pbm: cannot rename " + root + "-001.pbm.part";
  // Just the beginning is compared, because the system's reason follows it and its wording can
  // differ.
  EXPECT_EQ(message, folder_in_the_way.err.substr(0, message.size()));
  // The one name left is the folder made above; the .part file must have been removed after the
  // failed rename.
  EXPECT_EQ(std::vector<std::string>{"x-001.pbm"}, folder.names());
}

// A read error while decoding names the system's reason, in every mode.
TEST(DecodeProgram, ReadErrorsInEveryMode) {
  if (ON_WINDOWS || !std::filesystem::exists("/proc/self/mem"))
    GTEST_SKIP() << "needs Linux's /proc/self/mem";
  scratch_folder folder;
  // /proc/self/mem opens normally, but reading it from the start fails because nothing is mapped
  // at address 0. That reaches the error path of a read, not of an open, in each of the three
  // modes: to standard output, as a list and to files.
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"-d"}, {"-d", "--list"}, {"-d", "-o", folder.path() + "/x"}}) {
    std::vector<std::string> args = mode;
    args.push_back("/proc/self/mem");
    const program_result result = run_program(args);
    EXPECT_EQ(1, result.status);
    // For the list this means that not even the heading line is printed when the first read fails.
    EXPECT_EQ("", result.out);
    EXPECT_EQ("atkraster: /proc/self/mem: line 1: read error: Input/output error\n", result.err);
  }
  EXPECT_EQ(std::vector<std::string>{}, folder.names());
}

// With nothing to decode, no file is made. In the second case the raster is good, but the folder
// of the root does not exist and is not created for a root that names files.
TEST(DecodeToFiles, FaultsThatEndTheRun) {
  scratch_folder folder;
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {{"-d", "-o", folder.path() + "/x"},
       "plain text",
       "atkraster: standard input: no raster object found\n"},
      {{"-d", "-o", "/nonexistent/x"},
       DATASTREAM,
       "atkraster: /nonexistent/x-001.pbm: cannot create: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const program_result result = run_program(c.args, c.input);
    EXPECT_EQ(1, result.status) << c.message;
    EXPECT_EQ(c.message, result.err);
  }
  EXPECT_EQ(std::vector<std::string>{}, folder.names());
}

// One raster a line, six one-word columns, then what is out of the ordinary.
TEST(DecodeList, EveryRasterWithWhatItDeclaresAndWhetherItIsWhole) {
  // In a list, faults go into the details column and standard error stays empty, while the status
  // still tells of damage. Width and height come from the bits line, so raster 3 shows dashes for
  // them. Its subraster is printed because there is no size to match it with; raster 1's covers
  // the whole image and goes unmentioned.
  const program_result result = run_program({"-d", "--list"}, DAMAGED_DOCUMENT);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(
      "raster    line          id  width  height  status   details\n"
      "     1       4   538976289     10       2  ok\n"
      "     2      11           2     16       4  damaged  line 16: expected a hex digit in row 3 "
      "of 4, found '~'\n"
      "     3      19           3      -       -  damaged  line 21: expected the bits line, found "
      "'bots'; subraster 0 0 16 4\n"
      "     4      24  1099511627775      8       1  ok\n",
      result.out);

  // A scale is mentioned when it is not 65536, and a subraster when it is not the whole image:
  // raster 8 is 9 pixels wide, but its subraster starts at column 1 and is 8 wide. Neither counts
  // as damage.
  const program_result unusual = run_program(
      {"-d", "-l"},
      "\\begindata{raster,7}\n2 0 32768 65536 0 0 0 3\nbits 7 0 3\n\\enddata{raster, 7}\n"
      "\\begindata{raster,8}\n2 0 65536 131072 1 0 8 1\nbits 8 9 1\nGg |\n\\enddata{raster, 8}\n"
      "\\begindata{raster,9}\n2 0 x 65536 0 0 8 1\nbits 9 8 1\nG |\n\\enddata{raster, 9}\n");
  // Raster 9 alone causes this status; the two unusual ones before it are listed as ok.
  EXPECT_EQ(1, unusual.status) << unusual.err;
  EXPECT_EQ(
      "raster    line          id  width  height  status   details\n"
      "     1       1           7      0       3  ok       x scale 32768\n"
      "     2       5           8      9       1  ok       y scale 131072, subraster 1 0 8 1\n"
      "     3      10           9      -       -  damaged  line 11: expected the horizontal scale, "
      "found 'x'\n",
      unusual.out);
}

TEST(DecodeProgram, NoMemoryForARowIsFoundBeforeItsImage) {
  if (sanitizer_shadow_kib(1 << 30) != 0)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
  if (runs_under_emulator())
    GTEST_SKIP() << "the emulator needs more address space than the limit leaves";
  run_options small_address_space;
  // The row needs 256 MiB, twice this limit, so its allocation must fail.
  small_address_space.address_space_mib = 128;
  const program_result result =
      run_program({"-d"}, "\\begindata{raster,1}\n2 0 1 1 0 0 0 0\nbits 1 2147483647 1\nzz",
                  small_address_space);
  EXPECT_EQ(1, result.status);
  // The row has to be allocated before the header is written. With enough memory the same width
  // does print a header, as MemoryGoesWithOneRowNotTheImage shows; here nothing may come out.
  EXPECT_EQ("", result.out);
  EXPECT_EQ(
      "atkraster: standard input: line 3: out of memory for a row of 2147483647 pixels (use -o "
      "ROOT to keep every other raster)\n",
      result.err);
}

// As MemoryGoesWithOneRowNotTheImage, for the modes that go on past damage.
TEST(DecodeProgram, FilesAndListsTooTakeTheMemoryOfOneRow) {
  scratch_folder folder;
  const std::string strip_text = white_raster(20000, 10);
  const std::string page_text = white_raster(20000, 20000);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-d", "-o", folder.path() + "/x"},
        std::vector<std::string>{"-d", "--list"}}) {
    // The strip is measured anew in each mode, since files and lists may need different amounts of
    // memory for their own work.
    const long strip_peak = run_program(args, strip_text).peak_memory_kib;
    if (strip_peak < 0) GTEST_SKIP() << "the system does not tell a program's peak memory";
    const program_result page = run_program(args, page_text);
    ASSERT_EQ(0, page.status) << args[1];
    EXPECT_LT(page.peak_memory_kib, strip_peak + 1024) << args[1];
  }
}

}  // namespace

namespace {

// The packed rows of a raw PBM image the program wrote.
std::vector<std::vector<std::uint8_t>> rows_of_pbm(const std::string& pbm) {
  std::istringstream in(pbm);
  std::string magic;
  std::size_t cols = 0, rows = 0;
  in >> magic >> cols >> rows;
  // Takes exactly the one whitespace byte that ends the header. Skipping whitespace in general
  // would also eat a first pixel byte such as 0x20 or 0x0A.
  in.get();
  std::vector<std::vector<std::uint8_t>> packed;
  for (std::size_t row = 0; row < rows; ++row) {
    // Rows start on byte boundaries, so the width is rounded up: 10 columns take 2 bytes.
    std::vector<std::uint8_t> bytes((cols + 7) / 8);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    packed.push_back(bytes);
  }
  return packed;
}

// PNG out holds the pixels the PBM files hold, damaged rasters' kept rows
// too, with the same messages but for the names.
TEST(DecodeToPng, FilesHoldThePixelsOfThePbmFiles) {
  scratch_folder folder;
  // Both runs share a root, and the endings keep their files apart, so the two sets lie side by
  // side for the comparison.
  const program_result pbm = run_program({"-d", "-o", folder.path() + "/doc"}, DAMAGED_DOCUMENT);
  const program_result png =
      run_program({"-d", "-o", folder.path() + "/doc", "-f", "png"}, DAMAGED_DOCUMENT);
  EXPECT_EQ(1, png.status);
  EXPECT_EQ(std::regex_replace(pbm.err, std::regex("\\.pbm"), ".png"), png.err);
  EXPECT_EQ((std::vector<std::string>{"doc-001.pbm", "doc-001.png", "doc-002.pbm", "doc-002.png",
                                      "doc-004.pbm", "doc-004.png"}),
            folder.names());
  for (const char* number : {"001", "002", "004"}) {
    const std::string image = folder.contents(std::string("doc-") + number + ".pbm");
    // The exception is caught inside the loop so that one unreadable PNG is reported under its
    // number and the others are still checked.
    try {
      const png_file file = read_png_file(folder.contents(std::string("doc-") + number + ".png"));
      EXPECT_EQ(1, file.bit_depth) << number;
      // PNG's grayscale has 1 for white where PBM has 1 for black, so the rows are compared as
      // black bits rather than as stored.
      EXPECT_EQ(rows_of_pbm(image), black_rows_of(file)) << number;
      // For 002 this is 2, the rows kept, not the 4 that the raster declared.
      EXPECT_EQ(rows_of_pbm(image).size(), file.height) << number;
    } catch (const std::runtime_error& error) {
      ADD_FAILURE() << number << ": " << error.what();
    }
  }
}

// -o's root chooses the format by its ending, and a folder takes names after
// the input.
TEST(DecodeToPng, RootsEndingsAndFolders) {
  scratch_folder folder;
  const std::string letter = folder.path() + "/letter.atk";
  write_file(letter, DATASTREAM);
  const struct {
    std::vector<std::string> args;
    std::string file;
  } cases[] = {
      {{"-o", folder.path() + "/pic.png"}, "pic-001.png"},
      {{"-o", folder.path() + "/pic.pbm"}, "pic-001.pbm"},
      {{"-o", folder.path() + "/pic", "-f", "png"}, "pic-001.png"},
      {{"-o", folder.path() + "/out/"}, "out/letter-001.pbm"},
      {{"-o", folder.path() + "/out", "-f", "png"}, "out/letter-001.png"},
  };
  // The order of the cases matters: the fourth root ends in a slash, which makes the program
  // create the folder out, and the fifth names out without a slash and is taken as a folder
  // because it now exists. An ending in the root is moved behind the number, so pic.png gives
  // pic-001.png.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"-d"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(letter);
    const program_result result = run_program(args);
    EXPECT_EQ(0, result.status) << c.file << ": " << result.err;
    EXPECT_FALSE(folder.contents(c.file).empty()) << c.file;
  }
  // Standard input has no file name to borrow, so the files in the folder are named
  // standard-input.
  const program_result from_input = run_program({"-d", "-o", folder.path() + "/in/"}, DATASTREAM);
  EXPECT_EQ(0, from_input.status) << from_input.err;
  EXPECT_TRUE(folder.contents("in/standard-input-001.pbm") == PBM);
}

TEST(DecodeToPng, StandardOutputHoldsOnePicture) {
  const program_result one = run_program({"-d", "-f", "png"}, DATASTREAM);
  EXPECT_EQ(0, one.status) << one.err;
  EXPECT_EQ(rows_of_pbm(PBM), black_rows_of(read_png_file(one.out)));
  const program_result two = run_program({"-d", "--format=png"}, DATASTREAM + DATASTREAM);
  EXPECT_EQ(1, two.status);
  // The second raster fails the run but leaves the first picture whole, byte for byte what it is
  // when decoded alone. PBM output has no such limit, as its images can follow one another.
  EXPECT_TRUE(two.out == one.out);
  EXPECT_EQ(
      "atkraster: standard input: line 7: another raster, and a PNG holds one picture; the first "
      "went out (use -o ROOT to write each raster to a file)\n",
      two.err);
}

// A raster of no rows or no columns is no PNG: it is said, and the others
// are written.
TEST(DecodeToPng, RastersAPngCannotHold) {
  scratch_folder folder;
  const std::string empty =
      "\\begindata{raster,1}\n2 0 65536 65536 0 0 0 3\nbits 1 0 3\n"
      "\\enddata{raster, 1}\n";
  // The empty raster writes no file but keeps its number, so the good one after it becomes
  // x-002.png. The .png ending of the root is what selects the format.
  const program_result result =
      run_program({"-d", "-o", folder.path() + "/x.png"}, empty + DATASTREAM);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(
      "atkraster: standard input: line 1: raster 1 is 0 by 3 pixels, which a PNG cannot hold "
      "(-f pbm writes it)\n",
      result.err);
  EXPECT_EQ(std::vector<std::string>{"x-002.png"}, folder.names());
  const program_result to_output = run_program({"-d", "-f", "png"}, empty);
  EXPECT_EQ(1, to_output.status);
  EXPECT_EQ("", to_output.out);
}

}  // namespace
