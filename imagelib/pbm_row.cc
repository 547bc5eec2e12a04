#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "imagelib/input_failure.h"
#include "imagelib/pbm.h"
#include "imagelib/pbm_whitespace.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;

// The eight pixels of a packed byte, leftmost first, each 0 or 1.
constexpr std::array<std::array<unsigned char, 8>, 256> make_unpacked() {
  std::array<std::array<unsigned char, 8>, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned bit = 0; bit < 8; ++bit)
      table[byte][bit] = (byte >> (7 - bit)) & 1;
  }
  return table;
}
constexpr auto UNPACKED = make_unpacked();

std::string describe_character(int c) {
  if (c >= 0x21 && c <= 0x7E) return std::string("'") + static_cast<char>(c) + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", c);
  return std::string("byte ") + hex;
}

[[noreturn]] void fail_bad_character(const pbm_input& input, int c) {
  fail(input, "unexpected " + describe_character(c) + " in " + row_position(input) +
                  " (a plain PBM row holds only '0' and '1')");
}

// Turns the characters in row[from..to) into pixels in place, from row[from]
// on, skipping whitespace; returns where the pixels end. Eight characters
// that are all '0' or '1' are converted at once.
std::size_t convert_plain_characters(const pbm_input& input, unsigned char* row, std::size_t from,
                                     std::size_t to) {
  std::size_t filled = from;
  std::size_t i = from;
  while (i < to) {
    if (to - i >= 8) {
      std::uint64_t chars;
      std::memcpy(&chars, row + i, 8);
      if ((chars & ~EVERY_BYTE) == '0' * EVERY_BYTE) {
        chars -= '0' * EVERY_BYTE;
        std::memcpy(row + filled, &chars, 8);
        filled += 8;
        i += 8;
        continue;
      }
    }
    const unsigned char c = row[i++];
    if (c == '0' || c == '1') {
      row[filled++] = static_cast<unsigned char>(c - '0');
    } else if (!is_pbm_space(c)) {
      fail_bad_character(input, c);
    }
  }
  return filled;
}

// Each read asks for exactly the pixels still missing, and every character
// gives at most one, so nothing past the row's last pixel is read.
void read_plain_row(pbm_input& input, unsigned char* row, int cols) {
  std::size_t filled = 0;
  const auto wanted = static_cast<std::size_t>(cols);
  while (filled < wanted) {
    const std::size_t got = std::fread(row + filled, 1, wanted - filled, input.file);
    if (got == 0) fail_short_read(input, "premature end of file in " + row_position(input));
    filled = convert_plain_characters(input, row, filled, filled + got);
  }
}

// Unpacks packed[0..count) into pixels 0..8*count, in place, last first.
void unpack_full_bytes(unsigned char* row, std::size_t count) {
  std::size_t k = count;
#ifdef __SSE2__
  // Sixteen bytes at a time: spread each byte over eight lanes, keep one bit
  // per lane, and turn any set bit into 1.
  const __m128i bit_of_lane =
      _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  const __m128i one = _mm_set1_epi8(1);
  for (; k >= 16 && k % 16 != 0; --k)
    std::memcpy(row + 8 * (k - 1), UNPACKED[row[k - 1]].data(), 8);
  for (; k >= 16; k -= 16) {
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k - 16));
    const __m128i pairs[2] = {_mm_unpacklo_epi8(packed, packed), _mm_unpackhi_epi8(packed, packed)};
    unsigned char* out = row + 8 * (k - 16);
    for (int half = 0; half < 2; ++half) {
      const __m128i quads[2] = {_mm_unpacklo_epi16(pairs[half], pairs[half]),
                                _mm_unpackhi_epi16(pairs[half], pairs[half])};
      for (int q = 0; q < 2; ++q) {
        const __m128i spread[2] = {_mm_unpacklo_epi32(quads[q], quads[q]),
                                   _mm_unpackhi_epi32(quads[q], quads[q])};
        for (int s = 0; s < 2; ++s) {
          const __m128i pixels = _mm_min_epu8(_mm_and_si128(spread[s], bit_of_lane), one);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 64 * half + 32 * q + 16 * s), pixels);
        }
      }
    }
  }
#endif
  for (; k > 0; --k)
    std::memcpy(row + 8 * (k - 1), UNPACKED[row[k - 1]].data(), 8);
}

// Reads the packed bytes into the front of the row, then unpacks them from the
// last byte backward: byte k lands on pixels 8k..8k+7, at or after k, so every
// byte is read before its pixels overwrite it.
void read_raw_row(pbm_input& input, unsigned char* row, int cols) {
  const auto wanted = static_cast<std::size_t>(cols);
  const std::size_t full_bytes = wanted / 8;
  const std::size_t packed_size = (wanted + 7) / 8;
  if (std::fread(row, 1, packed_size, input.file) != packed_size)
    fail_short_read(input, "premature end of file in " + row_position(input));

  if (full_bytes < packed_size) {  // the partial last byte: only its high bits are pixels
    const unsigned packed = row[full_bytes];
    for (std::size_t i = full_bytes * 8; i < wanted; ++i)
      row[i] = (packed >> (7 - i % 8)) & 1;
  }
  unpack_full_bytes(row, full_bytes);
}

}  // namespace

std::unique_ptr<unsigned char[]> pm_allocrow(int count, std::size_t size) {
  const std::size_t bytes = static_cast<std::size_t>(count < 0 ? 0 : count) * size;
  unsigned char* buffer = new (std::nothrow) unsigned char[bytes == 0 ? 1 : bytes];
  if (buffer == nullptr)
    throw pbm_error("out of memory for a row of " + std::to_string(count) + " pixels");
  return std::unique_ptr<unsigned char[]>(buffer);
}

void pbm_readpbmrow(pbm_input& input, unsigned char* row, int cols, int format) {
  if (format == PBM_RAW_FORMAT) {
    read_raw_row(input, row, cols);
  } else {
    read_plain_row(input, row, cols);
  }
  ++input.rows_read;
}
