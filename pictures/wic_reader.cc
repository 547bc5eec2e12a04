// Pictures in on Windows, through the Windows Imaging Component, the
// system's own codecs: every kind Windows has a codec for (PNG, JPEG, GIF,
// BMP and TIFF always; WebP and AVIF where their extensions are installed),
// as RGBA rows that are the same as the libraries' on Linux for lossless
// pictures. The picture is read into memory first, as WIC wants a stream it
// can seek. Samples of 16 bits are taken as they are and made 8 by
// eight_bits; a GIF's first frame is drawn on its screen, and the frames or
// pages after the first are counted.
#define NOMINMAX
#include <initguid.h>  // defines the codecs' GUIDs here, in the one file that uses them
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "common/message_text.h"
#include "pictures/held_input.h"
#include "pictures/left_out.h"
#include "pictures/picture_memory.h"
#include "pictures/reader_makers.h"

namespace {

// A COM interface let go when it goes.
template <class Interface>
class com_pointer {
 public:
  com_pointer() = default;
  com_pointer(const com_pointer&) = delete;
  com_pointer& operator=(const com_pointer&) = delete;
  ~com_pointer() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Interface** out() { return &pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// A frame's layout of 16-bit samples, little-endian, that is read as it is:
// grey, RGB or RGBA (straight alpha).
struct wide_layout {
  const GUID* format;
  int channels;
};
const wide_layout WIDE_LAYOUTS[] = {
    {&GUID_WICPixelFormat16bppGray, 1},
    {&GUID_WICPixelFormat48bppRGB, 3},
    {&GUID_WICPixelFormat64bppRGBA, 4},
};

// The system's codecs, made once for the process.
IWICImagingFactory* imaging_factory() {
  static IWICImagingFactory* factory = [] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* made = nullptr;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(&made));
    return made;
  }();
  return factory;
}

// A number the metadata names, or `otherwise`.
unsigned metadata_number(IWICMetadataQueryReader* metadata, const wchar_t* name,
                         unsigned otherwise) {
  PROPVARIANT value;
  PropVariantInit(&value);
  unsigned number = otherwise;
  if (metadata != nullptr && SUCCEEDED(metadata->GetMetadataByName(name, &value)) &&
      value.vt == VT_UI2)
    number = value.uiVal;
  PropVariantClear(&value);
  return number;
}

class wic_reader final : public row_source {
 public:
  // Reads the picture into memory and finds the codec that takes it.
  wic_reader(byte_input input, const file_kind& kind);
  // Whether Windows has a codec for it.
  bool has_codec() const { return opened_ != WINCODEC_ERR_COMPONENTNOTFOUND; }

  const std::string& name() const override { return input_.name; }
  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;
  void finish() override { close_input(input_); }
  std::string note() const override;

 private:
  [[noreturn]] void fail(const char* what, HRESULT result) const;
  void place_gif_frame();

  byte_input input_;
  const file_kind& kind_;
  held_input held_;
  com_pointer<IWICStream> stream_;
  com_pointer<IWICBitmapDecoder> decoder_;
  HRESULT opened_ = E_FAIL;
  com_pointer<IWICBitmapFrameDecode> frame_;
  com_pointer<IWICFormatConverter> converter_;
  image_header header_{};
  UINT frame_width_ = 0, frame_height_ = 0, left_ = 0, top_ = 0;
  const wide_layout* wide_ = nullptr;  // the frame's, if its samples are of 16 bits
  std::int32_t next_row_ = -1;
  UINT frames_ = 1;
  row_buffer samples_;  // a row as the converter gives it
  row_buffer rgba_;
};

void wic_reader::fail(const char* what, HRESULT result) const {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(result));
  std::string kind = kind_.name;
  kind = kind.substr(kind.find(' ') + 1);  // "a PNG image" -> "PNG image"
  const std::string where = next_row_ < 0 ? "" : " in " + row_name(next_row_, header_.rows);
  throw picture_error(input_.name + ": bad " + kind + where + ": Windows could not " + what + " (" +
                      code + ")");
}

// A GIF's first frame stands at its place on the screen, which grows to
// hold it, as the frame's and the screen's descriptors say.
void wic_reader::place_gif_frame() {
  com_pointer<IWICMetadataQueryReader> screen, frame;
  decoder_->GetMetadataQueryReader(screen.out());
  frame_->GetMetadataQueryReader(frame.out());
  left_ = metadata_number(frame.get(), L"/imgdesc/Left", 0);
  top_ = metadata_number(frame.get(), L"/imgdesc/Top", 0);
  header_.cols = static_cast<std::int32_t>(
      std::max(metadata_number(screen.get(), L"/logscrdesc/Width", 0), left_ + frame_width_));
  header_.rows = static_cast<std::int32_t>(
      std::max(metadata_number(screen.get(), L"/logscrdesc/Height", 0), top_ + frame_height_));
}

wic_reader::wic_reader(byte_input input, const file_kind& kind)
    : input_(std::move(input)), kind_(kind) {
  held_ = hold_in_memory(input_);
  IWICImagingFactory* factory = imaging_factory();
  if (factory == nullptr) return;
  opened_ = factory->CreateStream(stream_.out());
  if (SUCCEEDED(opened_))
    opened_ = stream_->InitializeFromMemory(const_cast<BYTE*>(held_.bytes),
                                            static_cast<DWORD>(held_.size));
  if (SUCCEEDED(opened_))
    opened_ = factory->CreateDecoderFromStream(stream_.get(), nullptr,
                                               WICDecodeMetadataCacheOnDemand, decoder_.out());
}

image_header wic_reader::read_header() {
  IWICImagingFactory* factory = imaging_factory();
  if (FAILED(opened_)) fail("read its header", opened_);
  HRESULT result = S_OK;
  decoder_->GetFrameCount(&frames_);
  result = decoder_->GetFrame(0, frame_.out());
  if (SUCCEEDED(result)) result = frame_->GetSize(&frame_width_, &frame_height_);
  if (FAILED(result)) fail("read its first frame", result);
  if (frame_width_ == 0 || frame_height_ == 0 || frame_width_ > INT32_MAX ||
      frame_height_ > INT32_MAX)
    throw picture_error(input_.name + ": a picture of " + std::to_string(frame_width_) + " by " +
                        std::to_string(frame_height_) + " pixels");
  header_ = {static_cast<std::int32_t>(frame_width_), static_cast<std::int32_t>(frame_height_),
             row_format::rgba};
  if (kind_.format == file_format::gif) place_gif_frame();
  // Samples of 16 bits are taken from the frame as they are, where it holds
  // one of the common layouts; every other layout is made RGBA by Windows.
  WICPixelFormatGUID format{};
  frame_->GetPixelFormat(&format);
  for (const wide_layout& layout : WIDE_LAYOUTS) {
    if (IsEqualGUID(format, *layout.format)) wide_ = &layout;
  }
  if (wide_ == nullptr) {
    result = factory->CreateFormatConverter(converter_.out());
    if (SUCCEEDED(result))
      result =
          converter_->Initialize(frame_.get(), GUID_WICPixelFormat32bppRGBA,
                                 WICBitmapDitherTypeNone, nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (FAILED(result)) fail("convert its pixels", result);
  }
  samples_ = picture_memory(
      input_.name,
      times_or_max(static_cast<std::size_t>(frame_width_), wide_ ? 2 * wide_->channels : 4),
      "a row");
  rgba_ = picture_memory(input_.name, row_size(header_), "a row");
  next_row_ = 0;
  return header_;
}

const std::uint8_t* wic_reader::read_row(std::uint8_t*) {
  std::uint8_t* rgba = rgba_.get();
  const std::int32_t y = next_row_ - static_cast<std::int32_t>(top_);
  if (y < 0 || y >= static_cast<std::int32_t>(frame_height_) || left_ != 0 ||
      frame_width_ != static_cast<UINT>(header_.cols))
    std::fill_n(rgba, row_size(header_), 0);  // transparent
  if (y >= 0 && y < static_cast<std::int32_t>(frame_height_)) {
    const WICRect row{0, y, static_cast<INT>(frame_width_), 1};
    const UINT stride = frame_width_ * (wide_ ? 2 * wide_->channels : 4);
    const HRESULT result = wide_ ? frame_->CopyPixels(&row, stride, stride, samples_.get())
                                 : converter_->CopyPixels(&row, stride, stride, samples_.get());
    if (FAILED(result)) fail("decode its pixels", result);
    std::uint8_t* to = rgba + 4 * static_cast<std::size_t>(left_);
    if (wide_) {
      const auto* wide = reinterpret_cast<const std::uint16_t*>(samples_.get());
      for (std::size_t x = 0; x < frame_width_; ++x, wide += wide_->channels, to += 4) {
        for (int c = 0; c < 3; ++c)
          to[c] = eight_bits(wide[wide_->channels < 3 ? 0 : c]);
        to[3] = wide_->channels == 4 ? eight_bits(wide[3]) : 255;
      }
    } else {
      std::copy_n(samples_.get(), 4 * static_cast<std::size_t>(frame_width_), to);
    }
  }
  ++next_row_;
  return rgba;
}

std::string wic_reader::note() const {
  return left_out(input_.name, kind_.format == file_format::tiff ? "page" : "frame",
                  static_cast<long long>(frames_) - 1);
}

}  // namespace

// A kind Windows has no codec for has no reader: the program says so.
std::unique_ptr<row_source> make_wic_reader(byte_input input, const file_kind& kind) {
  auto reader = std::make_unique<wic_reader>(std::move(input), kind);
  if (!reader->has_codec()) return nullptr;
  return reader;
}
