// The bad-input catalogue of the README, row by row, from the built program:
// the message, the exit status and what reached standard output.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>

#include "tests/run_program.h"
#include "tests/test_files.h"

namespace {

// For input given on standard input. Tests that pass a file name spell out the whole message,
// because the name takes the place of "standard input".
const std::string ERROR_PREFIX = "atkraster: standard input: ";

// The lines the program writes before the first row. The size stands in both the second line and
// the bits line, so header_lines("10", "3") ends in "bits 1 10 3". The numbers are passed as text
// and go in unchanged.
std::string header_lines(const char* cols, const char* rows) {
  return std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 ") + cols + " " + rows +
         "\nbits 1 " + cols + " " + rows + "\n";
}

// Each of these inputs is refused before the first byte of output. An empty standard output
// matters in a pipeline, where the next program would otherwise receive the start of a datastream.
TEST(BadInput, HeaderFaultsWriteNothing) {
  const struct {
    const char* row;
    // Built from a C string, so it ends at the first zero byte of the literal: the cut picture is
    // the eight signature bytes of a PNG file and nothing of the chunk after them.
    std::string input;
    // Among the sizes, 4294967297 is 2^32 + 1 and would become a width of 1 if it were cut to 32
    // bits, and 2147483648 is one more than the largest height.
    const char* message;
  } cases[] = {
      {"empty input", "", "empty input, no image"},
      {"unknown magic", "GIF89", "not an image atkraster reads (unknown magic number)"},
      {"too short for a magic number", "P", "not an image atkraster reads (unknown magic number)"},
      {"a picture cut in its header", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR",
       "premature end of file in the header"},
      {"an ATK datastream", "\\begindata{raster,1}\n2 0 65536 65536 0 0 1 1\n",
       "not an image: it looks like an ATK datastream (decode it with -d)"},
      {"an Andrew document", "\\begindata{text,538976288}\n",
       "not an image: it looks like an ATK datastream (decode it with -d)"},
      {"a PDF document", "%PDF-1.7\n",
       "not an image: it is a PDF document (make an image of each page first, e.g. pdftoppm -png "
       "-r 300 - page)"},
      {"compressed data", "\x1f\x8b\x08\0",
       "not an image: it is compressed with gzip (decompress it first, e.g. gunzip -c | "
       "atkraster)"},
      {"PGM without its maxval", "P5\n3 2\n", "premature end of file: missing maxval"},
      {"PGM of maxval 0", "P2 3 2 0\n", "malformed maxval: 0"},
      {"PPM of maxval over 16 bits", "P6 1 1 65536\n", "maxval too large (at most 65535)"},
      {"PAM without its depth", "P7\nWIDTH 1\nHEIGHT 1\nMAXVAL 1\nENDHDR\n\x01",
       "PAM header without its DEPTH"},
      {"PAM of depth 5", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 1\nENDHDR\n",
       "depth too large (at most 4)"},
      {"width missing", "P4\n", "premature end of file: missing width"},
      {"height missing", "P1 5", "premature end of file: missing height"},
      {"negative width", "P1 -5 2\n", "malformed width: not a number"},
      {"negative height", "P4 5 -2\n", "malformed height: not a number"},
      {"width not a number", "P1 five 2\n", "malformed width: not a number"},
      {"height not a number", "P1 5 2x\n", "malformed height: not a number"},
      {"width beyond 32 bits", "P4 4294967297 1\n", "width too large (at most 2147483647)"},
      {"height beyond 31 bits", "P1 1 2147483648\n", "height too large (at most 2147483647)"},
      {"comment to end of file", "P1\n# scanned 1987, no data follows",
       "premature end of file: missing width"},
      {"raw height then a comment", "P4 8 1#c\n\xff",
       "malformed height: not followed by whitespace"},
      {"raw height then another character", "P4 6 6X",
       "malformed height: not followed by whitespace"},
      {"raw header cut in its height", "P4\n2480 35", "premature end of file after the height"},
  };
  for (const auto& c : cases) {
    const program_result result = run_program({}, c.input);
    EXPECT_EQ(1, result.status) << c.row;
    EXPECT_EQ("", result.out) << c.row;
    // Windows' codecs word a picture's faults their own way.
    if (ON_WINDOWS && std::string(c.row) == "a picture cut in its header") {
      // Position 0 means that the message starts with the prefix; the wording after it is left
      // open, but it must be a single line.
      EXPECT_EQ(0u, result.err.find(ERROR_PREFIX)) << result.err;
      EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
    } else {
      EXPECT_EQ(ERROR_PREFIX + c.message + "\n", result.err) << c.row;
    }
  }
}

// Here the header is good and a row is not. Output must hold the header lines and the rows
// finished before the fault, nothing of the bad row and no end line, so that the datastream cannot
// pass for a complete one.
TEST(BadInput, RasterFaultsKeepHeaderAndFinishedRows) {
  const struct {
    const char* row;
    // The cases with a length need it: the raw raster contains zero bytes. Its 13 bytes are 8 of
    // header and 5 of pixels, which is two whole rows of two bytes and half of the third.
    std::string input;
    // Ten pixels pack into two bytes. An all-white row is two zero bytes, written h, and
    // 1010101011 is aa c0 with six padding bits. The stray '-' comes after five good pixels of row
    // 2, and those five do not show up.
    std::string out;
    const char* message;
  } cases[] = {
      {"truncated raw raster", std::string("P4\n10 3\n\0\0\xAA\xC0\xFF", 13),
       header_lines("10", "3") + "h |\naac0 |\n", "premature end of file in row 3 of 3"},
      {"truncated plain raster", "P1\n10 3\n0000000000\n1010101011\n11111",
       header_lines("10", "3") + "h |\naac0 |\n", "premature end of file in row 3 of 3"},
      {"stray character", "P1\n10 2\n0000000000\n10101-1011\n", header_lines("10", "2") + "h |\n",
       "unexpected '-' in row 2 of 2 (a plain PBM row holds only '0' and '1')"},
      {"stray control byte", std::string("P1 2 1\n1\x07", 9), header_lines("2", "1"),
       "unexpected byte 0x07 in row 1 of 1 (a plain PBM row holds only '0' and '1')"},
  };
  for (const auto& c : cases) {
    const program_result result = run_program({}, c.input);
    EXPECT_EQ(1, result.status) << c.row;
    EXPECT_EQ(c.out, result.out) << c.row;
    EXPECT_EQ(ERROR_PREFIX + c.message + "\n", result.err) << c.row;
  }
}

TEST(BadInput, HugeSizeWithLittleDataFailsQuicklyInLittleMemory) {
  // The peak for a one-pixel image stands for what the program needs anyway, so the limit below
  // measures just what the huge size adds.
  const long tiny_image_peak = run_program({}, "P4 1 1\n\x80").peak_memory_kib;
  if (tiny_image_peak < 0) GTEST_SKIP() << "the system does not tell a program's peak memory";
  // Both forms are tried because their rows differ in size: 2000000000 pixels are 250000000 raw
  // bytes, but a byte a pixel in the plain form. Filling either would go far past the 16 MiB
  // allowed on top.
  for (const char* magic : {"P4", "P1"}) {
    const program_result result =
        run_program({}, std::string(magic) + " 2000000000 2000000000\n0101");
    EXPECT_EQ(1, result.status) << magic;
    // The header lines are out before the first row is found to be short, so they stay even though
    // no row follows.
    EXPECT_EQ(header_lines("2000000000", "2000000000"), result.out) << magic;
    EXPECT_EQ(ERROR_PREFIX + "premature end of file in row 1 of 2000000000\n", result.err) << magic;
    // The 2 GB row is allocated but never filled.
    EXPECT_LT(result.peak_memory_kib,
              tiny_image_peak + sanitizer_shadow_kib(2000000000) + 16 * 1024)
        << magic;
  }
}

TEST(BadInput, FilesThatCannotBeRead) {
  const std::string folder = temporary_folder();
  // The folder in the middle does not exist either, so the file is sure to be missing.
  const std::string missing = name_of(path_of(folder) / "no-such-folder" / "scan.pbm");
  // The folder is tried with and without -d, since encoding and decoding must report it in the
  // same words.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{folder}, "atkraster: " + folder + ": cannot open: Is a directory\n"},
      {{"-d", folder}, "atkraster: " + folder + ": cannot open: Is a directory\n"},
      {{missing}, "atkraster: " + missing + ": cannot open: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const program_result result = run_program(c.args);
    EXPECT_EQ(1, result.status) << c.message;
    EXPECT_EQ("", result.out) << c.message;
    EXPECT_EQ(c.message, result.err);
  }
}

TEST(BadInput, DirectoryOrUnreadableFileOnPosixSystems) {
  if (ON_WINDOWS)
    GTEST_SKIP() << "Windows gives no folder as standard input and no file mode that forbids "
                    "reading, and has no unprivileged user to run as";
  const std::string unreadable_path = temporary_file("P1 1 1 1\n");
  // Takes away all permissions. The superuser may read such a file all the same, so the case also
  // needs the option to run without privileges.
  chmod(unreadable_path.c_str(), 0);
  run_options from_directory;
  // No file is named on the command line, so the message speaks of standard input and not of this
  // path.
  from_directory.stdin_path = "/tmp";
  run_options unprivileged;
  unprivileged.unprivileged = true;
  const struct {
    std::vector<std::string> args;
    run_options options;
    std::string message;
  } cases[] = {
      {{}, from_directory, "atkraster: standard input: cannot open: Is a directory\n"},
      {{unreadable_path},
       unprivileged,
       "atkraster: " + unreadable_path + ": cannot open: Permission denied\n"},
  };
  for (const auto& c : cases) {
    const program_result result = run_program(c.args, "", c.options);
    EXPECT_EQ(1, result.status) << c.message;
    EXPECT_EQ("", result.out) << c.message;
    EXPECT_EQ(c.message, result.err);
  }
  // Works in spite of the file's mode, because removing a file depends on the permissions of its
  // folder.
  remove_file(unreadable_path);
}

// Opens, then fails to read: Linux refuses to read address 0 of a process.
TEST(BadInput, FileThatFailsWhileBeingRead) {
  if (ON_WINDOWS || !std::filesystem::exists("/proc/self/mem"))
    GTEST_SKIP() << "needs Linux's /proc/self/mem";
  const program_result read_error = run_program({"/proc/self/mem"});
  EXPECT_EQ(1, read_error.status);
  // The words are "read error" and not "cannot open", which tells a failure in mid-reading from
  // one at the start.
  EXPECT_EQ("atkraster: /proc/self/mem: read error: Input/output error\n", read_error.err);
}

// A file of another format is named, in one line, by either direction.
TEST(BadInput, OtherFormatsAreNamedInBothModes) {
  scratch_folder folder;
  const std::string photo = folder.path() + "/photo.png";
  write_file(photo, "\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
  const std::string document = folder.path() + "/doc.pdf";
  write_file(document, "%PDF-1.7\n");
  // One document given for encoding, and one picture given to decoding in its three ways: plain,
  // with -o and with --list. The messages here are only beginnings; the advice after them is not
  // compared.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{document}, document + ": not an image: it is a PDF document (make an image of each "},
      {{"-d", photo}, photo + ": no raster object found: it is a PNG image (encode it without "},
      {{"-d", "-o", folder.path() + "/x", photo},
       photo + ": no raster object found: it is a PNG image"},
      {{"-d", "--list", photo}, photo + ": no raster object found: it is a PNG image"},
  };
  for (const auto& c : cases) {
    const program_result result = run_program(c.args);
    EXPECT_EQ(1, result.status) << c.message;
    EXPECT_EQ("", result.out) << c.message;
    // 11 is the length of "atkraster: ", so exactly as much of the output is cut out as there is
    // text to compare.
    EXPECT_EQ("atkraster: " + c.message, result.err.substr(0, c.message.size() + 11));
    // Covers the part that was not compared: whatever it says, it must not break the line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
}

// Names are shown so that the message stays one line and an empty name can
// be seen: quoted and escaped where they need it.
TEST(BadInput, NamesAndOptionsStayOnOneLine) {
  // The usage shown depends on the mode: once -d has been read, as in "-d" followed by a control
  // character, the decoding line is given, otherwise the encoding one.
  const std::string ENCODING_USAGE =
      " (usage: atkraster [-m METHOD] [-t N] [--invert] [-o FILE] [image])\n";
  const std::string DECODING_USAGE = " (usage: atkraster -d [-f FORMAT] [atkfile])\n";
  // An empty name appears as a pair of quotes, and control characters as escapes such as \r and
  // \x7f. A quote or backslash inside a quoted name gets a backslash of its own, so the shown text
  // can be read back without doubt. A plain option such as -v is quoted but otherwise unchanged.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{""}, "atkraster: '': cannot open: No such file or directory\n"},
      {{"--\r\x7f"}, "atkraster: unknown option '--\\r\\x7f'" + ENCODING_USAGE},
      {{"-d\x01"}, "atkraster: unknown option '-\\x01'" + DECODING_USAGE},
      {{"/nonexistent-a", "/nonexistent-b", "c"},
       "atkraster: wrong number of arguments" + ENCODING_USAGE},
      {{"-v"}, "atkraster: unknown option '-v'" + ENCODING_USAGE},
      {{"--it's\\"}, "atkraster: unknown option '--it\\'s\\\\'" + ENCODING_USAGE},
      {{"-d", "-x"}, "atkraster: unknown option '-x'" + DECODING_USAGE},
  };
  for (const auto& c : cases) {
    // Standard input holds a good image of one pixel. A program that ignored the argument would
    // succeed, so status 1 shows that the argument itself was refused.
    const program_result result = run_program(c.args, "P1 1 1 1");
    EXPECT_EQ(1, result.status) << c.message;
    EXPECT_EQ("", result.out) << c.message;
    EXPECT_EQ(c.message, result.err);
  }
}

TEST(BadInput, FileNamesWithControlCharactersStayOnOneLine) {
  if (ON_WINDOWS) GTEST_SKIP() << "Windows file names cannot hold control characters";
  // The "--" ends the options, and what follows it is taken as a file name. None of the files
  // exists, so the error shows the name as the program prints it.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"no\nsuch"}, "atkraster: 'no\\nsuch': cannot open: No such file or directory\n"},
      {{"--", "tab\there\x01"},
       "atkraster: 'tab\\there\\x01': cannot open: No such file or directory\n"},
      {{"it's\r\\"}, "atkraster: 'it\\'s\\r\\\\': cannot open: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    const program_result result = run_program(c.args, "P1 1 1 1");
    EXPECT_EQ(1, result.status) << c.message;
    EXPECT_EQ(c.message, result.err);
  }
}

TEST(BadInput, NoMemoryForARow) {
  // A shadow size other than zero means that the program was built with AddressSanitizer, which
  // reserves a great deal of address space at its start.
  if (sanitizer_shadow_kib(1 << 30) != 0)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
  if (runs_under_emulator())
    GTEST_SKIP() << "the emulator needs more address space than the limit leaves";
  run_options small_address_space;
  // Room for the program itself, but not for a plain row of 2000000000 bytes, which is about 1907
  // MiB.
  small_address_space.address_space_mib = 256;
  // A plain row is read a byte a pixel.
  const program_result result = run_program({}, "P1 2000000000 1\n", small_address_space);
  EXPECT_EQ(1, result.status);
  // Not even the header lines come out, unlike with a row that is cut short: the row must be
  // allocated before anything is written.
  EXPECT_EQ("", result.out);
  EXPECT_EQ("atkraster: standard input: out of memory for a row of 2000000000 pixels\n",
            result.err);
  // A raw row takes an eighth of that, and an image of no rows none at all.
  const program_result no_rows = run_program({}, "P4 400000000 0\n", small_address_space);
  // This must succeed and give a complete datastream. The header is followed at once by the end
  // line, as there are no rows to write.
  EXPECT_EQ(0, no_rows.status) << no_rows.err;
  EXPECT_EQ(header_lines("400000000", "0") + "\\enddata{raster, 1}\n", no_rows.out);
}

TEST(BadInput, FullOutputDeviceIsAFailure) {
  if (ON_WINDOWS) GTEST_SKIP() << "Windows has no /dev/full";
  run_options to_full;
  // The device accepts being opened and then fails writes as a full disk would. The datastream is
  // just 89 bytes, so the error may first appear when buffered output is written out at the end,
  // and it must still change the exit status.
  to_full.stdout_path = "/dev/full";
  const program_result result = run_program({}, "P1\n10 2\n0000000000\n1010101011\n", to_full);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("atkraster: error writing standard output: No space left on device\n", result.err);
}

TEST(BadInput, ClosedOutputPipeStopsWithoutSuccess) {
  // About 5 MB of datastream, far more than a pipe holds.
  std::string noise = "P4\n4000 4000\n";
  // 4000 rows of 500 bytes. The multiplication wraps at 32 bits and the top byte is kept, giving
  // 00, 9e, 3c and so on: the same bytes in each run, yet with few repeats, so that run codes
  // cannot shrink the output to fit the pipe.
  for (int i = 0; i < 4000 * 500; ++i)
    noise += static_cast<char>((i * 2654435761u) >> 24);
  const program_result result = run_program_closing_output({}, noise);
#ifdef SIGPIPE
  // A program ended by a signal is reported as 128 plus the signal's number, which makes 141 where
  // SIGPIPE is 13. Such a program had no chance to print a message.
  if (result.status == 128 + SIGPIPE) {
    EXPECT_EQ("", result.err);  // ended by the signal, as filters are
    return;
  }
#endif
  // Without the signal (Windows has none), the failed write is reported.
  EXPECT_EQ(1, result.status);
  // A program that outlives the failed write must say so itself and must not end with status 0.
  EXPECT_EQ("atkraster: error writing standard output: Broken pipe\n", result.err);
}

}  // namespace
