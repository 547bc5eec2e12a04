// TIFF pictures in, through libtiff: the first page. A page of strips whose
// pixels are grey, black-and-white (a fax's, however compressed), palette
// colours or RGB, of 1 to 16 bits a sample, is read a row at a time, each
// sample scaled to 8 bits by (255 * v + m / 2) / m (m its largest value);
// white is 0 where the page says so, and a palette of 16-bit entries is made
// 8 by eight_bits. Any other page (tiles, separate planes, YCbCr, CMYK, a
// turned orientation) goes through libtiff's own RGBA conversion, a strip or
// a tile's height of rows at a time. Alpha that is premultiplied is made
// straight again. The pages after the first are counted.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/message_text.h"
#include "pictures/held_input.h"
#include "pictures/left_out.h"
#include "pictures/picture_memory.h"
#include "pictures/reader_makers.h"

namespace {

class tiff_reader;

int on_error(TIFF*, void* user_data, const char*, const char* format, va_list arguments);
int on_warning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

tmsize_t on_read(thandle_t handle, void* to, tmsize_t size);
tmsize_t on_write(thandle_t, void*, tmsize_t) {
  return -1;
}
toff_t on_seek(thandle_t handle, toff_t offset, int whence);
int on_close(thandle_t) {
  return 0;
}
toff_t on_size(thandle_t handle);
int on_map(thandle_t handle, void** base, toff_t* size);
void on_unmap(thandle_t, void*, toff_t) {}

// A straight channel from one premultiplied by its alpha.
std::uint8_t unpremultiplied(unsigned channel, unsigned alpha) {
  if (alpha == 0) return 0;
  return static_cast<std::uint8_t>(std::min(255u, (channel * 255 + alpha / 2) / alpha));
}

class tiff_reader final : public row_source {
 public:
  explicit tiff_reader(byte_input input) : input_(std::move(input)) {}
  ~tiff_reader() override;

  const std::string& name() const override { return input_.name; }
  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;
  void finish() override;
  std::string note() const override;

  held_input held_;
  std::uint64_t position_ = 0;
  char fault_[256] = "";
  // libtiff asked for bytes past the end: the file is cut short, whatever
  // libtiff makes of it (it goes on without a tag whose data is missing).
  bool cut_short_ = false;

 private:
  [[noreturn]] void fail(const char* what) const;
  bool reads_by_rows() const;
  void start_by_rows();
  void start_by_bands();
  void row_from_samples(const std::uint8_t* samples, std::uint8_t* rgba) const;
  void read_band();

  byte_input input_;
  TIFF* tiff_ = nullptr;
  image_header header_{};
  std::int32_t next_row_ = -1;  // -1 while the header is read
  std::uint16_t photometric_ = 0, bits_ = 0, samples_ = 1, alpha_ = 0;
  bool by_rows_ = false;
  std::vector<std::uint8_t> palette_;  // red, green and blue of each entry, 8 bits
  row_buffer samples_row_;             // a row as the file has it
  row_buffer rgba_;                    // the row made
  // libtiff's own conversion: its state and a band of rows.
  TIFFRGBAImage converter_{};
  bool converting_ = false;
  std::uint32_t band_rows_ = 0;
  std::int32_t band_start_ = 0;
  row_buffer band_;
  long more_pages_ = 0;
};

int on_error(TIFF*, void* user_data, const char*, const char* format, va_list arguments) {
  auto* reader = static_cast<tiff_reader*>(user_data);
  if (reader->fault_[0] == '\0')
    std::vsnprintf(reader->fault_, sizeof reader->fault_, format, arguments);
  return 1;
}

tmsize_t on_read(thandle_t handle, void* to, tmsize_t size) {
  auto* reader = static_cast<tiff_reader*>(handle);
  const std::size_t got =
      read_held(reader->held_, reader->position_, static_cast<std::uint8_t*>(to),
                static_cast<std::size_t>(std::max<tmsize_t>(size, 0)));
  reader->position_ += got;
  if (got < static_cast<std::size_t>(std::max<tmsize_t>(size, 0))) reader->cut_short_ = true;
  return static_cast<tmsize_t>(got);
}

toff_t on_seek(thandle_t handle, toff_t offset, int whence) {
  auto* reader = static_cast<tiff_reader*>(handle);
  if (whence == SEEK_SET) reader->position_ = offset;
  if (whence == SEEK_CUR) reader->position_ += offset;
  if (whence == SEEK_END) reader->position_ = reader->held_.size + offset;
  return reader->position_;
}

toff_t on_size(thandle_t handle) {
  return static_cast<tiff_reader*>(handle)->held_.size;
}

// Bytes in memory are given to libtiff as they are.
int on_map(thandle_t handle, void** base, toff_t* size) {
  const held_input& held = static_cast<tiff_reader*>(handle)->held_;
  if (held.bytes == nullptr) return 0;
  *base = const_cast<std::uint8_t*>(held.bytes);
  *size = held.size;
  return 1;
}

tiff_reader::~tiff_reader() {
  if (converting_) TIFFRGBAImageEnd(&converter_);
  if (tiff_ != nullptr) TIFFClose(tiff_);
}

void tiff_reader::fail(const char* what) const {
  const std::string where = next_row_ < 0 ? "" : " in " + row_name(next_row_, header_.rows);
  if (cut_short_)
    throw picture_error(
        input_.name + ": " +
        short_read(input_, "premature end of file" + (next_row_ < 0 ? " in the header" : where)));
  throw picture_error(input_.name + ": bad TIFF image" + where + ": " +
                      (fault_[0] != '\0' ? fault_ : what));
}

// The kinds of page read a row at a time.
bool tiff_reader::reads_by_rows() const {
  std::uint16_t planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT,
                format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &format);
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_COMPRESSION, &compression);
  if (TIFFIsTiled(tiff_) || (planar != PLANARCONFIG_CONTIG && samples_ > 1) ||
      orientation != ORIENTATION_TOPLEFT || format != SAMPLEFORMAT_UINT ||
      compression == COMPRESSION_OJPEG || compression == COMPRESSION_JPEG)
    return false;
  const int colours = photometric_ == PHOTOMETRIC_RGB ? 3 : 1;
  if (samples_ < colours || samples_ > colours + 8) return false;
  switch (photometric_) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      return bits_ == 1 || bits_ == 2 || bits_ == 4 || bits_ == 8 || bits_ == 16;
    case PHOTOMETRIC_PALETTE:
      return samples_ == 1 && (bits_ == 1 || bits_ == 2 || bits_ == 4 || bits_ == 8);
    case PHOTOMETRIC_RGB:
      return bits_ == 8 || bits_ == 16;
    default:
      return false;
  }
}

image_header tiff_reader::read_header() {
  held_ = hold_for_reading_anywhere(input_);
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) throw picture_error(input_.name + ": out of memory for reading a TIFF");
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(MOST_PICTURE_MEMORY));
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, this);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, this);
  tiff_ = TIFFClientOpenExt(input_.name.c_str(), "rm", this, on_read, on_write, on_seek, on_close,
                            on_size, on_map, on_unmap, options);
  TIFFOpenOptionsFree(options);
  // libtiff goes on past some faults it reports (a tag's data cut short):
  // any it reports is one.
  if (tiff_ == nullptr || fault_[0] != '\0' || cut_short_) fail("it cannot be opened");
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &height))
    fail("no width or height");
  if (width > INT32_MAX || height > INT32_MAX) fail("a side over 2147483647 pixels");
  header_ = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), row_format::rgba};
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits_);
  TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samples_);
  if (!TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric_))
    photometric_ = PHOTOMETRIC_MINISWHITE;
  std::uint16_t extras = 0;
  std::uint16_t* extra_kinds = nullptr;
  if (TIFFGetField(tiff_, TIFFTAG_EXTRASAMPLES, &extras, &extra_kinds) && extras > 0)
    alpha_ = extra_kinds[0];
  rgba_ = picture_memory(input_.name, row_size(header_), "a row");
  by_rows_ = reads_by_rows();
  if (by_rows_) {
    start_by_rows();
  } else {
    start_by_bands();
  }
  next_row_ = 0;
  return header_;
}

void tiff_reader::start_by_rows() {
  const tmsize_t size = TIFFScanlineSize(tiff_);
  if (size <= 0) fail("no rows");
  samples_row_ = picture_memory(input_.name, static_cast<std::size_t>(size), "a row");
  if (photometric_ != PHOTOMETRIC_PALETTE) return;
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(tiff_, TIFFTAG_COLORMAP, &red, &green, &blue))
    fail("a palette without colours");
  const std::size_t entries = std::size_t{1} << bits_;
  // Some writers put 8-bit values in the 16-bit entries: where no entry is
  // over 255, they are taken as they are, as libtiff takes them.
  bool eight_bit = true;
  for (std::size_t i = 0; i < entries; ++i)
    eight_bit = eight_bit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
  palette_.resize(3 * entries);
  for (std::size_t i = 0; i < entries; ++i) {
    const std::uint16_t* channels[] = {red, green, blue};
    for (int c = 0; c < 3; ++c)
      palette_[3 * i + c] =
          eight_bit ? static_cast<std::uint8_t>(channels[c][i]) : eight_bits(channels[c][i]);
  }
}

void tiff_reader::start_by_bands() {
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tiff_, message)) fail(message);
  if (!TIFFRGBAImageBegin(&converter_, tiff_, 0, message)) fail(message);
  converting_ = true;
  converter_.req_orientation = ORIENTATION_TOPLEFT;
  std::uint32_t rows = 0;
  if (TIFFIsTiled(tiff_)) {
    TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &rows);
  } else {
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &rows);
  }
  band_rows_ =
      std::clamp<std::uint32_t>(rows, 1, static_cast<std::uint32_t>(std::max(header_.rows, 1)));
  band_ = picture_memory(input_.name,
                         times_or_max(row_size(header_), static_cast<std::size_t>(band_rows_)),
                         "a strip of rows");
  band_start_ = -1;
}

// Sample i of a row of `bits_`-bit samples, the first in the high bits.
std::uint32_t sample_at(const std::uint8_t* row, std::size_t i, unsigned bits) {
  if (bits == 8) return row[i];
  if (bits == 16) return reinterpret_cast<const std::uint16_t*>(row)[i];  // libtiff's host order
  const std::size_t bit = i * bits;
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

void tiff_reader::row_from_samples(const std::uint8_t* row, std::uint8_t* rgba) const {
  const std::uint32_t largest = (1u << bits_) - 1;
  const auto scaled = [&](std::uint32_t v) {
    return static_cast<std::uint8_t>((255 * v + largest / 2) / largest);
  };
  const std::size_t colours = photometric_ == PHOTOMETRIC_RGB ? 3 : 1;
  const bool has_alpha =
      (alpha_ == EXTRASAMPLE_ASSOCALPHA || alpha_ == EXTRASAMPLE_UNASSALPHA) && samples_ > colours;
  for (std::size_t x = 0; x < static_cast<std::size_t>(header_.cols); ++x) {
    const std::size_t first = x * samples_;
    std::uint8_t* pixel = rgba + 4 * x;
    const std::uint32_t v = sample_at(row, first, bits_);
    switch (photometric_) {
      case PHOTOMETRIC_MINISWHITE:
        pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(255 - scaled(v));
        break;
      case PHOTOMETRIC_MINISBLACK:
        pixel[0] = pixel[1] = pixel[2] = scaled(v);
        break;
      case PHOTOMETRIC_PALETTE:
        std::copy_n(&palette_[3 * v], 3, pixel);
        break;
      default:
        for (std::size_t c = 0; c < 3; ++c)
          pixel[c] = scaled(sample_at(row, first + c, bits_));
    }
    pixel[3] = has_alpha ? scaled(sample_at(row, first + colours, bits_)) : 255;
    if (has_alpha && alpha_ == EXTRASAMPLE_ASSOCALPHA) {
      for (int c = 0; c < 3; ++c)
        pixel[c] = unpremultiplied(pixel[c], pixel[3]);
    }
  }
}

void tiff_reader::read_band() {
  band_start_ = next_row_;
  converter_.row_offset = next_row_;
  const std::uint32_t rows =
      std::min<std::uint32_t>(band_rows_, static_cast<std::uint32_t>(header_.rows - next_row_));
  if (!TIFFRGBAImageGet(&converter_, reinterpret_cast<std::uint32_t*>(band_.get()),
                        static_cast<std::uint32_t>(header_.cols), rows) ||
      fault_[0] != '\0' || cut_short_)
    fail("its pixels cannot be read");
}

const std::uint8_t* tiff_reader::read_row(std::uint8_t*) {
  std::uint8_t* rgba = rgba_.get();
  if (by_rows_) {
    if (TIFFReadScanline(tiff_, samples_row_.get(), static_cast<std::uint32_t>(next_row_), 0) < 0 ||
        fault_[0] != '\0' || cut_short_)
      fail("its pixels cannot be read");
    row_from_samples(samples_row_.get(), rgba);
  } else {
    if (band_start_ < 0 || next_row_ >= band_start_ + static_cast<std::int32_t>(band_rows_))
      read_band();
    // libtiff's pixels are words of red in the low byte, then green, blue
    // and alpha, which is premultiplied.
    const auto* words = reinterpret_cast<const std::uint32_t*>(band_.get()) +
                        static_cast<std::size_t>(next_row_ - band_start_) * header_.cols;
    for (std::size_t x = 0; x < static_cast<std::size_t>(header_.cols); ++x) {
      const std::uint32_t word = words[x];
      const unsigned alpha = TIFFGetA(word);
      std::uint8_t* pixel = rgba + 4 * x;
      pixel[0] = unpremultiplied(TIFFGetR(word), alpha);
      pixel[1] = unpremultiplied(TIFFGetG(word), alpha);
      pixel[2] = unpremultiplied(TIFFGetB(word), alpha);
      pixel[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  ++next_row_;
  return rgba;
}

void tiff_reader::finish() {
  more_pages_ = static_cast<long>(TIFFNumberOfDirectories(tiff_)) - 1;
  close_input(input_);
}

std::string tiff_reader::note() const {
  return left_out(input_.name, "page", more_pages_);
}

}  // namespace

std::unique_ptr<row_source> make_tiff_reader(byte_input input) {
  return std::make_unique<tiff_reader>(std::move(input));
}
