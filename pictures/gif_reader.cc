// GIF pictures in, through giflib: the first frame, drawn where it stands on
// the picture's screen (grown to hold the frame where it is smaller), as the
// page's browser draws it. Pixels of the transparent colour and those the
// frame does not cover are transparent; a colour index past the colour
// table is too. Rows stream where the frame is not interlaced. The frames
// after the first are counted, not decoded.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "common/message_text.h"
#include "pictures/left_out.h"
#include "pictures/picture_memory.h"
#include "pictures/reader_makers.h"

namespace {

constexpr int NO_TRANSPARENT_COLOUR = -1;

int on_read(GifFileType* gif, GifByteType* to, int count) {
  auto* input = static_cast<byte_input*>(gif->UserData);
  return static_cast<int>(take_bytes(*input, to, static_cast<std::size_t>(std::max(count, 0))));
}

class gif_reader final : public row_source {
 public:
  explicit gif_reader(byte_input input) : input_(std::move(input)) {}
  ~gif_reader() override {
    if (gif_ != nullptr) DGifCloseFile(gif_, nullptr);
  }

  const std::string& name() const override { return input_.name; }
  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;
  void finish() override;
  std::string note() const override;

 private:
  [[noreturn]] void fail(int error) const;
  void read_frame_header();
  void read_frame_row(GifPixelType* to);
  void read_interlaced_frame();

  byte_input input_;
  GifFileType* gif_ = nullptr;
  int transparent_ = NO_TRANSPARENT_COLOUR;
  image_header header_{};
  GifImageDesc frame_{};
  const ColorMapObject* colours_ = nullptr;
  std::int32_t next_row_ = -1;  // of the screen; -1 while the header is read
  bool frame_read_ = false;     // an interlaced frame, read whole
  long more_frames_ = 0;
  row_buffer indexes_;  // a row of the frame, or every row of an interlaced one
  row_buffer rgba_;
};

void gif_reader::fail(int error) const {
  const std::string where =
      next_row_ < 0 ? " in the header" : " in " + row_name(next_row_, header_.rows);
  if (error == D_GIF_ERR_READ_FAILED)
    throw picture_error(input_.name + ": " + short_read(input_, "premature end of file" + where));
  const char* text = GifErrorString(error);
  throw picture_error(input_.name + ": bad GIF image" + where + ": " +
                      (text != nullptr ? text : "unknown fault"));
}

// Up to the first frame's descriptor, taking the transparent colour from
// the graphic control extension before it.
void gif_reader::read_frame_header() {
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif_, &record) == GIF_ERROR) fail(gif_->Error);
    if (record == TERMINATE_RECORD_TYPE)
      throw picture_error(input_.name + ": bad GIF image: it holds no frame");
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) fail(gif_->Error);
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock control;
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparent_ = control.TransparentColor;
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) fail(gif_->Error);
    }
  }
  if (DGifGetImageDesc(gif_) == GIF_ERROR) fail(gif_->Error);
  frame_ = gif_->Image;
}

image_header gif_reader::read_header() {
  int error = 0;
  gif_ = DGifOpen(&input_, on_read, &error);
  if (gif_ == nullptr) fail(error);
  read_frame_header();
  if (frame_.Width <= 0 || frame_.Height <= 0 || frame_.Left < 0 || frame_.Top < 0)
    throw picture_error(input_.name + ": bad GIF image: its first frame is " +
                        std::to_string(frame_.Width) + " by " + std::to_string(frame_.Height) +
                        " pixels");
  colours_ = frame_.ColorMap != nullptr ? frame_.ColorMap : gif_->SColorMap;
  if (colours_ == nullptr)
    throw picture_error(input_.name + ": bad GIF image: its first frame has no colour table");
  header_ = {std::max(gif_->SWidth, frame_.Left + frame_.Width),
             std::max(gif_->SHeight, frame_.Top + frame_.Height), row_format::rgba};
  const std::size_t frame_rows = frame_.Interlace ? static_cast<std::size_t>(frame_.Height) : 1;
  indexes_ =
      picture_memory(input_.name, times_or_max(static_cast<std::size_t>(frame_.Width), frame_rows),
                     frame_.Interlace ? "an interlaced frame, which is read whole," : "a row");
  rgba_ = picture_memory(input_.name, row_size(header_), "a row");
  next_row_ = 0;
  return header_;
}

void gif_reader::read_frame_row(GifPixelType* to) {
  if (DGifGetLine(gif_, to, frame_.Width) == GIF_ERROR) fail(gif_->Error);
}

// An interlaced frame's rows come every eighth from 0, every eighth from 4,
// every fourth from 2, then every second from 1.
void gif_reader::read_interlaced_frame() {
  constexpr int STARTS[] = {0, 4, 2, 1};
  constexpr int STEPS[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (std::int32_t y = STARTS[pass]; y < frame_.Height; y += STEPS[pass])
      read_frame_row(indexes_.get() + static_cast<std::size_t>(y) * frame_.Width);
  }
}

const std::uint8_t* gif_reader::read_row(std::uint8_t*) {
  std::uint8_t* rgba = rgba_.get();
  std::memset(rgba, 0, row_size(header_));  // transparent
  const std::int32_t y = next_row_++ - frame_.Top;
  if (y < 0 || y >= frame_.Height) return rgba;
  const GifPixelType* indexes = indexes_.get();
  if (frame_.Interlace) {
    if (!frame_read_) read_interlaced_frame();
    frame_read_ = true;
    indexes += static_cast<std::size_t>(y) * frame_.Width;
  } else {
    read_frame_row(indexes_.get());
  }
  for (std::int32_t x = 0; x < frame_.Width; ++x) {
    const int index = indexes[x];
    if (index == transparent_ || index >= colours_->ColorCount) continue;
    std::uint8_t* pixel = rgba + 4 * static_cast<std::size_t>(frame_.Left + x);
    pixel[0] = colours_->Colors[index].Red;
    pixel[1] = colours_->Colors[index].Green;
    pixel[2] = colours_->Colors[index].Blue;
    pixel[3] = 255;
  }
  return rgba;
}

// The frames after the first are counted by skipping their data; a fault
// among them ends the count, as the picture was read.
void gif_reader::finish() {
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif_, &record) == GIF_ERROR || record == TERMINATE_RECORD_TYPE) break;
    GifByteType* block = nullptr;
    if (record == IMAGE_DESC_RECORD_TYPE) {
      int code_size = 0;
      if (DGifGetImageDesc(gif_) == GIF_ERROR || DGifGetCode(gif_, &code_size, &block) == GIF_ERROR)
        break;
      ++more_frames_;
      while (block != nullptr && DGifGetCodeNext(gif_, &block) != GIF_ERROR) {
      }
    } else if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) break;
      while (block != nullptr && DGifGetExtensionNext(gif_, &block) != GIF_ERROR) {
      }
    }
    if (block != nullptr) break;  // a block could not be read
  }
  close_input(input_);
}

std::string gif_reader::note() const {
  return left_out(input_.name, "frame", more_frames_);
}

}  // namespace

std::unique_ptr<row_source> make_gif_reader(byte_input input) {
  return std::make_unique<gif_reader>(std::move(input));
}
