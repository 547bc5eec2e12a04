/*
 * Builds small black-and-white images from text, packs their rows to bits and writes them as PBM,
 * all with plain loops. Pixels lie row after row in one vector, so pixel (r, c) is at r * cols +
 * c. The raw PBM body and the packed rows come from the same packing, so they agree bit for bit.
 */
#include "support/bitmap.h"

bitmap bitmap_from_rows(const std::vector<std::string>& rows) {
  bitmap image;
  image.rows = static_cast<int>(rows.size());
  // The first row sets the width; a row of another length would shift the pixels after it.
  image.cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  for (const std::string& row : rows) {
    for (char c : row)
      image.pixels.push_back(c == '1' ? 1 : 0);
  }
  return image;
}

std::vector<std::uint8_t> pack_pixels_plainly(const unsigned char* pixels, int cols) {
  std::vector<std::uint8_t> packed((static_cast<std::size_t>(cols) + 7) / 8, 0);
  // Pixel 10 lands in byte 1 at bit 5, since 10 % 8 is 2 and 7 - 2 is 5.
  for (int c = 0; c < cols; ++c)
    packed[c / 8] = static_cast<std::uint8_t>(packed[c / 8] | (pixels[c] & 1) << (7 - c % 8));
  return packed;
}

std::vector<std::uint8_t> packed_row(const bitmap& image, int row) {
  return pack_pixels_plainly(image.pixels.data() + static_cast<std::size_t>(row) * image.cols,
                             image.cols);
}

packed_image packed_rows(const bitmap& image) {
  packed_image rows;
  // read_datastream gives no rows for zero columns either, so the two compare equal.
  if (image.cols == 0) return rows;
  for (int r = 0; r < image.rows; ++r)
    rows.push_back(packed_row(image, r));
  return rows;
}

std::string plain_pbm(const bitmap& image) {
  std::string pbm = "P1\n" + std::to_string(image.cols) + " " + std::to_string(image.rows) + "\n";
  for (int r = 0; r < image.rows; ++r) {
    for (int c = 0; c < image.cols; ++c)
      pbm += image.pixels[static_cast<std::size_t>(r) * image.cols + c] ? '1' : '0';
    pbm += '\n';
  }
  return pbm;
}

std::string raw_pbm_header(const bitmap& image) {
  return "P4\n" + std::to_string(image.cols) + " " + std::to_string(image.rows) + "\n";
}

std::string raw_pbm(const bitmap& image) {
  std::string pbm = raw_pbm_header(image);
  for (int r = 0; r < image.rows && image.cols > 0; ++r) {
    const std::vector<std::uint8_t> packed = packed_row(image, r);
    pbm.append(packed.begin(), packed.end());
  }
  return pbm;
}
