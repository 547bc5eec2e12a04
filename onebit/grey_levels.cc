#include "onebit/grey_levels.h"

#include "onebit/filter_rows.h"

namespace {

// Most pictures are opaque: where a stretch of them is, each channel is its
// own value over white, and the loop has no alpha to work in.
void grey_row(const std::uint8_t* rgba, std::uint8_t* grey, std::int32_t cols) {
  constexpr std::int32_t STRETCH = 16;
  std::int32_t x = 0;
  for (; x + STRETCH <= cols; x += STRETCH, rgba += 4 * STRETCH) {
    unsigned all_alpha = 0xFF;
    for (std::int32_t k = 0; k < STRETCH; ++k)
      all_alpha &= rgba[4 * k + 3];
    if (all_alpha == 0xFF) {
      for (std::int32_t k = 0; k < STRETCH; ++k)
        grey[x + k] =
            grey_of_sum(299u * rgba[4 * k] + 587u * rgba[4 * k + 1] + 114u * rgba[4 * k + 2]);
    } else {
      for (std::int32_t k = 0; k < STRETCH; ++k)
        grey[x + k] =
            grey_of_sum(luma_sum(rgba[4 * k], rgba[4 * k + 1], rgba[4 * k + 2], rgba[4 * k + 3]));
    }
  }
  for (; x < cols; ++x, rgba += 4)
    grey[x] = grey_of_sum(luma_sum(rgba[0], rgba[1], rgba[2], rgba[3]));
}

}  // namespace

image_header grey_levels::read_header() {
  image_header header = from_.read_header();
  converts_ = header.format == row_format::rgba;
  if (!converts_) return header;
  header.format = row_format::grey;
  cols_ = header.cols;
  if (header.cols > 0 && header.rows > 0) greys_ = filter_row(*this, row_size(header), cols_);
  return header;
}

const std::uint8_t* grey_levels::read_row(std::uint8_t* room) {
  if (!converts_) return from_.read_row(room);
  grey_row(from_.read_row(nullptr), greys_.get(), cols_);
  return greys_.get();
}
