#include "pictures/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "format/packed_row.h"
#include "format/png_format.h"
#include "pictures/picture_error.h"

namespace {

// zlib's level 6, its default: on 1-bit rows, level 9 is a few per cent
// smaller and several times slower (docs/performance.md, "PNG out").
constexpr int COMPRESSION_LEVEL = 6;
// Compressed data goes out in chunks of at most this, as libpng's do.
constexpr std::size_t IDAT_SIZE = 64 * 1024;

void put_word(unsigned char* to, std::uint32_t value) {
  to[0] = static_cast<unsigned char>(value >> 24);
  to[1] = static_cast<unsigned char>(value >> 16);
  to[2] = static_cast<unsigned char>(value >> 8);
  to[3] = static_cast<unsigned char>(value);
}

// A chunk: its length, its type, the data and the CRC of type and data.
std::string chunk(const char (&type)[5], const unsigned char* data, std::size_t size) {
  std::string bytes(4 + 4 + size + 4, '\0');
  auto* at = reinterpret_cast<unsigned char*>(bytes.data());
  put_word(at, static_cast<std::uint32_t>(size));
  std::memcpy(at + 4, type, 4);
  if (size > 0) std::memcpy(at + 8, data, size);
  put_word(at + 8 + size,
           static_cast<std::uint32_t>(crc32(0, at + 4, static_cast<uInt>(4 + size))));
  return bytes;
}

// The signature and IHDR of an image `cols` by `rows`, 1-bit greyscale.
std::string png_start(std::int32_t cols, std::int32_t rows) {
  unsigned char ihdr[PNG_HEADER_SIZE] = {};
  put_word(ihdr, static_cast<std::uint32_t>(cols));
  put_word(ihdr + 4, static_cast<std::uint32_t>(rows));
  ihdr[8] = 1;  // bit depth
  ihdr[9] = PNG_GREY_COLOUR_TYPE;
  return std::string(reinterpret_cast<const char*>(PNG_SIGNATURE), sizeof PNG_SIGNATURE) +
         chunk("IHDR", ihdr, sizeof ihdr);
}

}  // namespace

// A row goes to zlib as its filter byte and its bytes inverted, 0 being
// black in a greyscale PNG; compressed data is gathered into an IDAT.
struct png_writer::compressor {
  z_stream stream{};
  std::vector<unsigned char> row;   // the filter byte, then the row
  std::vector<unsigned char> idat;  // IDAT_SIZE bytes
  bool started = false;

  ~compressor() {
    if (started) deflateEnd(&stream);
  }
};

png_writer::png_writer(output_stream& out, std::string name) : out_(out), name_(std::move(name)) {}

png_writer::~png_writer() = default;

bool png_can_hold(const image_header& header) {
  return header.cols > 0 && header.rows > 0;
}

void png_writer::begin(const image_header& header) {
  if (!png_can_hold(header))
    throw picture_error(name_ + ": a PNG cannot hold a picture of " + std::to_string(header.cols) +
                        " by " + std::to_string(header.rows) + " pixels");
  header_ = header;
  zlib_ = std::make_unique<compressor>();
  if (deflateInit(&zlib_->stream, COMPRESSION_LEVEL) != Z_OK)
    throw picture_error(name_ + ": out of memory for compressing");
  zlib_->started = true;
  zlib_->row.resize(1 + packed_size(header.cols));
  zlib_->row[0] = PNG_NO_FILTER;
  zlib_->idat.resize(IDAT_SIZE);
  zlib_->stream.next_out = zlib_->idat.data();
  zlib_->stream.avail_out = static_cast<uInt>(IDAT_SIZE);
  const std::string start = png_start(header.cols, header.rows);
  put_bytes(out_, reinterpret_cast<const unsigned char*>(start.data()), start.size());
}

void png_writer::write_row(const std::uint8_t* row) {
  const std::size_t bytes = packed_size(header_.cols);
  unsigned char* to = zlib_->row.data() + 1;
  for (std::size_t k = 0; k < bytes; ++k)
    to[k] = static_cast<unsigned char>(~row[k]);
  to[bytes - 1] &= last_byte_mask(header_.cols);
  zlib_->stream.next_in = zlib_->row.data();
  zlib_->stream.avail_in = static_cast<uInt>(zlib_->row.size());
  compress(Z_NO_FLUSH);
}

void png_writer::compress(int flush) {
  z_stream& stream = zlib_->stream;
  for (;;) {
    const int status = deflate(&stream, flush);
    if (status == Z_STREAM_ERROR) throw picture_error(name_ + ": compressing failed");
    if (stream.avail_out == 0) {
      put_idat();
      continue;
    }
    if (flush == Z_FINISH ? status == Z_STREAM_END : stream.avail_in == 0) return;
  }
}

void png_writer::put_idat() {
  const std::size_t size = IDAT_SIZE - zlib_->stream.avail_out;
  if (size > 0) {
    const std::string idat = chunk("IDAT", zlib_->idat.data(), size);
    put_bytes(out_, reinterpret_cast<const unsigned char*>(idat.data()), idat.size());
  }
  zlib_->stream.next_out = zlib_->idat.data();
  zlib_->stream.avail_out = static_cast<uInt>(IDAT_SIZE);
}

void png_writer::end() {
  compress(Z_FINISH);
  put_idat();
  const std::string iend = chunk("IEND", nullptr, 0);
  put_bytes(out_, reinterpret_cast<const unsigned char*>(iend.data()), iend.size());
  zlib_.reset();
}

std::string png_writer::end_cut(std::int32_t rows) {
  end();
  return rows < header_.rows ? png_start(header_.cols, rows) : "";
}
