// PNG pictures in, through libpng, a row at a time where the picture is not
// interlaced. Every kind of PNG becomes RGBA rows: a palette and tRNS give
// their colours and alpha, grey gives the same level to red, green and blue,
// fewer than 8 bits are spread to 8 (a 1-bit 1 is 255), and 16 bits are made
// 8 by eight_bits. Gamma and colour profiles are not applied, as the page's
// browser does not.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "common/message_text.h"
#include "format/png_format.h"
#include "pictures/picture_memory.h"
#include "pictures/reader_makers.h"

namespace {

// libpng's own limits, set rather than left to its defaults: the size the
// format allows, and ancillary chunks (text, profiles) of at most 8 MiB and
// 1000 in number, so that a compressed text cannot fill memory.
constexpr std::size_t MOST_CHUNK_MEMORY = 8 << 20;
constexpr png_uint_32 MOST_ANCILLARY_CHUNKS = 1000;

// Where libpng's faults are kept until the call that failed has returned.
struct png_fault {
  char text[256] = "";
  bool cut_short = false;  // the input ended, or could not be read
};

// libpng reports a fault by calling this, which must not return: it keeps
// the message and jumps back to png_call, past libpng's frames and none of
// ours that holds a C++ object.
void on_error(png_structp png, png_const_charp message) {
  auto* fault = static_cast<png_fault*>(png_get_error_ptr(png));
  if (fault->text[0] == '\0') std::snprintf(fault->text, sizeof fault->text, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep data, std::size_t length) {
  auto* input = static_cast<byte_input*>(png_get_io_ptr(png));
  if (take_bytes(*input, data, length) == length) return;
  auto* fault = static_cast<png_fault*>(png_get_error_ptr(png));
  fault->cut_short = true;
  png_error(png, "premature end of file");
}

// Runs one libpng call; false if libpng failed. Only this frame lies between
// the setjmp and libpng's longjmp, and it holds no C++ object.
template <class Call>
bool png_call(png_structp png, const Call& call) {
  if (setjmp(png_jmpbuf(png))) return false;
  call();
  return true;
}

class png_reader final : public row_source {
 public:
  explicit png_reader(byte_input input) : input_(std::move(input)) {}
  ~png_reader() override {
    if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, nullptr);
  }

  const std::string& name() const override { return input_.name; }
  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;
  void finish() override { close_input(input_); }

 private:
  [[noreturn]] void fail() const;
  void read_interlaced();

  byte_input input_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_fault fault_;
  std::int32_t cols_ = 0;
  std::int32_t rows_ = 0;
  std::int32_t next_row_ = -1;  // -1 while the header is read
  bool wide_ = false;           // 16 bits a sample
  int passes_ = 1;              // 7 for an interlaced picture
  std::size_t row_bytes_ = 0;   // of a row as libpng gives it
  row_buffer row_;              // a row as libpng gives it
  row_buffer rgba_;             // a wide row made 8 bits a sample
  row_buffer whole_;            // an interlaced picture, every row
};

void png_reader::fail() const {
  const std::string where = next_row_ < 0 ? " in the header" : " in " + row_name(next_row_, rows_);
  if (fault_.cut_short)
    throw picture_error(input_.name + ": " + short_read(input_, "premature end of file" + where));
  throw picture_error(input_.name + ": bad PNG image" + where + ": " + fault_.text);
}

image_header png_reader::read_header() {
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &fault_, on_error, on_warning);
  if (png_ == nullptr) throw picture_error(input_.name + ": out of memory for reading a PNG");
  int passes = 1;
  const bool read = png_call(png_, [&] {
    info_ = png_create_info_struct(png_);
    png_set_read_fn(png_, &input_, on_read);
    png_set_user_limits(png_, PNG_MOST_PIXELS_A_SIDE, PNG_MOST_PIXELS_A_SIDE);
    png_set_chunk_malloc_max(png_, MOST_CHUNK_MEMORY);
    png_set_chunk_cache_max(png_, MOST_ANCILLARY_CHUNKS);
    png_read_info(png_, info_);
    png_set_expand(png_);
    png_set_gray_to_rgb(png_);
    png_set_add_alpha(png_, 0xFFFF, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
  });
  if (!read) fail();
  cols_ = static_cast<std::int32_t>(png_get_image_width(png_, info_));
  rows_ = static_cast<std::int32_t>(png_get_image_height(png_, info_));
  wide_ = png_get_bit_depth(png_, info_) == 16;
  passes_ = passes;
  row_bytes_ = png_get_rowbytes(png_, info_);
  const image_header header{cols_, rows_, row_format::rgba};
  if (passes_ > 1) {
    whole_ = picture_memory(input_.name, times_or_max(row_bytes_, static_cast<std::size_t>(rows_)),
                            "an interlaced PNG, which is read whole,");
  } else {
    row_ = picture_memory(input_.name, row_bytes_, "a row");
  }
  if (wide_) rgba_ = picture_memory(input_.name, row_size(header), "a row");
  next_row_ = 0;
  return header;
}

// Each pass fills in its pixels of every row.
void png_reader::read_interlaced() {
  for (int pass = 0; pass < passes_; ++pass) {
    for (std::int32_t y = 0; y < rows_; ++y) {
      png_bytep row = whole_.get() + row_bytes_ * static_cast<std::size_t>(y);
      if (!png_call(png_, [&] { png_read_row(png_, row, nullptr); })) fail();
    }
  }
}

const std::uint8_t* png_reader::read_row(std::uint8_t*) {
  png_bytep row;
  if (passes_ > 1) {
    if (next_row_ == 0) read_interlaced();
    row = whole_.get() + row_bytes_ * static_cast<std::size_t>(next_row_);
  } else {
    row = row_.get();
    if (!png_call(png_, [&] { png_read_row(png_, row, nullptr); })) fail();
  }
  ++next_row_;
  if (!wide_) return row;
  const std::size_t samples = 4 * static_cast<std::size_t>(cols_);
  for (std::size_t i = 0; i < samples; ++i)
    rgba_[i] = eight_bits(static_cast<std::uint32_t>(row[2 * i]) << 8 | row[2 * i + 1]);
  return rgba_.get();
}

}  // namespace

std::unique_ptr<row_source> make_png_reader(byte_input input) {
  return std::make_unique<png_reader>(std::move(input));
}
