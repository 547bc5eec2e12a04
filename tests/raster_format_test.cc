/*
 * Compares the raster header and trailer writers' output, captured in memory, with exact expected
 * text.
 */
#include "raster/raster_writer.h"

#include <gtest/gtest.h>

#include "support/captured_output.h"

namespace {

// The size stands at the end of the second and third lines. The cases run from a width of 0 to
// 2147483647, the largest std::int32_t, which has to come out with no sign or wrap.
TEST(RasterHeader, HoldsTheImageSizeInBothLinesWhateverItIs) {
  const struct {
    std::int32_t cols, rows;
    const char* lines;
  } cases[] = {
      {10, 2, "\\begindata{raster,1}\n2 0 65536 65536 0 0 10 2\nbits 1 10 2\n"},
      {0, 5, "\\begindata{raster,1}\n2 0 65536 65536 0 0 0 5\nbits 1 0 5\n"},
      {2147483647, 2147483647,
       "\\begindata{raster,1}\n2 0 65536 65536 0 0 2147483647 2147483647\n"
       "bits 1 2147483647 2147483647\n"},
  };
  for (const auto& c : cases) {
    captured_output captured;
    write_raster_header(captured.stream(), c.cols, c.rows);
    EXPECT_EQ(c.lines, captured.text()) << c.cols << " x " << c.rows;
  }
}

TEST(RasterTrailer, HasASpaceAfterTheComma) {
  captured_output captured;
  write_raster_trailer(captured.stream());
  EXPECT_EQ("\\enddata{raster, 1}\n", captured.text());
}

}  // namespace
