#include "imagelib/pbm.h"

#include "imagelib/input_buffer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "tests/test_support.h"

namespace {

// An image layer input over bytes in memory.
class memory_input {
 public:
  explicit memory_input(const std::string& bytes)
      : bytes_(bytes),
        input(pbm_input_from_memory(reinterpret_cast<const unsigned char*>(bytes_.data()),
                                    bytes_.size(), "test.pbm")) {}

 private:
  std::string bytes_;

 public:
  pbm_input input;
};

struct read_image {
  int cols = 0, rows = 0, format = 0;
  std::string pixels;  // '0' and '1', row after row
};

// Rows are read as pixels, or packed when `packed` is set.
read_image read_whole_image(pbm_input& input, bool packed = false) {
  read_image image;
  pbm_readpbminit(input, &image.cols, &image.rows, &image.format);
  auto row = pm_allocrow(image.cols, 1);
  for (int r = 0; r < image.rows; ++r) {
    if (packed) {
      const unsigned char* bytes =
          pbm_readpbmrow_packed(input, row.get(), image.cols, image.format);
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

// The image or the error, as one text, read as pixels or packed.
std::string outcome_of(const std::string& bytes, bool packed) {
  memory_input memory(bytes);
  try {
    return read_whole_image(memory.input, packed).pixels;
  } catch (const pbm_error& error) {
    return std::string("error: ") + error.what();
  }
}

// Reads the bytes both ways, which must agree.
read_image read_bytes(const std::string& bytes) {
  EXPECT_EQ(outcome_of(bytes, false), outcome_of(bytes, true)) << "read packed: " << bytes;
  memory_input memory(bytes);
  return read_whole_image(memory.input);
}

std::string error_for(const std::string& bytes) {
  try {
    read_bytes(bytes);
  } catch (const pbm_error& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(PbmRead, BothVariantsGiveThePixels) {
  const bitmap image = bitmap_from_rows({"1010101011", "0000000000", "0111111110"});
  for (const std::string& pbm : {plain_pbm(image), raw_pbm(image)}) {
    const read_image got = read_bytes(pbm);
    EXPECT_EQ(10, got.cols);
    EXPECT_EQ(3, got.rows);
    EXPECT_EQ("101010101100000000000111111110", got.pixels);
  }
  EXPECT_EQ(PBM_PLAIN_FORMAT, read_bytes(plain_pbm(image)).format);
  EXPECT_EQ(PBM_RAW_FORMAT, read_bytes(raw_pbm(image)).format);
}

TEST(PbmRead, HeaderAllowsAnyWhitespaceAndComments) {
  const read_image got =
      read_bytes("P1# made by hand\n\t 3#width\n\r\n# height next\n 2 \n1 0 1\n010");
  EXPECT_EQ(3, got.cols);
  EXPECT_EQ(2, got.rows);
  EXPECT_EQ("101010", got.pixels);
}

TEST(PbmRead, PlainPixelsNeedNoSeparators) {
  EXPECT_EQ("1101", read_bytes("P1 2 2 1101").pixels);
  EXPECT_EQ("1101", read_bytes("P1 2 2\n 1\t1\r\n0\f\v1\n").pixels);
  EXPECT_EQ("00000000001", read_bytes("P1 011 01 00000000001").pixels);
}

TEST(PbmRead, RawPaddingBitsAreIgnored) {
  // Width 3: only the top three bits of each byte are pixels.
  EXPECT_EQ("101011", read_bytes(std::string("P4 3 2\n") + "\xBF" + "\x7F").pixels);
}

TEST(PbmRead, PlainRowsPackWithZeroPadding) {
  for (const int cols : {3, 8, 61, 200}) {
    std::string text = "P1 " + std::to_string(cols) + " 1\n";
    std::vector<unsigned char> expected((cols + 7) / 8, 0);
    for (int c = 0; c < cols; ++c) {
      const int pixel = (c * 7 + c / 3) % 2;
      text += static_cast<char>('0' + pixel) + std::string(c % 5 == 4 ? " " : "");
      expected[c / 8] = static_cast<unsigned char>(expected[c / 8] | pixel << (7 - c % 8));
    }
    memory_input memory(text);
    int width = 0, rows = 0, format = 0;
    pbm_readpbminit(memory.input, &width, &rows, &format);
    std::vector<unsigned char> row(static_cast<std::size_t>(cols), 0xEE);
    const unsigned char* packed = pbm_readpbmrow_packed(memory.input, row.data(), cols, format);
    EXPECT_EQ(expected, std::vector<unsigned char>(packed, packed + expected.size())) << cols;
  }
}

TEST(PbmRead, RawRowsUnpackWideRowsInPlace) {
  std::string data = "P4 77 1\n";
  std::string expected;
  for (int k = 0; k < 10; ++k) {
    const unsigned char byte = static_cast<unsigned char>(k * 37 + 11);
    data += static_cast<char>(byte);
    for (int bit = 7; bit >= 0 && expected.size() < 77; --bit)
      expected += '0' + ((byte >> bit) & 1);
  }
  EXPECT_EQ(expected, read_bytes(data).pixels);
}

TEST(PbmRead, RawHeaderEndsWithExactlyOneWhitespace) {
  // The second newline is already pixel data: 0x0A = 00001010.
  EXPECT_EQ("00001010", read_bytes("P4 8 1\n\n").pixels);
}

TEST(PbmRead, LargestSizeIsAccepted) {
  memory_input memory("P4 2147483647 0\n");
  int cols = 0, rows = 0, format = 0;
  pbm_readpbminit(memory.input, &cols, &rows, &format);
  EXPECT_EQ(2147483647, cols);
  EXPECT_EQ(0, rows);
}

TEST(PbmRead, StopsAtTheEndOfTheFirstImage) {
  for (const std::string& first : {std::string("P1 2 1 01"), std::string("P4 2 1\n\x40")}) {
    memory_input memory(first + "P1 1 1 1");
    read_whole_image(memory.input);
    EXPECT_EQ('P', next_byte(memory.input)) << first;
  }
}

TEST(PbmRead, EmptyImagesNeedNoData) {
  EXPECT_EQ("", read_bytes("P4 0 3\n").pixels);
  EXPECT_EQ("", read_bytes("P1 5 0").pixels);
  EXPECT_EQ("", read_bytes("P4 0 0").pixels);
}

TEST(PbmRead, ReportsEachHeaderFault) {
  const struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"", "test.pbm: empty input, not a PBM image"},
      {"P", "test.pbm: not a PBM image (too short for a magic number)"},
      {"P2 3 2 255\n", "test.pbm: not a PBM image: it is a PGM (grayscale) image"},
      {"P5 3 2 255\n", "test.pbm: not a PBM image: it is a PGM (grayscale) image"},
      {"P3 3 2 255\n", "test.pbm: not a PBM image: it is a PPM (colour) image"},
      {"P6 3 2 255\n", "test.pbm: not a PBM image: it is a PPM (colour) image"},
      {"P7\nWIDTH 3\n", "test.pbm: not a PBM image: it is a PAM image"},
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
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.message, error_for(c.bytes)) << c.bytes;
}

TEST(PbmRead, ReportsEachRowFaultWithItsRow) {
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
      {std::string("P1 2 1\n1\0", 9),
       "test.pbm: unexpected byte 0x00 in row 1 of 1 (a plain PBM row holds only '0' and '1')"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.message, error_for(c.bytes)) << c.bytes;
}

TEST(PbmRead, WidestRowFailsAtItsDataNotItsSize) {
  if (sizeof(void*) < 8) GTEST_SKIP() << "a row of 2147483647 pixels needs a 64-bit address space";
  EXPECT_EQ("test.pbm: premature end of file in row 1 of 2147483647",
            error_for("P1 2147483647 2147483647\n0101"));
}

TEST(PmOpenr, NamesTheFileAndTheReason) {
  try {
    pm_openr("/nonexistent/image.pbm");
    FAIL() << "opened a missing file";
  } catch (const pbm_error& error) {
    EXPECT_STREQ("/nonexistent/image.pbm: cannot open: No such file or directory", error.what());
  }
  try {
    pm_openr("/tmp");
    FAIL() << "opened a directory";
  } catch (const pbm_error& error) {
    EXPECT_STREQ("/tmp: cannot open: Is a directory", error.what());
  }
}

// Through a file: rows wider than the input buffer, and many narrow rows that
// straddle its refills, from both variants.
TEST(PmOpenr, ReadsRowsAcrossBufferRefills) {
  std::mt19937_64 random(3);
  for (const auto& [cols, rows] : {std::pair{600001, 2}, std::pair{1003, 700}}) {
    bitmap image{cols, rows, std::vector<unsigned char>(static_cast<std::size_t>(cols) * rows)};
    for (unsigned char& pixel : image.pixels)
      pixel = random() % 2;
    // plain_pbm ends each row with a line feed, raw_pbm with nothing.
    for (const auto& [pbm, rest] : {std::pair{raw_pbm(image), std::string("P1 1 1 1")},
                                    std::pair{plain_pbm(image), std::string("\nP1 1 1 1")}}) {
      const std::string path = temporary_file(pbm.substr(0, pbm.size() - (rest[0] == '\n')) + rest);
      for (const bool packed : {false, true}) {
        pbm_input input = pm_openr(path.c_str());
        const read_image got = read_whole_image(input, packed);
        std::string unread;
        for (int c; (c = next_byte(input)) != EOF;)
          unread += static_cast<char>(c);
        EXPECT_EQ(rest, unread) << "what follows the image is left unread";
        pm_close(input);
        ASSERT_EQ(static_cast<std::size_t>(cols) * rows, got.pixels.size());
        for (std::size_t i = 0; i < got.pixels.size(); ++i) {
          ASSERT_EQ('0' + image.pixels[i], got.pixels[i])
              << cols << " x " << rows << (packed ? " packed" : "") << ", pixel " << i;
        }
      }
      unlink(path.c_str());
    }
  }
}

TEST(PmOpenr, DashIsStandardInput) {
  pbm_input input = pm_openr("-");
  EXPECT_EQ(0, input.fd);
  EXPECT_EQ("standard input", input.name);
  pm_close(input);  // leaves standard input open
  EXPECT_NE(-1, fcntl(0, F_GETFD));
}

TEST(PbmInit, RemovesDoubleDashAndKeepsOperands) {
  char prog[] = "atkraster", dd[] = "--", dash[] = "-", opt[] = "-x", file[] = "a.pbm";
  {
    char* argv[] = {prog, dd, opt, nullptr};
    int argc = 3;
    pbm_init(&argc, argv);
    ASSERT_EQ(2, argc);
    EXPECT_STREQ("-x", argv[1]);
    EXPECT_EQ(nullptr, argv[2]);
  }
  {
    char* argv[] = {prog, dash, file, nullptr};
    int argc = 3;
    pbm_init(&argc, argv);
    ASSERT_EQ(3, argc);
    EXPECT_STREQ("-", argv[1]);
    EXPECT_STREQ("a.pbm", argv[2]);
  }
}

TEST(PbmInit, RejectsUnknownOptions) {
  char prog[] = "atkraster", opt[] = "--verbose";
  char* argv[] = {prog, opt, nullptr};
  int argc = 2;
  try {
    pbm_init(&argc, argv);
    FAIL() << "accepted --verbose";
  } catch (const pbm_error& error) {
    EXPECT_STREQ("unknown option '--verbose' (usage: atkraster [pbmfile])", error.what());
  }
}

}  // namespace
