// WebP pictures in, through libwebp: the first frame of an animation, or the
// one picture, as RGBA rows with straight alpha. libwebp decodes a picture
// whole, so it is held in memory, at most 16383 by 16383 pixels as the
// format allows. The frames after the first are counted.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "common/message_text.h"
#include "pictures/held_input.h"
#include "pictures/left_out.h"
#include "pictures/picture_memory.h"
#include "pictures/reader_makers.h"

namespace {

class webp_reader final : public row_source {
 public:
  explicit webp_reader(byte_input input) : input_(std::move(input)) {}
  ~webp_reader() override {
    if (decoder_ != nullptr) WebPAnimDecoderDelete(decoder_);
  }

  const std::string& name() const override { return input_.name; }
  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;
  void finish() override { close_input(input_); }
  std::string note() const override;

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw picture_error(input_.name + ": bad WebP image: " + what);
  }

  byte_input input_;
  held_input held_;
  WebPAnimDecoder* decoder_ = nullptr;
  image_header header_{};
  std::uint8_t* canvas_ = nullptr;  // the first frame, the decoder's
  std::int32_t next_row_ = 0;
  std::uint32_t frames_ = 1;
};

image_header webp_reader::read_header() {
  held_ = hold_in_memory(input_);
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(held_.bytes, held_.size, &features);
  if (status == VP8_STATUS_NOT_ENOUGH_DATA)
    throw picture_error(input_.name + ": " + short_read(input_, "premature end of file"));
  if (status != VP8_STATUS_OK) fail("its header cannot be read");
  header_ = {features.width, features.height, row_format::rgba};
  // The decoder keeps the canvas and the frame before it.
  check_picture_memory(input_.name,
                       times_or_max(row_size(header_), 2 * static_cast<std::size_t>(header_.rows)),
                       "the whole picture, which is read whole,");
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData data{held_.bytes, held_.size};
  decoder_ = WebPAnimDecoderNew(&data, &options);
  if (decoder_ == nullptr) fail("it cannot be decoded");
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder_, &info)) frames_ = info.frame_count;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder_, &canvas_, &timestamp))
    throw picture_error(input_.name +
                        ": bad WebP image: its pixels cannot be decoded (is it cut short?)");
  return header_;
}

const std::uint8_t* webp_reader::read_row(std::uint8_t*) {
  return canvas_ + row_size(header_) * static_cast<std::size_t>(next_row_++);
}

std::string webp_reader::note() const {
  return left_out(input_.name, "frame", static_cast<long long>(frames_) - 1);
}

}  // namespace

std::unique_ptr<row_source> make_webp_reader(byte_input input) {
  return std::make_unique<webp_reader>(std::move(input));
}
