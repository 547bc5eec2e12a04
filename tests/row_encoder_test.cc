/*
 * Checks how a row of pixels becomes a line of run codes. Most cases go from a string of 0s and 1s
 * through pixels_of to encode_row, and compare the captured line; the last test drives add_byte
 * directly to see when each run is written.
 */
#include "raster/raster_writer.h"

#include <gtest/gtest.h>

#include "support/captured_output.h"

namespace {

// encode_row takes one byte per pixel with the value 0 or 1, not the characters '0' and '1'; 1 is
// black.
std::string pixels_of(const std::string& bits) {
  std::string pixels;
  for (char c : bits)
    pixels += static_cast<char>(c == '1');
  return pixels;
}

std::string line_for(const std::string& bits) {
  captured_output captured;
  const std::string pixels = pixels_of(bits);
  encode_row(captured.stream(), reinterpret_cast<const unsigned char*>(pixels.data()),
             static_cast<std::int32_t>(pixels.size()));
  return captured.text();
}

std::string repeat(const std::string& bits, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += bits;
  return out;
}

// Pixels are packed from the high bit down and the last byte is filled up with zeros before runs
// are formed. Nine black pixels become ff 80, hence G80; twenty white ones become three zero
// bytes, hence the single code i.
TEST(EncodeRow, PacksAndGroupsRuns) {
  const struct {
    std::string bits;
    const char* line;
  } cases[] = {
      {"1", "80 |\n"},
      {"0", "g |\n"},
      {"00000000", "g |\n"},
      {repeat("0", 160), "z |\n"},
      {repeat("0", 168), "zg |\n"},
      {repeat("1", 12), "Gf0 |\n"},
      {repeat("1", 9), "G80 |\n"},
      {repeat("1", 16), "H |\n"},
      {repeat("10", 8), "!aa |\n"},
      {repeat("0", 20), "i |\n"},  // the partial last byte joins the run before it
      {"0000000000", "h |\n"},
      {"1010101011", "aac0 |\n"},
      {"00000001", "01 |\n"},
      {"11111110", "fe |\n"},
      // 41 bytes white, 41 black, 17 of 0x0F: the runs that just pass each limit.
      {repeat("0", 41 * 8) + repeat("1", 41 * 8) + repeat("00001111", 17), "zzgZZG/0f0f |\n"},
      {"10101010"
       "10101010"
       "00000000"
       "00000000"
       "00000000"
       "11111111"
       "00010010"
       "00010010"
       "00001111"
       "11110000"
       "00000001"
       "10000000",
       "!aaiG!120ff00180 |\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.line, line_for(c.bits)) << c.bits;
}

// A width of zero or less must not touch the row pointer, which is null here, and must not write
// the bar and newline either.
TEST(EncodeRow, ZeroColumnsWriteNothing) {
  captured_output captured;
  encode_row(captured.stream(), nullptr, 0);
  encode_row(captured.stream(), nullptr, -3);
  for (const kernel_set& kernels : kernel_sets())
    encode_packed_row(captured.stream(), nullptr, 0, kernels);
  EXPECT_EQ("", captured.text());
}

// Three equal rows show it: a run carried over from one row to the next would count past one byte
// and give a letter after g.
TEST(EncodeRow, RunStateStartsOverEachRow) {
  captured_output captured;
  const unsigned char white[8] = {};
  for (int i = 0; i < 3; ++i)
    encode_row(captured.stream(), white, 8);
  EXPECT_EQ("g |\ng |\ng |\n", captured.text());
}

// A run is written when it closes, and the end of a row writes the open run
// and the terminator and starts the next row afresh.
TEST(AddByte, WritesEachRunAsItClosesAndEndsTheRow) {
  // The caller holds the state between calls; the last argument marks the final byte of a row.
  captured_output captured;
  run_state state;
  add_byte(state, captured.stream(), 0x12, false);
  add_byte(state, captured.stream(), 0x12, false);
  EXPECT_EQ("", captured.text());
  add_byte(state, captured.stream(), 0x34, false);
  EXPECT_EQ("!12", captured.text());
  // This byte joins the open 0x34 run before the row ends, so the run is written as !34.
  add_byte(state, captured.stream(), 0x34, true);
  EXPECT_EQ("!12!34 |\n", captured.text());
  // Equal to the byte before it, but in a new row, so it counts from one again.
  add_byte(state, captured.stream(), 0x34, true);
  EXPECT_EQ("!12!34 |\n34 |\n", captured.text());
}

}  // namespace
