// BMP pictures in, through stb_image (which Debian ships): uncompressed or
// bit-field BMPs of 1 to 32 bits a pixel, as RGBA rows. stb_image decodes a
// picture whole, so it is held in memory; it would fill a picture cut short
// with black, so the file's length is checked against what its header says
// first. RLE-compressed BMPs are not read.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

#include <cstdlib>

#include "common/message_text.h"
#include "pictures/held_input.h"
#include "pictures/picture_memory.h"
#include "pictures/reader_makers.h"

namespace {

// The header fields the length check needs: a file header of 14 bytes, then
// an info header whose size says its kind (12 bytes for the oldest, with
// 16-bit sides; 40 or more with 32-bit ones).
constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr std::uint32_t CORE_HEADER_SIZE = 12;
constexpr std::uint32_t INFO_HEADER_SIZE = 40;
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;

std::uint32_t little_endian(const std::uint8_t* at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | at[i];
  return value;
}

struct bmp_facts {
  std::int64_t width = 0, height = 0;  // height negative for a top-down picture
  std::uint32_t bits = 0, compression = BI_RGB, offset = 0;
};

class bmp_reader final : public row_source {
 public:
  explicit bmp_reader(byte_input input) : input_(std::move(input)) {}
  ~bmp_reader() override {
    if (pixels_ != nullptr) stbi_image_free(pixels_);
  }

  const std::string& name() const override { return input_.name; }
  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t*) override {
    return pixels_ + row_size(header_) * static_cast<std::size_t>(next_row_++);
  }
  void finish() override { close_input(input_); }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw picture_error(input_.name + ": bad BMP image: " + what);
  }
  bmp_facts read_facts() const;

  byte_input input_;
  held_input held_;
  image_header header_{};
  stbi_uc* pixels_ = nullptr;
  std::int32_t next_row_ = 0;
};

bmp_facts bmp_reader::read_facts() const {
  const std::uint8_t* bytes = held_.bytes;
  if (held_.size < FILE_HEADER_SIZE + 4) fail("its header is cut short");
  const std::uint32_t info_size = little_endian(bytes + FILE_HEADER_SIZE, 4);
  if (info_size != CORE_HEADER_SIZE && info_size < INFO_HEADER_SIZE)
    fail("its header is of an unknown kind (" + std::to_string(info_size) + " bytes)");
  if (held_.size < FILE_HEADER_SIZE + std::min(info_size, INFO_HEADER_SIZE))
    fail("its header is cut short");
  bmp_facts facts;
  facts.offset = little_endian(bytes + 10, 4);
  const std::uint8_t* info = bytes + FILE_HEADER_SIZE;
  if (info_size == CORE_HEADER_SIZE) {
    facts.width = little_endian(info + 4, 2);
    facts.height = little_endian(info + 6, 2);
    facts.bits = little_endian(info + 10, 2);
  } else {
    facts.width = static_cast<std::int32_t>(little_endian(info + 4, 4));
    facts.height = static_cast<std::int32_t>(little_endian(info + 8, 4));
    facts.bits = little_endian(info + 14, 2);
    facts.compression = little_endian(info + 16, 4);
  }
  return facts;
}

image_header bmp_reader::read_header() {
  held_ = hold_in_memory(input_);
  const bmp_facts facts = read_facts();
  if (facts.compression != BI_RGB && facts.compression != BI_BITFIELDS)
    throw picture_error(input_.name + ": a compressed BMP (compression " +
                        std::to_string(facts.compression) + "), which this build cannot read");
  if (facts.width <= 0 || facts.width > INT32_MAX || facts.height == 0 ||
      std::llabs(facts.height) > INT32_MAX)
    fail("it is " + std::to_string(facts.width) + " by " + std::to_string(facts.height) +
         " pixels");
  header_ = {static_cast<std::int32_t>(facts.width),
             static_cast<std::int32_t>(std::llabs(facts.height)), row_format::rgba};
  const std::uint64_t stride = (static_cast<std::uint64_t>(facts.width) * facts.bits + 31) / 32 * 4;
  if (facts.offset + stride * static_cast<std::uint64_t>(header_.rows) > held_.size)
    throw picture_error(input_.name + ": " + short_read(input_, "premature end of file") +
                        ": its pixels need " +
                        std::to_string(facts.offset + stride * header_.rows) + " bytes, it has " +
                        std::to_string(held_.size));
  check_picture_memory(input_.name,
                       times_or_max(row_size(header_), static_cast<std::size_t>(header_.rows)),
                       "the whole picture, which is read whole,");
  int width = 0, height = 0, channels = 0;
  pixels_ = stbi_load_from_memory(held_.bytes,
                                  static_cast<int>(std::min<std::size_t>(held_.size, INT32_MAX)),
                                  &width, &height, &channels, 4);
  if (pixels_ == nullptr) fail(stbi_failure_reason());
  if (width != header_.cols || height != header_.rows) fail("its size is not what its header says");
  return header_;
}

}  // namespace

std::unique_ptr<row_source> make_bmp_reader(byte_input input) {
  return std::make_unique<bmp_reader>(std::move(input));
}
