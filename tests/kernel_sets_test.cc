// Every kernel set this processor runs, against plain pixel-by-pixel code
// and against the portable set, over seeded random rows of many widths and
// shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "conversion/decode.h"
#include "format/datastream.h"
#include "format/run_code.h"
#include "imagelib/pbm_reader.h"
#include "imagelib/pbm_writer.h"
#include "kernels/generic/words.h"
#include "kernels/kernel_set.h"
#include "kernels/target.h"
#include "raster/raster_writer.h"
#include "support/bitmap.h"
#include "support/captured_output.h"

namespace {

// The row line, packing pixel by pixel and writing each maximal run.
std::string reference_line(const std::vector<unsigned char>& pixels) {
  captured_output captured;
  const std::vector<std::uint8_t> bytes =
      pack_pixels_plainly(pixels.data(), static_cast<int>(pixels.size()));
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] == bytes[start])
      ++end;
    write_run(captured.stream(), bytes[start], static_cast<std::uint32_t>(end - start));
    start = end;
  }
  if (!bytes.empty()) put_text(captured.stream(), " |\n");
  return captured.text();
}

// Rows made of runs of bytes, with lengths at and around the code limits and
// block sizes, of 0x00, 0xFF and other values; then cut to `cols` pixels.
std::vector<unsigned char> run_row(std::mt19937_64& random, int cols) {
  static const int LENGTHS[] = {1,  1,  1,  2,  3,  15, 16, 17, 19, 20,
                                21, 31, 32, 33, 40, 41, 63, 64, 65};
  std::vector<unsigned char> pixels;
  while (static_cast<int>(pixels.size()) < cols) {
    const int kind = static_cast<int>(random() % 4);
    const auto byte = static_cast<std::uint8_t>(kind == 0   ? 0x00
                                                : kind == 1 ? 0xFF
                                                            : random() % 256);
    const int length = LENGTHS[random() % (sizeof LENGTHS / sizeof LENGTHS[0])];
    for (int n = 0; n < 8 * length; ++n)
      pixels.push_back((byte >> (7 - n % 8)) & 1);
  }
  pixels.resize(static_cast<std::size_t>(cols));
  return pixels;
}

std::vector<unsigned char> random_row(std::mt19937_64& random, int cols, unsigned black_per_256) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(cols));
  for (unsigned char& pixel : pixels)
    pixel = (random() % 256) < black_per_256;
  return pixels;
}

// The row packed eight pixels a byte, with random padding bits, which the
// encoder must ignore.
std::vector<unsigned char> packed_with_padding(std::mt19937_64& random,
                                               const std::vector<unsigned char>& pixels) {
  std::vector<unsigned char> packed =
      pack_pixels_plainly(pixels.data(), static_cast<int>(pixels.size()));
  if (pixels.size() % 8 != 0)
    packed.back() =
        static_cast<unsigned char>(packed.back() | (random() & (0xFFu >> (pixels.size() % 8))));
  return packed;
}

// Widths from 1 to past a few blocks, and a few wide ones.
TEST(KernelSets, EncodePackedRowsAsRunByRunEncoding) {
  std::mt19937_64 random(20261215);
  std::vector<int> widths;
  for (int cols = 1; cols <= 1100; ++cols)
    widths.push_back(cols);
  for (int cols : {4095, 4096, 4097, 8191, 20000})
    widths.push_back(cols);
  for (int cols : widths) {
    for (int shape = 0; shape < 6; ++shape) {
      const std::vector<unsigned char> pixels =
          shape == 5 ? run_row(random, cols) : random_row(random, cols, (256u * shape) / 4);
      const std::string expected = reference_line(pixels);
      const std::vector<unsigned char> packed = packed_with_padding(random, pixels);
      for (const kernel_set& kernels : kernel_sets()) {
        captured_output captured;
        encode_packed_row(captured.stream(), packed.data(), cols, kernels);
        ASSERT_EQ(expected, captured.text())
            << kernels.name << ", " << cols << " columns, shape " << shape;
      }
    }
  }
}

TEST(KernelSets, PackAsBitByBitInPlaceAndApart) {
  std::mt19937_64 random(9);
  for (const kernel_set& kernels : kernel_sets()) {
    for (std::size_t bytes = 0; bytes <= 300; ++bytes) {
      const std::vector<unsigned char> pixels = bytes % 2 == 0
                                                    ? random_row(random, 8 * bytes, 128)
                                                    : run_row(random, static_cast<int>(8 * bytes));
      std::vector<unsigned char> expected(bytes + 1, 0xEE);  // one guard byte past them
      for (std::size_t k = 0; k < bytes; ++k) {
        expected[k] = 0;
        for (int bit = 0; bit < 8; ++bit)
          expected[k] = static_cast<unsigned char>(expected[k] | pixels[8 * k + bit] << (7 - bit));
      }
      std::vector<unsigned char> apart(bytes + 1, 0xEE);
      kernels.pack(pixels.data(), apart.data(), bytes);
      ASSERT_EQ(expected, apart) << kernels.name << ", " << bytes << " bytes apart";

      std::vector<unsigned char> in_place(8 * bytes + 1, 0xEE);
      std::copy(pixels.begin(), pixels.end(), in_place.begin());
      kernels.pack(in_place.data(), in_place.data(), bytes);
      in_place.resize(bytes);
      expected.resize(bytes);
      ASSERT_EQ(expected, in_place) << kernels.name << ", " << bytes << " bytes in place";
    }
  }
}

// A row of any width packs to its bytes, the padding bits 0, and no further.
TEST(KernelSets, PackPixelsOfEveryWidthStopsAtTheRowsEnd) {
  std::mt19937_64 random(10);
  for (const kernel_set& kernels : kernel_sets()) {
    for (int cols = 0; cols <= 80; ++cols) {
      const std::vector<unsigned char> pixels = random_row(random, cols, 128);
      std::vector<unsigned char> expected = pack_pixels_plainly(pixels.data(), cols);
      expected.push_back(0xEE);  // a guard byte past them
      std::vector<unsigned char> packed(expected.size(), 0xEE);
      pack_pixels(kernels, pixels.data(), packed.data(), cols);
      ASSERT_EQ(expected, packed) << kernels.name << ", " << cols << " columns";
    }
  }
}

// A plain row: digits with whitespace of every kind between some of them,
// now and then a long stretch of it, or, for a `line` length, wrapped into
// lines of that many digits, some of them ending in "\r\n". Spaced, each digit is followed by
// whitespace, mostly one space, as some writers put it.
std::string plain_characters(std::mt19937_64& random, const std::vector<unsigned char>& pixels,
                             std::size_t line = 0, bool spaced = false) {
  static const char SPACES[] = " \t\n\v\f\r";
  std::string chars;
  for (std::size_t k = 0; k < pixels.size(); ++k) {
    if (line == 0) {
      while (random() % (spaced ? 32 : 8) == 0)
        chars += SPACES[random() % 6];
      if (random() % 64 == 0) chars.append(20 + random() % 60, SPACES[random() % 6]);
    } else if (k % line == 0 && k > 0) {
      chars += random() % 4 == 0 ? "\r\n" : std::string(1, SPACES[random() % 6]);
    }
    chars += static_cast<char>('0' + pixels[k]);
    if (spaced) chars += random() % 4 == 0 ? SPACES[random() % 6] : ' ';
  }
  return chars;
}

// Lines as long as a vector, a character either side of it, and as writers
// wrap them; and whitespace anywhere.
const std::size_t PLAIN_LINES[] = {0, 15, 16, 17, 31, 32, 33, 63, 64, 65, 70};

TEST(KernelSets, ConvertPlainCharactersAndStopBeforeOthers) {
  std::mt19937_64 random(11);
  for (const kernel_set& kernels : kernel_sets()) {
    for (const std::size_t line : PLAIN_LINES) {
      for (int cols = 0; cols <= 600; ++cols) {
        const bool spaced = cols % 2 == 1;
        // Now and then the row goes on past the characters at hand, as where
        // the input's buffer ends inside it; else the next row follows.
        const bool cut = cols % 10 == 7;
        const std::vector<unsigned char> pixels = random_row(random, cols / 2, 128);
        std::string chars = plain_characters(random, pixels, line, spaced) + (cut ? "" : "0101 1");
        bool has_stray = cols % 3 == 0 && cols > 1;
        std::size_t stray = random() % chars.size();
        // Often where whitespace would be: at a line break, or between spaced
        // digits, where it is a vector's one character that is not a digit.
        if ((line != 0 || spaced) && cols % 4 < 2)
          stray = std::min(chars.find_first_not_of("01", stray), chars.size() - 1);
        if (has_stray)
          chars[stray] = "x2/!\x08\x0E\x1F"[random() % 7];  // next to digits and whitespace
        // Or digits set apart by commas all the way, the first of them the stray.
        if (spaced && cols % 12 == 5) {
          std::replace(chars.begin(), chars.end(), ' ', ',');
          stray = chars.find(',');
          has_stray = stray != std::string::npos;
        }
        const auto wanted = pixels.size() + (cut ? 100 : 0);
        std::vector<unsigned char> out(wanted + 64, 0xEE);

        // Exactly as long as the characters, so that the sanitizer build sees
        // a read past their end.
        const std::vector<unsigned char> exact(chars.begin(), chars.end());
        std::size_t filled = 0;
        const std::size_t taken =
            kernels.convert_plain(exact.data(), exact.size(), out.data(), filled, wanted);
        const std::string context = std::string(kernels.name) + ", " + std::to_string(wanted) +
                                    " columns, lines of " + std::to_string(line) +
                                    (spaced ? ", spaced" : "") + (cut ? ", cut" : "");
        ASSERT_LE(taken, chars.size()) << context;
        ASSERT_LE(filled, wanted) << context;
        if (has_stray) {
          ASSERT_LE(taken, stray) << context;
        }
        // The pixels made are those of the characters taken, and nothing past
        // the row's last pixel is touched.
        std::size_t pixel = 0;
        for (std::size_t i = 0; i < taken; ++i) {
          if (chars[i] == '0' || chars[i] == '1') {
            ASSERT_EQ(chars[i] - '0', out[pixel++]) << context;
          }
        }
        ASSERT_EQ(pixel, filled) << context;
        // Plain characters all the way are the kernels' to take, up to the
        // last vector's worth of pixels or of characters.
        if (!has_stray && !cut) {
          ASSERT_GE(filled + 64, wanted) << context;
        }
        if (!has_stray && cut) {
          ASSERT_GE(taken + 64, chars.size()) << context;
        }
        for (std::size_t i = wanted; i < out.size(); ++i)
          ASSERT_EQ(0xEE, out[i]) << context;
      }
    }
  }
}

// Row codes made of pieces, most of them plain codes; with `stops`, now
// and then whitespace, a row's end, an unknown code (some next to the
// letters of solid runs), a lone digit or a repeat prefix short of its two
// digits.
std::string random_codes(std::mt19937_64& random, std::size_t length, bool stops) {
  static const char* const PIECES[] = {"a3",  "0f",  "ff",  "e1", "7c", "g",  "z", "G",  "Z",
                                       "!12", "/a5", "(3c", "k",  "M",  "\t", " ", "\n", "|",
                                       "~",   "a",   "!5",  "/",  "F",  "[",  "{"};
  std::string codes;
  while (codes.size() < length) {
    const std::size_t pick = random() % 1000;
    codes += pick < 600   ? PIECES[pick % 5]
             : pick < 990 ? PIECES[5 + pick % (stops ? 10 : 9)]
                          : PIECES[stops ? 15 + pick % 10 : pick % 5];
  }
  return codes;
}

// The plain codes at the start of `codes` decoded one by one, while they fit
// `room` bytes: the bytes, and at each code boundary reached, how many of
// them came before it.
struct plain_decoding {
  std::vector<std::uint8_t> bytes;
  std::map<std::size_t, std::size_t> bytes_before;
};

plain_decoding decode_plain_codes(const std::string& codes, std::size_t room) {
  const auto digit = [](char c) {
    const char* at = std::strchr(hex_digits, c);
    return c == '\0' || at == nullptr ? -1 : static_cast<int>(at - hex_digits);
  };
  plain_decoding decoded;
  decoded.bytes_before[0] = 0;
  for (std::size_t at = 0; at < codes.size();) {
    const char c = codes[at];
    std::size_t count = 1, length = 1;
    std::uint8_t byte = 0xFF;
    if (c > WHITE_RUN_BASE && c <= WHITE_RUN_BASE + static_cast<int>(MAX_SOLID_RUN)) {
      count = static_cast<std::size_t>(c - WHITE_RUN_BASE);
      byte = 0x00;
    } else if (c > BLACK_RUN_BASE && c <= BLACK_RUN_BASE + static_cast<int>(MAX_SOLID_RUN)) {
      count = static_cast<std::size_t>(c - BLACK_RUN_BASE);
    } else {
      const bool repeat =
          c > REPEAT_BASE + 1 && c <= REPEAT_BASE + static_cast<int>(MAX_REPEATED_RUN);
      if (repeat) count = static_cast<std::size_t>(c - REPEAT_BASE);
      length = repeat ? 3 : 2;
      if (at + length > codes.size()) break;
      const int high = digit(codes[at + length - 2]), low = digit(codes[at + length - 1]);
      if (high < 0 || low < 0) break;
      byte = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (count > room - decoded.bytes.size()) break;
    decoded.bytes.insert(decoded.bytes.end(), count, byte);
    at += length;
    decoded.bytes_before[at] = decoded.bytes.size();
  }
  return decoded;
}

// Each set may stop at any code boundary, with the bytes a plain decoding
// of the codes gives up to there. In plain codes it stops no more than a
// window short of where they no longer fit, and of the last two windows'
// worth of characters, which it need not read.
void expect_decoded_as_written(const std::string& codes, bool plain, std::size_t size,
                               std::size_t start, const std::string& where) {
  constexpr std::ptrdiff_t WINDOW = 64;
  // Exactly as long as the codes, so that the sanitizer build sees a read
  // past their end.
  const std::vector<unsigned char> exact(codes.begin(), codes.end());
  const unsigned char* chars = exact.data();
  const plain_decoding expected = decode_plain_codes(codes, size - start);
  const auto fitting = static_cast<std::ptrdiff_t>(expected.bytes_before.rbegin()->first);
  const std::ptrdiff_t least =
      std::min(fitting, static_cast<std::ptrdiff_t>(codes.size()) - 2 * WINDOW) - WINDOW - 2;
  for (const kernel_set& kernels : kernel_sets()) {
    std::vector<std::uint8_t> packed(size + DECODE_SLACK, 0xEE);
    std::size_t filled = start;
    const unsigned char* stop =
        kernels.decode_codes(chars, chars + codes.size(), packed.data(), filled, size);
    const std::string in = std::string(kernels.name) + ", " + where;
    const auto boundary = expected.bytes_before.find(static_cast<std::size_t>(stop - chars));
    ASSERT_NE(expected.bytes_before.end(), boundary) << in << ": stops inside a code";
    ASSERT_EQ(start + boundary->second, filled) << in;
    ASSERT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.begin() + boundary->second,
                           packed.begin() + start))
        << in;
    if (plain) {
      ASSERT_GE(stop - chars, least) << in;
    }
  }
}

TEST(KernelSets, DecodeCodesAsTheyAreWritten) {
  std::mt19937_64 random(12);
  for (int trial = 0; trial < 3000; ++trial) {
    const bool plain = trial % 2 == 0;
    const std::string codes = random_codes(random, 64 + random() % 1400, !plain);
    const std::size_t size = 16 + random() % 400;
    const std::size_t start = random() % 8;
    expect_decoded_as_written(codes, plain, size, start, "trial " + std::to_string(trial));
    if (HasFatalFailure()) return;
  }
}

// A blank stretch, the same solid run code over and over, from every place
// in a window and with the row's room running out anywhere in it.
TEST(KernelSets, DecodeTheSameRunCodeOverAndOver) {
  std::string tail;
  for (int k = 0; k < 140; ++k)
    tail += "5a";
  for (const char code : {'z', 'G'}) {
    for (std::size_t lone = 0; lone < 80; lone += 2) {
      for (std::size_t repeats : {2, 5, 31, 40, 90}) {
        const std::string codes = tail.substr(0, lone) + std::string(repeats, code) + tail;
        for (std::size_t size : {lone / 2 + 7, lone / 2 + 100, lone / 2 + 2000}) {
          expect_decoded_as_written(codes, true, size, 1,
                                    std::string(1, code) + " " + std::to_string(repeats) +
                                        " times after " + std::to_string(lone) + " digits, " +
                                        std::to_string(size) + " bytes");
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// Lone digits from every place in a window up to about its end, an odd
// number of them or an even, and then whitespace or a code: a window's
// last digit pairs only with a digit.
TEST(KernelSets, DecodeDigitsUpToAWindowsEnd) {
  std::string digits, tail = " 5";
  for (int k = 0; k < 40; ++k)
    digits += "5a3c";
  for (int k = 0; k < 100; ++k)
    tail += "e1";
  for (std::size_t lead = 0; lead < 64; ++lead) {
    for (std::size_t count = 27; count <= 36; ++count) {
      for (const char after : {' ', 'g', '!'}) {
        const std::string codes =
            std::string(lead, 'G') + digits.substr(0, count) + std::string(1, after) + tail;
        expect_decoded_as_written(codes, false, 2000, 0,
                                  std::to_string(count) + " digits after " + std::to_string(lead) +
                                      " codes, then '" + std::string(1, after) + "'");
        if (HasFatalFailure()) return;
      }
    }
  }
}

// What the readers leave to the kernels, counted: readers that stopped
// calling them would give the same bytes, only slower.
struct kernel_use {
  std::size_t plain_characters = 0;
  std::size_t code_characters = 0;
};
kernel_use counted;

std::size_t counting_convert_plain(const unsigned char* chars, std::size_t count,
                                   unsigned char* pixels, std::size_t& filled, std::size_t wanted) {
  const std::size_t taken = best_kernel_set().convert_plain(chars, count, pixels, filled, wanted);
  counted.plain_characters += taken;
  return taken;
}

const unsigned char* counting_decode_codes(const unsigned char* chars, const unsigned char* end,
                                           std::uint8_t* packed, std::size_t& filled,
                                           std::size_t size) {
  const unsigned char* stop = best_kernel_set().decode_codes(chars, end, packed, filled, size);
  counted.code_characters += static_cast<std::size_t>(stop - chars);
  return stop;
}

TEST(KernelSets, ReadersLeaveLongRowsToTheKernels) {
  kernel_set counting = best_kernel_set();
  counting.convert_plain = counting_convert_plain;
  counting.decode_codes = counting_decode_codes;
  std::mt19937_64 random(13);
  std::vector<unsigned char> pixels(2000);
  for (unsigned char& pixel : pixels)
    pixel = random() % 2;

  counted = {};
  const std::string plain = "P1 2000 1\n" + plain_characters(random, pixels);
  pbm_reader input{input_from_memory(reinterpret_cast<const unsigned char*>(plain.data()),
                                     plain.size(), "plain.pbm"),
                   counting};
  input.read_header();
  input.read_row(nullptr);
  EXPECT_GE(counted.plain_characters + 128, plain.size() - 10);

  captured_output encoded;
  std::vector<unsigned char> packed = pack_pixels_plainly(pixels.data(), 2000);
  encode_packed_row(encoded.stream(), packed.data(), 2000, best_kernel_set());
  const std::string text = "\\begindata{raster,1}\n2 0 65536 65536 0 0 2000 1\nbits 1 2000 1\n" +
                           encoded.text() + "\\enddata{raster, 1}\n";
  raster_reader datastream{
      input_from_memory(reinterpret_cast<const unsigned char*>(text.data()), text.size(), "x"),
      counting};
  captured_output decoded;
  pbm_writer writer(decoded.stream());
  decode_rasters(datastream, writer);
  EXPECT_EQ(std::string("P4\n2000 1\n") + std::string(packed.begin(), packed.end()),
            decoded.text());
  EXPECT_GE(counted.code_characters + 2 * DECODE_LOOKAHEAD, encoded.text().size());
}

// Lone digits up to the row's end, with less room left than a window
// decodes at once: nothing past the row is counted.
TEST(KernelSets, DecodeCodesNeverFillPastTheRow) {
  std::string codes;
  for (int k = 0; k < 150; ++k)
    codes += "a5";
  const std::vector<unsigned char> chars(codes.begin(), codes.end());
  for (const kernel_set& kernels : kernel_sets()) {
    for (std::size_t size = 1; size <= 48; ++size) {
      for (std::size_t start = 0; start < size; start += 7) {
        std::vector<std::uint8_t> packed(size + DECODE_SLACK, 0xEE);
        std::size_t filled = start;
        const unsigned char* stop = kernels.decode_codes(chars.data(), chars.data() + chars.size(),
                                                         packed.data(), filled, size);
        const std::string where = std::string(kernels.name) + ", " + std::to_string(size) +
                                  " bytes from " + std::to_string(start);
        ASSERT_LE(filled, size) << where;
        ASSERT_EQ(2 * (filled - start), static_cast<std::size_t>(stop - chars.data())) << where;
        for (std::size_t k = start; k < filled; ++k)
          ASSERT_EQ(0xA5, packed[k]) << where;
      }
    }
  }
}

// The sets found runnable agree with what the compiler's own check of the
// processor says of each family's features, which the registry does not use.
TEST(KernelSets, RunnableAsTheCompilerSeesTheProcessor) {
  std::vector<std::string> names;
  for (const kernel_set& kernels : kernel_sets())
    names.push_back(kernels.name);
  const auto has = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  EXPECT_TRUE(has("portable"));
  EXPECT_STREQ(names.back().c_str(), best_kernel_set().name);
#define AND_COMPILER_SEES(glibc_name, name) &&__builtin_cpu_supports(name)
#if ATKRASTER_WITH_AVX2
  EXPECT_EQ(true ATKRASTER_AVX2_FEATURES(AND_COMPILER_SEES), has("avx2"));
#endif
#if ATKRASTER_WITH_AVX512
  EXPECT_EQ(true ATKRASTER_AVX512_FEATURES(AND_COMPILER_SEES), has("avx512"));
#endif
#undef AND_COMPILER_SEES
}

TEST(WordHelpers, HexPairsDecodeEveryByteInEveryPosition) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (int position = 0; position < 4; ++position) {
      char text[9] = "0f1e2d3c";
      text[2 * position] = hex_digits[byte >> 4];
      text[2 * position + 1] = hex_digits[byte & 15];
      const std::uint32_t bytes = hex_pairs_to_bytes(
          load_little_endian<std::uint64_t>(reinterpret_cast<unsigned char*>(text)));
      EXPECT_EQ(byte, (bytes >> (8 * position)) & 0xFF) << text;
    }
  }
}

TEST(WordHelpers, HexOfFourWritesEveryByteInEveryPosition) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (int position = 0; position < 4; ++position) {
      const std::uint32_t bytes =
          (0x3C2D1E0Fu & ~(0xFFu << (8 * position))) | byte << (8 * position);
      unsigned char text[9] = {};
      store_little_endian(text, hex_of_four(bytes));
      std::string expected;
      for (int k = 0; k < 4; ++k) {
        expected += hex_digits[(bytes >> (8 * k + 4)) & 15];
        expected += hex_digits[(bytes >> (8 * k)) & 15];
      }
      EXPECT_EQ(expected, reinterpret_cast<char*>(text)) << byte << " at " << position;
    }
  }
}

}  // namespace
