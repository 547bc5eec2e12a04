/*
 * Feeds PBM images to the reader, from byte strings and from files, and checks the pixels, the
 * messages and what is left unread behind the image. Most byte strings go through read_bytes(),
 * which reads pixels with the plain kernels and expects the same outcome, image or error, from
 * packed reading with each kernel set; error_for() builds on it for faulty input. The file tests
 * add what memory cannot show: buffer refills, standard input, and when a descriptor is closed.
 * The header has to be read before the rows, as it gives their size.
 */
#include "imagelib/pbm_calls.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <utility>

#include "support/bitmap.h"
#include "tests/test_files.h"

namespace {

// What one pass over an image yields. pixels holds cols * rows characters with no row breaks, so a
// wrong width shows in cols and not in the text.
struct read_image {
  int cols = 0, rows = 0, format = 0;
  std::string pixels;  // '0' and '1', row after row
};

// Rows are read as pixels, or packed, as the program reads them, with the
// reader's kernels.
read_image read_whole_image(pbm_reader& input, bool packed = false) {
  read_image image;
  pbm_readpbminit(input, &image.cols, &image.rows, &image.format);
  // One row buffer serves the whole image, as its pixels are copied out before the next row is
  // read.
  auto row = pm_allocrow(image.cols, 1);
  for (int r = 0; r < image.rows; ++r) {
    if (packed) {
      const unsigned char* bytes = input.read_row(nullptr);
      // The leftmost pixel is the highest bit: pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
      // Stopping at cols leaves the padding bits of the last byte out of the comparison.
      for (int c = 0; c < image.cols; ++c)
        image.pixels += static_cast<char>('0' + ((bytes[c / 8] >> (7 - c % 8)) & 1));
    } else {
      pbm_readpbmrow(input, row.get(), image.cols, image.format);
      for (int c = 0; c < image.cols; ++c)
        image.pixels += static_cast<char>('0' + row[c]);
    }
  }
  return image;
}

// A reader over `bytes`, which must outlive it, with the plain kernels
// unless told otherwise.
pbm_reader memory_input(const std::string& bytes, const kernel_set& kernels = kernel_sets()[0]) {
  // The name given here starts the messages expected in the tables. The size is passed along, so
  // zero bytes in the data do not end it.
  return {input_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            "test.pbm"),
          kernels};
}

// The image or the error, as one text: read as pixels without `kernels`,
// packed with them.
std::string outcome_of(const std::string& bytes, const kernel_set* kernels) {
  pbm_reader input = kernels ? memory_input(bytes, *kernels) : memory_input(bytes);
  try {
    // A fault in a later row discards the pixels of the rows before it, so the outcome is either a
    // complete image or the error alone.
    return read_whole_image(input, kernels != nullptr).pixels;
  } catch (const pbm_error& error) {
    return std::string("error: ") + error.what();
  }
}

// Reads the bytes as pixels; read packed by every kernel set, they must
// give the same.
read_image read_bytes(const std::string& bytes) {
  // A fault becomes text here, so that the kernel sets can be compared on bad input as well as
  // good.
  const std::string as_pixels = outcome_of(bytes, nullptr);
  for (const kernel_set& kernels : kernel_sets())
    EXPECT_EQ(as_pixels, outcome_of(bytes, &kernels)) << kernels.name << ", read packed: " << bytes;
  pbm_reader input = memory_input(bytes);
  // Read once more outside outcome_of(), so that a fault reaches the caller as a pbm_error, which
  // error_for() relies on.
  return read_whole_image(input);
}

std::string error_for(const std::string& bytes) {
  try {
    read_bytes(bytes);
  } catch (const pbm_error& error) {
    return error.what();
  }
  // Differs from the expected messages, so input that is wrongly accepted fails its row.
  return "(no error)";
}

TEST(PbmRead, AcceptsEveryVariant) {
  const bitmap image = bitmap_from_rows({"1010101011", "0000000000", "0111111110"});
  // 61 + 1 + 150 + 1 = 213 pixels, which is 26 full bytes and 5 bits. The lone 1 at the end shows
  // whether the last, partly filled byte is read properly.
  const std::string wide_row = std::string(61, '1') + "0" + std::string(150, '0') + "1";
  std::string spaced_wide_row;
  // A space after every fifth pixel keeps the separators out of step with the bytes the pixels are
  // packed into.
  for (std::size_t i = 0; i < wide_row.size(); ++i)
    spaced_wide_row += wide_row.substr(i, 1) + (i % 5 == 4 ? " " : "");
  // In the padding row, 0xBF is 10111111 and 0x7F is 01111111; three columns keep 101 and 011, and
  // the set bits behind them must not matter. In the row with two newlines the second is the pixel
  // byte 0x0A, hence 00001010.
  const struct {
    const char* what;
    std::string bytes;
    int cols, rows, format;
    std::string pixels;
  } cases[] = {
      {"plain", plain_pbm(image), 10, 3, PBM_PLAIN_FORMAT, "101010101100000000000111111110"},
      {"raw", raw_pbm(image), 10, 3, PBM_RAW_FORMAT, "101010101100000000000111111110"},
      {"any whitespace and comments in the header",
       "P1# made by hand\n\t 3#width\n\r\n# height next\n 2 \n1 0 1\n010", 3, 2, PBM_PLAIN_FORMAT,
       "101010"},
      {"plain pixels without separators", "P1 2 2 1101", 2, 2, PBM_PLAIN_FORMAT, "1101"},
      {"plain pixels with every whitespace", "P1 2 2\n 1\t1\r\n0\f\v1\n", 2, 2, PBM_PLAIN_FORMAT,
       "1101"},
      {"leading zeros", "P1 011 01 00000000001", 11, 1, PBM_PLAIN_FORMAT, "00000000001"},
      {"a wide plain row, spaced", "P1 213 1\n" + spaced_wide_row, 213, 1, PBM_PLAIN_FORMAT,
       wide_row},
      {"raw padding bits ignored", std::string("P4 3 2\n") + "\xBF" + "\x7F", 3, 2, PBM_RAW_FORMAT,
       "101011"},
      {"raw header ends with exactly one whitespace: a second newline is data", "P4 8 1\n\n", 8, 1,
       PBM_RAW_FORMAT, "00001010"},
      {"raw, no columns", "P4 0 3\n", 0, 3, PBM_RAW_FORMAT, ""},
      {"plain, no rows", "P1 5 0", 5, 0, PBM_PLAIN_FORMAT, ""},
      {"raw, no columns and no rows", "P4 0 0\n", 0, 0, PBM_RAW_FORMAT, ""},
  };
  for (const auto& c : cases) {
    const read_image got = read_bytes(c.bytes);
    EXPECT_EQ(c.cols, got.cols) << c.what;
    EXPECT_EQ(c.rows, got.rows) << c.what;
    EXPECT_EQ(c.format, got.format) << c.what;
    EXPECT_EQ(c.pixels, got.pixels) << c.what;
  }
}

// Only the header: a row of this width needs a 64-bit address space.
TEST(PbmRead, LargestSizeIsAccepted) {
  // The width is the largest 32-bit signed integer; with a height of 0 there are no rows to read.
  const std::string bytes = "P4 2147483647 0\n";
  pbm_reader input = memory_input(bytes);
  int cols = 0, rows = 0, format = 0;
  pbm_readpbminit(input, &cols, &rows, &format);
  EXPECT_EQ(2147483647, cols);
  EXPECT_EQ(0, rows);
}

TEST(PbmRead, PlainRowsPackWithZeroPadding) {
  for (const kernel_set& kernels : kernel_sets()) {
    // Less than a byte, exactly one byte, 7 bytes and 5 bits, and 25 full bytes.
    for (const int cols : {3, 8, 61, 200}) {
      std::string text = "P1 " + std::to_string(cols) + " 1\n";
      std::vector<unsigned char> pixels;
      for (int c = 0; c < cols; ++c) {
        // This repeats 0, 1, 0. A period of three does not line up with eight, so neighbouring
        // bytes differ and a misplaced one is noticed. Three columns give 010, which must pack to
        // 0x40.
        pixels.push_back(static_cast<unsigned char>((c * 7 + c / 3) % 2));
        text += static_cast<char>('0' + pixels.back()) + std::string(c % 5 == 4 ? " " : "");
      }
      pbm_reader input = memory_input(text, kernels);
      input.read_header();
      const unsigned char* packed = input.read_row(nullptr);
      const std::vector<std::uint8_t> expected = pack_pixels_plainly(pixels.data(), cols);
      // Whole bytes are compared, so stray bits in the padding fail here, unlike in
      // read_whole_image(), which looks no further than the last column.
      EXPECT_EQ(expected, std::vector<unsigned char>(packed, packed + expected.size()))
          << kernels.name << ", " << cols;
    }
  }
}

TEST(PbmRead, RawRowsUnpackWideRowsInPlace) {
  std::string data = "P4 77 1\n";
  std::string expected;
  for (int k = 0; k < 10; ++k) {
    // The cast keeps the low 8 bits: the last value, 9 * 37 + 11 = 344, becomes 88.
    const unsigned char byte = static_cast<unsigned char>(k * 37 + 11);
    data += static_cast<char>(byte);
    // Ten bytes hold 80 bits, so the last 3 are padding and stay out of the expected text.
    for (int bit = 7; bit >= 0 && expected.size() < 77; --bit)
      expected += '0' + ((byte >> bit) & 1);
  }
  EXPECT_EQ(expected, read_bytes(data).pixels);
}

TEST(PbmRead, StopsAtTheEndOfTheFirstImage) {
  for (const std::string& first : {std::string("P1 2 1 01"), std::string("P4 2 1\n\x40")}) {
    // The second image follows with no separator, so reading even one byte too many would lose its
    // 'P'.
    const std::string bytes = first + "P1 1 1 1";
    pbm_reader input = memory_input(bytes);
    read_whole_image(input);
    EXPECT_EQ('P', next_byte(input.bytes)) << first;
  }
}

TEST(PbmRead, ReportsEachHeaderFault) {
  // Signs and fractions are refused, and 2147483648 is one above the largest size. A comment may
  // touch the width, as `3#width` does in AcceptsEveryVariant, but not the height of a raw image,
  // where the next byte has to be the whitespace that ends the header.
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"", "test.pbm: empty input, not a PBM image"},
      {"P", "test.pbm: not a PBM image (too short for a magic number)"},
      {"P2 3 2 255\n", "test.pbm: not a PBM image (bad magic number)"},
      {"P7\nWIDTH 3\n", "test.pbm: not a PBM image (bad magic number)"},
      {"P9 1 1\n", "test.pbm: not a PBM image (bad magic number)"},
      {"\x89PNG\r\n", "test.pbm: not a PBM image (bad magic number)"},
      {"P1", "test.pbm: premature end of file: missing width"},
      {"P1 # only a comment", "test.pbm: premature end of file: missing width"},
      {"P4 8", "test.pbm: premature end of file: missing height"},
      {"P1 -3 2\n", "test.pbm: malformed width: not a number"},
      {"P1 x 2\n", "test.pbm: malformed width: not a number"},
      {"P1 3x 2\n", "test.pbm: malformed width: not a number"},
      {"P1 3 +2\n", "test.pbm: malformed height: not a number"},
      {"P1 3 2.5\n", "test.pbm: malformed height: not a number"},
      {"P1 2147483648 1\n", "test.pbm: width too large (at most 2147483647)"},
      {"P1 1 99999999999\n", "test.pbm: height too large (at most 2147483647)"},
      {"P4 8 1#\n\x01", "test.pbm: malformed height: not followed by whitespace"},
      // A raw header must end in its one whitespace: without it, the height
      // itself may be cut short.
      {"P4\n2480 35", "test.pbm: premature end of file after the height"},
      {"P4 0 0", "test.pbm: premature end of file after the height"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.message, error_for(c.bytes)) << c.bytes;
}

TEST(PbmRead, ReportsEachRowFaultWithItsRow) {
  // Rows are counted from 1. Sixteen columns take 2 bytes, so 3 bytes fill row 1 and half of row
  // 2, where the fault is reported. The row with a zero byte gives its length, 9, as the string
  // would otherwise end before that byte. In the 300-column row the data also runs out, but the
  // bad character comes first and is what gets reported.
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"P4 16 3\n\x01\x02\x03", "test.pbm: premature end of file in row 2 of 3"},
      {"P4 8 2\n", "test.pbm: premature end of file in row 1 of 2"},
      {"P1 3 2\n101\n1", "test.pbm: premature end of file in row 2 of 2"},
      {"P1 3 2\n101\n1x1",
       "test.pbm: unexpected 'x' in row 2 of 2 (a plain PBM row holds only '0' and '1')"},
      {"P1 3 1\n1#1",
       "test.pbm: unexpected '#' in row 1 of 1 (a plain PBM row holds only '0' and '1')"},
      // The printable characters run from '!' to '~'; others are shown as bytes.
      {"P1 3 1\n1!1",
       "test.pbm: unexpected '!' in row 1 of 1 (a plain PBM row holds only '0' and '1')"},
      {"P1 3 1\n1~1",
       "test.pbm: unexpected '~' in row 1 of 1 (a plain PBM row holds only '0' and '1')"},
      {"P1 3 1\n1\x7f",
       "test.pbm: unexpected byte 0x7f in row 1 of 1 (a plain PBM row holds only '0' and '1')"},
      {std::string("P1 2 1\n1\0", 9),
       "test.pbm: unexpected byte 0x00 in row 1 of 1 (a plain PBM row holds only '0' and '1')"},
      // Past a vector's worth of good pixels, where the kernels stop.
      {"P1 300 1\n" + std::string(130, '1') + "2",
       "test.pbm: unexpected '2' in row 1 of 1 (a plain PBM row holds only '0' and '1')"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.message, error_for(c.bytes)) << c.bytes;
}

TEST(PbmRead, WidestRowFailsAtItsDataNotItsSize) {
  if (sizeof(void*) < 8) GTEST_SKIP() << "a row of 2147483647 pixels needs a 64-bit address space";
  // Four pixels of a huge row: the message has to be about the missing data in row 1, not about
  // the width. error_for() repeats this with each kernel set.
  EXPECT_EQ("test.pbm: premature end of file in row 1 of 2147483647",
            error_for("P1 2147483647 2147483647\n0101"));
}

TEST(PmOpenr, NamesTheFileAndTheReason) {
  // POSIX lets a directory be opened for reading and fails only when it is read, yet the error is
  // expected from pm_openr() itself.
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"/nonexistent/image.pbm", "/nonexistent/image.pbm: cannot open: No such file or directory"},
      {"/tmp", "/tmp: cannot open: Is a directory"},
  };
  for (const auto& c : cases) {
    try {
      pm_openr(c.name);
      ADD_FAILURE() << "opened " << c.name;
    } catch (const atkraster_error& error) {
      EXPECT_STREQ(c.message, error.what());
    }
  }
}

// Through a file: rows wider than the input buffer, and many narrow rows that
// straddle its refills, from both variants.
TEST(PmOpenr, ReadsRowsAcrossBufferRefills) {
  // A fixed seed gives the same pixels on each run.
  std::mt19937_64 random(3);
  // Raw rows take 75001 and 126 bytes. Neither width is a multiple of 8, so both kinds of row end
  // in a partly filled byte.
  for (const auto& [cols, rows] : {std::pair{600001, 2}, std::pair{1003, 700}}) {
    bitmap image{cols, rows, std::vector<unsigned char>(static_cast<std::size_t>(cols) * rows)};
    for (unsigned char& pixel : image.pixels)
      pixel = random() % 2;
    // What follows a plain image starts after the whitespace that ends it.
    for (const auto& pbm : {raw_pbm(image), plain_pbm(image) + " \t\n"}) {
      const std::string rest = "P1 1 1 1";
      const std::string path = temporary_file(pbm + rest);
      // A null pointer stands for reading as pixels with the plain kernels; otherwise rows are
      // read packed with the best set.
      for (const kernel_set* kernels :
           {static_cast<const kernel_set*>(nullptr), &best_kernel_set()}) {
        pbm_reader input{pm_openr(path.c_str()), kernels ? *kernels : kernel_sets()[0]};
        const read_image got = read_whole_image(input, kernels != nullptr);
        std::string unread;
        // Drains the input before pm_close(), while it can still be read.
        for (int c; (c = next_byte(input.bytes)) != EOF;)
          unread += static_cast<char>(c);
        EXPECT_EQ(rest, unread) << "what follows the image is left unread";
        pm_close(input);
        // Fatal, because the loop below uses the same index for both pixel sequences.
        ASSERT_EQ(static_cast<std::size_t>(cols) * rows, got.pixels.size());
        for (std::size_t i = 0; i < got.pixels.size(); ++i) {
          // Stops at the first wrong pixel; the wide image alone has 1200002 that could each
          // report a failure.
          ASSERT_EQ('0' + image.pixels[i], got.pixels[i])
              << cols << " x " << rows << (kernels ? " packed" : "") << ", pixel " << i;
        }
      }
      remove_file(path);
    }
  }
}

// "-" reads standard input, which closing leaves open, with what follows
// the image still to be read.
TEST(PmOpenr, DashIsStandardInputAndStaysOpen) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "WebAssembly has no standard input to replace";
#endif
  const std::string path = temporary_file("P1 2 1 10P4 1 1\n\x80");
  // Keeps the real standard input under another number while descriptor 0 is replaced by the file.
  const int saved = dup(0);
  ASSERT_GE(saved, 0);
  dup2(open_for_reading(path), 0);
  pbm_reader input{pm_openr("-"), kernel_sets()[0]};
  const std::string name = input.bytes.name;
  const read_image got = read_whole_image(input);
  pm_close(input);
  char rest[16] = {};
  // Reads from the descriptor directly and after pm_close(), so this works only if descriptor 0 is
  // still open and the bytes behind the image were not kept in the reader's buffer.
  const std::int64_t got_rest =
      read_some(STANDARD_INPUT, reinterpret_cast<unsigned char*>(rest), sizeof rest);
  // Standard input is put back before the checks, so tests that run later get the real one
  // whatever the result.
  dup2(saved, 0);
  close(saved);
  remove_file(path);
  EXPECT_EQ("standard input", name);
  EXPECT_EQ("10", got.pixels);
  // read_some() gives a negative count on failure; without the lower bound of 0 the cast would
  // turn it into an enormous length.
  EXPECT_EQ("P4 1 1\n\x80",
            std::string(rest, static_cast<std::size_t>(std::max<std::int64_t>(got_rest, 0))));
}

// An input closes its file when it goes, a fault or not, and only once: the
// input it was moved from must not close the file that next takes its
// number.
TEST(PmOpenr, TheInputClosesItsFileOnce) {
  const std::string path = temporary_file("P7 not a PBM image");
  unsigned char byte = 0;
#ifndef _WIN32  // Windows' C library ends the process on a read of a closed file
  int fd = -1;
  try {
    // Declared inside the try block, so the throw from read_header() destroys the reader before
    // the descriptor is probed below. Its number is copied out first, while the reader still
    // exists.
    pbm_reader reader{pm_openr(path.c_str()), kernel_sets()[0]};
    fd = reader.bytes.fd;
    reader.read_header();
    ADD_FAILURE() << "took a P7 image";
  } catch (const pbm_error&) {
  }
  EXPECT_EQ(-1, read_some(fd, &byte, 1)) << "a fault left the file open";
#endif
  // Held in an optional so that reset() can destroy the moved-from input at a chosen moment, after
  // another file has been opened.
  std::optional<byte_input> first(open_input(path.c_str()));
  { byte_input second = std::move(*first); }
  // second has closed the file by now, and POSIX hands out the lowest free number, so other gets
  // the one that first used to hold.
  byte_input other = open_input(path.c_str());
  first.reset();
  // Had reset() closed that number again, this read would fail. Getting 'P' also shows that other
  // is still at the start of its file.
  EXPECT_EQ(1, read_some(other.fd, &byte, 1)) << "the moved-from input closed another's file";
  EXPECT_EQ('P', byte);
  close_input(other);
  remove_file(path);
}

}  // namespace
