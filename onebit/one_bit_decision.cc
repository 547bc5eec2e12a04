#include "onebit/one_bit_decision.h"

#include <algorithm>
#include <cstring>

#include "onebit/filter_rows.h"

namespace {

// Error diffusion's rows of carried errors have two spare entries each side,
// so that no neighbour needs a bounds check.
constexpr std::int32_t MARGIN = 2;
constexpr std::size_t ERROR_ROWS = 3;  // this row and the two below

}  // namespace

one_bit_decision::one_bit_decision(row_source& from, const one_bit_settings& settings,
                                   const kernel_set& kernels)
    : row_filter(from), settings_(settings), kernels_(kernels) {
  settings_.threshold = std::clamp(settings_.threshold, LOWEST_THRESHOLD, HIGHEST_THRESHOLD);
}

image_header one_bit_decision::read_header() {
  image_header header = from_.read_header();
  decides_ = header.format == row_format::grey;
  if (!decides_) return header;
  header.format = row_format::packed;
  cols_ = header.cols;
  if (header.cols <= 0 || header.rows <= 0) return header;
  black_ = filter_row(*this, static_cast<std::size_t>(cols_), cols_);
  if (settings_.method != one_bit_method::threshold) {
    const std::size_t row = static_cast<std::size_t>(cols_) + 2 * MARGIN;
    errors_ = filter_row(*this, times_or_max(row, ERROR_ROWS * sizeof(std::int32_t)), cols_);
    std::memset(errors_.get(), 0, ERROR_ROWS * row * sizeof(std::int32_t));
  }
  return header;
}

const std::uint8_t* one_bit_decision::read_row(std::uint8_t* room) {
  if (!decides_) return from_.read_row(room);
  const std::uint8_t* grey = from_.read_row(nullptr);
  std::uint8_t* black = black_.get();
  if (settings_.method == one_bit_method::threshold) {
    const int threshold = settings_.threshold;
    for (std::int32_t x = 0; x < cols_; ++x)
      black[x] = grey[x] < threshold;
  } else {
    diffuse(grey, black);
  }
  pack_pixels(kernels_, black, black, cols_);
  return black;
}

// Left to right on every row: a pixel's value is 16 times its grey level
// plus the error carried to it, in sixteenths; it is black below 16 times the
// threshold, and what it misses by, e, goes on to its neighbours, each share
// rounded down. Floyd-Steinberg: 7e/16 to the right, 3e/16, 5e/16 and e/16
// below left, below and below right. Atkinson: e/8 to each of the two on the
// right, the three below and the one two below.
void one_bit_decision::diffuse(const std::uint8_t* grey, std::uint8_t* black) {
  auto* errors = reinterpret_cast<std::int32_t*>(errors_.get());
  const std::size_t row = static_cast<std::size_t>(cols_) + 2 * MARGIN;
  std::int32_t* here = errors + MARGIN;
  std::int32_t* below = here + row;
  std::int32_t* two_below = below + row;
  const std::int32_t threshold = 16 * settings_.threshold;
  const bool atkinson = settings_.method == one_bit_method::atkinson;
  for (std::int32_t x = 0; x < cols_; ++x) {
    const std::int32_t value = 16 * grey[x] + here[x];
    black[x] = value < threshold;
    const std::int32_t e = value - (black[x] ? 0 : 16 * 255);
    if (atkinson) {
      const std::int32_t share = e >> 3;
      here[x + 1] += share;
      here[x + 2] += share;
      below[x - 1] += share;
      below[x] += share;
      below[x + 1] += share;
      two_below[x] += share;
    } else {
      here[x + 1] += (7 * e) >> 4;
      below[x - 1] += (3 * e) >> 4;
      below[x] += (5 * e) >> 4;
      below[x + 1] += e >> 4;
    }
  }
  // The rows move up one; the new bottom row starts clear.
  std::memmove(errors, errors + row, 2 * row * sizeof(std::int32_t));
  std::fill(errors + 2 * row, errors + 3 * row, 0);
}
