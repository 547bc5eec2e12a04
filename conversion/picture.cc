/*
 * Makes 1-bit rows of an RGBA picture held in memory and writes them as a datastream or a PBM
 * image. Either writer gets the header first, then the rows as for_each_row hands them over; only
 * the datastream has a trailer.
 */
#include "conversion/picture.h"

#include "raster/raster_writer.h"

namespace {

// Calls `take(packed)` with each row of the picture, top row first.
template <class Take>
void for_each_row(const rgba_picture& from, const one_bit_settings& settings,
                  const kernel_set& kernels, Take take) {
  // A picture of no columns hands over no rows, whatever its height; the callers still write the
  // header.
  if (from.width <= 0) return;
  one_bit_rows rows(from.width, settings, kernels);
  const row_buffer packed = pbm_allocrow_packed(from.width);
  const std::size_t row_bytes = 4 * static_cast<std::size_t>(from.width);
  for (std::int32_t y = 0; y < from.height; ++y) {
    // At width 3 a row is 12 bytes, so row 2 starts at byte 24. The product is taken in size_t
    // because it can outgrow 32 bits.
    rows.convert_row(from.rgba + row_bytes * static_cast<std::size_t>(y), packed.get());
    // One buffer serves every row, so `take` must be done with it when it returns.
    take(packed.get());
  }
}

}  // namespace

void convert_picture(const rgba_picture& from, const one_bit_settings& settings, output_stream& out,
                     const kernel_set& kernels) {
  raster_writer writer{out, kernels};
  writer.write_header(from.width, from.height);
  for_each_row(from, settings, kernels,
               [&](const std::uint8_t* packed) { writer.write_row(packed); });
  writer.write_trailer();
}

void write_picture_pbm(const rgba_picture& from, const one_bit_settings& settings,
                       output_stream& out, const kernel_set& kernels) {
  pbm_writer writer{out};
  writer.write_header(from.width, from.height);
  for_each_row(from, settings, kernels,
               [&](const std::uint8_t* packed) { writer.write_row(packed); });
}
