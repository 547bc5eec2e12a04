/*
 * Reads a greyscale PNG held in memory back into rows of packed bytes. The chunks are walked first
 * and their CRCs checked, the IDAT bodies are joined and inflated as one zlib stream, and then
 * each row's filter is undone using the row before it. Anything that breaks a check on the way
 * throws std::runtime_error. A second step turns 1-bit rows into rows where a set bit means black.
 */
#include "tests/png_file.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

std::uint32_t word_at(const std::string& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("cut short");
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint32_t>(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
}

// Input that stops early makes inflate return Z_BUF_ERROR once it can get no further, so the loop
// ends on damaged data too.
std::string inflated(const std::string& compressed) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error("inflateInit");
  std::string out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    char buffer[16384];
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  // Input left over after the stream's end counts as a failure as well.
  const bool ended = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  if (!ended) throw std::runtime_error("the image data is not one whole zlib stream");
  return out;
}

// Picks whichever neighbour is nearest to a + b - c, ties going to a, then b. For 10, 20, 12 the
// estimate is 18, the distances 8, 2 and 6, so the result is 20.
int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

png_file read_png_file(const std::string& bytes) {
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) throw std::runtime_error("no signature");
  png_file png;
  std::string data;
  bool ended = false;
  // Only IEND ends the loop; without one, word_at throws at the end of the bytes.
  for (std::size_t at = 8; !ended;) {
    const std::uint32_t length = word_at(bytes, at);
    // The 12 is the length, type and CRC fields, four bytes each.
    if (at + 12 + length > bytes.size()) throw std::runtime_error("a chunk is cut short");
    const std::string type = bytes.substr(at + 4, 4);
    const std::string body = bytes.substr(at + 8, length);
    // The CRC covers the type and body but not the length.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4), 4 + length);
    if (crc != word_at(bytes, at + 8 + length)) throw std::runtime_error(type + "'s CRC is wrong");
    if (type == "IHDR") {
      png.width = word_at(body, 0);
      png.height = word_at(body, 4);
      png.bit_depth = static_cast<unsigned char>(body[8]);
      png.colour_type = static_cast<unsigned char>(body[9]);
      png.interlace = static_cast<unsigned char>(body[12]);
    } else if (type == "IDAT") {
      data += body;
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + length;
    if (ended && at != bytes.size()) throw std::runtime_error("bytes after IEND");
  }
  // A missing IHDR also ends here, as the width is then still 0.
  if (png.colour_type != 0 || png.interlace != 0 || png.width == 0 || png.height == 0)
    throw std::runtime_error("not a plain greyscale PNG");
  const std::string raw = inflated(data);
  // Ten 1-bit pixels take (10 + 7) / 8 = 2 bytes, plus one filter byte ahead of each row.
  const std::size_t stride = (static_cast<std::size_t>(png.width) * png.bit_depth + 7) / 8;
  if (raw.size() != (stride + 1) * png.height) throw std::runtime_error("wrong amount of data");
  // The first row is predicted from a row of zeros.
  std::vector<std::uint8_t> previous(stride, 0);
  for (std::uint32_t y = 0; y < png.height; ++y) {
    const int filter = static_cast<unsigned char>(raw[y * (stride + 1)]);
    std::vector<std::uint8_t> row(stride);
    for (std::size_t x = 0; x < stride; ++x) {
      const int value = static_cast<unsigned char>(raw[y * (stride + 1) + 1 + x]);
      const int left = x > 0 ? row[x - 1] : 0, up = previous[x],
                corner = x > 0 ? previous[x - 1] : 0;
      const int predictions[] = {0, left, up, (left + up) / 2, paeth(left, up, corner)};
      if (filter > 4) throw std::runtime_error("unknown filter");
      // The sum wraps modulo 256, as PNG filters require.
      row[x] = static_cast<std::uint8_t>(value + predictions[filter]);
    }
    png.rows.push_back(row);
    previous = row;
  }
  return png;
}

std::vector<std::vector<std::uint8_t>> black_rows_of(const png_file& png) {
  std::vector<std::vector<std::uint8_t>> rows;
  // Width 10 leaves 6 spare bits, so the mask keeps the last byte's top two. Inverting set the
  // padding too, hence masking afterwards.
  const unsigned spare = (8 - png.width % 8) % 8;
  for (std::vector<std::uint8_t> row : png.rows) {
    for (std::uint8_t& byte : row)
      byte = static_cast<std::uint8_t>(~byte);
    if (!row.empty()) row.back() = static_cast<std::uint8_t>(row.back() & (0xFF << spare));
    rows.push_back(row);
  }
  return rows;
}
