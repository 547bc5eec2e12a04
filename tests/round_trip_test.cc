// Round trips: every image encodes to a datastream that the strict reader
// decodes back to exactly its pixels, packed with zero padding bits; through
// each kernel set and through the image layer from P4 and P1. Decoding gives
// back every image, and every datastream the encoder writes. The whole
// program's round trip is in program_test.cc.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/decode.h"
#include "conversion/encode.h"
#include "imagelib/pbm_writer.h"
#include "raster/raster_writer.h"
#include "support/bitmap.h"
#include "support/captured_output.h"
#include "support/datastream_reader.h"
#include "tests/test_images.h"

namespace {

std::string encode_with(const kernel_set& kernels, const bitmap& image) {
  captured_output captured;
  write_raster_header(captured.stream(), image.cols, image.rows);
  for (const std::vector<std::uint8_t>& row : packed_rows(image))
    encode_packed_row(captured.stream(), row.data(), image.cols, kernels);
  write_raster_trailer(captured.stream());
  return captured.text();
}

// Reads the PBM bytes through the image layer and encodes what it read, with
// the program's own loop.
std::string encode_through_layer(const std::string& pbm) {
  captured_output captured;
  encode_image(
      input_from_memory(reinterpret_cast<const unsigned char*>(pbm.data()), pbm.size(), "memory"),
      {}, best_kernel_set(), captured.stream());
  return captured.text();
}

// Empty when the image survives every route; otherwise what went wrong.
std::string round_trip_fault(std::uint64_t seed, int cols, int rows, shape kind,
                             bool through_layer) {
  const bitmap image = make_image(seed, cols, rows, kind);
  const auto expected = packed_rows(image);
  std::vector<std::pair<std::string, std::string>> routes;
  for (const kernel_set& kernels : kernel_sets())
    routes.emplace_back(std::string("encode_packed_row with ") + kernels.name,
                        encode_with(kernels, image));
  if (through_layer) {
    routes.emplace_back("image layer from P4", encode_through_layer(raw_pbm(image)));
    routes.emplace_back("image layer from P1", encode_through_layer(plain_pbm(image)));
  }
  for (const auto& [route, text] : routes) {
    try {
      const decoded_raster decoded = read_datastream(text);
      if (decoded.cols != cols || decoded.rows != rows) return route + ": wrong size";
      if (decoded.packed_rows != expected) return route + ": wrong pixels";
    } catch (const datastream_error& error) {
      return route + ": " + error.what();
    }
  }
  return "";
}

// Checks one image; on a fault, also finds the smallest size that fails with
// the same seed and shape, to start debugging from.
void check_round_trip(std::uint64_t seed, int cols, int rows, shape kind, bool through_layer) {
  const std::string fault = round_trip_fault(seed, cols, rows, kind, through_layer);
  if (fault.empty()) return;
  std::ostringstream smallest;
  for (int r = 0; r <= rows && smallest.str().empty(); ++r) {
    for (int c = 0; c <= cols; ++c) {
      if (!round_trip_fault(seed, c, r, kind, through_layer).empty()) {
        smallest << c << " x " << r;
        break;
      }
    }
  }
  ADD_FAILURE() << "seed " << seed << ", shape " << static_cast<int>(kind) << ", " << cols << " x "
                << rows << ": " << fault << " (smallest failing size: " << smallest.str() << ")";
}

TEST(RoundTrip, SmallImagesOfEveryWidth) {
  std::uint64_t seed = 1;
  for (int cols = 0; cols <= 200; ++cols) {
    for (int rows = 0; rows <= 3; ++rows) {
      for (int kind = 0; kind < SHAPES; ++kind) {
        for (int repeat = 0; repeat < 8; ++repeat)
          check_round_trip(seed++, cols, rows, static_cast<shape>(kind), repeat % 4 == 0);
      }
    }
  }
}

TEST(RoundTrip, WideImages) {
  std::uint64_t seed = 1'000'000;
  for (int cols = 201; cols <= 20000; cols += cols < 1200 ? 7 : 997) {
    for (int kind = 0; kind < SHAPES; ++kind) {
      for (int repeat = 0; repeat < 3; ++repeat)
        check_round_trip(seed++, cols, 1 + repeat % 3, static_cast<shape>(kind), repeat == 0);
    }
  }
}

std::string decode_to_pbm(const std::string& datastream) {
  raster_reader reader{input_from_memory(reinterpret_cast<const unsigned char*>(datastream.data()),
                                         datastream.size(), "memory"),
                       best_kernel_set()};
  captured_output captured;
  pbm_writer writer(captured.stream());
  decode_rasters(reader, writer);
  return captured.text();
}

TEST(RoundTrip, DecodingGivesBackEveryImageAndEveryDatastream) {
  std::uint64_t seed = 3'000'000;
  // Rows of up to 65504 bytes (524032 pixels) are decoded straight into the
  // output buffer, with their slack; wider ones through a row of their own.
  for (int cols :
       {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 127, 128, 129, 257, 4960, 20000, 524025, 524033}) {
    for (int rows : {0, 1, 4}) {
      for (int kind = 0; kind < SHAPES; ++kind) {
        const bitmap image = make_image(seed++, cols, rows, static_cast<shape>(kind));
        const std::string datastream = encode_with(best_kernel_set(), image);
        const std::string pbm = decode_to_pbm(datastream);
        ASSERT_EQ(raw_pbm(image), pbm) << "seed " << seed - 1 << ", " << cols << " x " << rows;
        ASSERT_EQ(datastream, encode_through_layer(pbm)) << "seed " << seed - 1;
      }
    }
  }
}

TEST(DatastreamReader, RejectsWhatIsNotADatastream) {
  const std::string head = "\\begindata{raster,1}\n2 0 65536 65536 0 0 10 1\nbits 1 10 1\n";
  const std::string tail = "\\enddata{raster, 1}\n";
  EXPECT_EQ(std::vector<std::uint8_t>({0xAA, 0xC0}),
            read_datastream(head + "aac0 |\n" + tail).packed_rows[0]);
  EXPECT_EQ(std::vector<std::uint8_t>({0xAA, 0xAA}),
            read_datastream(head + "!aa |\n" + tail).packed_rows[0]);
  const std::string bad[] = {
      "",
      head + "aac0 |\n",               // no end line
      head + "aac0 |\n" + tail + "x",  // text after it
      head + "aac0|\n" + tail,         // no space before the bar
      head + "aAc0 |\n" + tail,        // upper-case hex digit
      head + "aa |\n" + tail,          // row too short
      head + "aac0c0 |\n" + tail,      // row too long
      head + "i |\n" + tail,           // white run past the row's end
      head + "a |\n" + tail,           // byte code cut short
      head + "aac0 |\r\n" + tail,      // carriage return
      std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 10 1\nbits 1 10 2\n") + "aac0 |\n" +
          tail,
      std::string("\\begindata{raster,1}\n2 0 65536 65536 0 0 010 1\nbits 1 10 1\n") + "aac0 |\n" +
          tail,
      "\\begindata{raster,1}\n2 0 65536 65536 0 0 10 1\nbits 1 10 1\naac0 |\n\\enddata{raster,1}\n",
  };
  for (const std::string& text : bad) {
    EXPECT_THROW(read_datastream(text), datastream_error) << text;
  }
}

}  // namespace
