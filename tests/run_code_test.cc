/*
 * Checks the text write_run gives for a byte and a count, first on worked values and long runs,
 * then against the table of short codes, which must agree with it.
 */
#include "format/run_code.h"

#include <gtest/gtest.h>

#include "format/datastream.h"
#include "kernels/generic/run_code_table.h"
#include "support/captured_output.h"

namespace {

std::string run_code_text(std::uint8_t byte, std::uint32_t count) {
  captured_output captured;
  write_run(captured.stream(), byte, count);
  return captured.text();
}

// White and black runs take a letter for 1 to 20 bytes, g to z or G to Z. Other bytes are two hex
// digits, after a character of code 0x1F + count for 2 to 16: '!' is 2 and '/' is 16. A count of
// 17 would need '0', a hex digit, so it becomes /aa and then aa.
TEST(WriteRun, WorkedValues) {
  const struct {
    std::uint8_t byte;
    std::uint32_t count;
    const char* code;
  } cases[] = {
      {0x00, 1, "g"},      {0x00, 20, "z"},      {0x00, 21, "zg"},     {0x00, 40, "zz"},
      {0x00, 41, "zzg"},   {0x00, 6, "l"},       {0xFF, 1, "G"},       {0xFF, 20, "Z"},
      {0xFF, 21, "ZG"},    {0xFF, 41, "ZZG"},    {0xAA, 1, "aa"},      {0xAA, 2, "!aa"},
      {0xAA, 3, "\"aa"},   {0xAA, 8, "'aa"},     {0xAA, 15, ".aa"},    {0xAA, 16, "/aa"},
      {0xAA, 17, "/aaaa"}, {0xAA, 18, "/aa!aa"}, {0xAA, 32, "/aa/aa"}, {0xAA, 33, "/aa/aaaa"},
      {0x0F, 1, "0f"},     {0x01, 1, "01"},      {0xF0, 1, "f0"},      {0xFE, 1, "fe"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.code, run_code_text(c.byte, c.count)) << "byte " << int(c.byte) << " x" << c.count;
}

TEST(WriteRun, SolidRunsNeverUseHexLetters) {
  // 'f' and 'F' would read as a hex digit or as nothing at all.
  for (std::uint32_t count = 1; count <= 100; ++count) {
    EXPECT_EQ(std::string::npos,
              run_code_text(0x00, count).find_first_not_of("ghijklmnopqrstuvwxyz"));
    EXPECT_EQ(std::string::npos,
              run_code_text(0xFF, count).find_first_not_of("GHIJKLMNOPQRSTUVWXYZ"));
  }
}

// 1000004 is 50000 runs of 20 and a rest of 4, the letter j. 80 is exactly four runs of 20, so no
// rest follows.
TEST(WriteRun, LongRunsSplitIntoFullChunksFirst) {
  EXPECT_EQ(std::string(50000, 'z') + "j", run_code_text(0x00, 1000004));
  EXPECT_EQ(std::string(3, 'Z') + "Z", run_code_text(0xFF, 80));
  std::string expected;
  for (int i = 0; i < 4096; ++i)
    expected += "/5a";
  EXPECT_EQ(expected + "$5a", run_code_text(0x5A, 4096 * 16 + 5));
}

// The block scanners' table of short runs says what write_run says, for
// every byte and count.
TEST(WriteRun, ShortRunTableHoldsItsCodes) {
  // An unsigned counter, as a std::uint8_t would wrap from 255 to 0 and the loop would not end.
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (std::uint32_t count = 1; count <= SHORT_RUN; ++count) {
      const run_code& code = short_run_code(static_cast<std::uint8_t>(byte), count);
      EXPECT_EQ(run_code_text(static_cast<std::uint8_t>(byte), count),
                std::string(code.text, code.length))
          << "byte " << byte << ", count " << count;
    }
  }
}

}  // namespace
