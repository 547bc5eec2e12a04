// JPEG pictures in, through libjpeg-turbo, a row at a time: RGBA rows, opaque,
// each colour as libjpeg-turbo's decoder gives it (it rounds its own way, so
// other decoders may differ by a level or two). A CMYK picture, as Adobe's
// programs write it (its samples inverted), becomes red (C * K + 127) / 255,
// and green and blue likewise. A truncated or corrupt picture is refused,
// not shown grey where its data ran out.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>

#include "common/message_text.h"
#include "pictures/picture_memory.h"
#include "pictures/reader_makers.h"

namespace {

// A progressive picture is read in scans; a few dozen make a good one, and
// each costs a pass over the whole picture: more are refused, as djpeg's
// -maxscans does.
constexpr int MOST_SCANS = 500;

// What the library's callbacks share with the reader: the input, and where
// a fault is kept until the call that failed has returned.
struct jpeg_context {
  jpeg_error_mgr errors{};
  jpeg_source_mgr source{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump;
  byte_input* input = nullptr;
  char fault[JMSG_LENGTH_MAX + 64] = "";
  bool cut_short = false;
};

jpeg_context& context_of(j_common_ptr info) {
  return *static_cast<jpeg_context*>(info->client_data);
}

// libjpeg reports a fault by calling this, which must not return: it keeps
// the message and jumps back to jpeg_call, past the library's frames and
// none of ours that holds a C++ object.
void on_error(j_common_ptr info) {
  jpeg_context& context = context_of(info);
  if (context.fault[0] == '\0') (*info->err->format_message)(info, context.fault);
  std::longjmp(context.jump, 1);
}

// Damage the decoder would go on past (a stretch of bad codes, the data
// ending early) is a fault; notes on harmless oddities are not.
void on_message(j_common_ptr info, int level) {
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_TOO_MUCH_DATA:
    case JWRN_BOGUS_ICC:
      return;
    default:
      on_error(info);
  }
}

void on_progress(j_common_ptr info) {
  auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
  if (decoder->input_scan_number > MOST_SCANS) {
    jpeg_context& context = context_of(info);
    std::snprintf(context.fault, sizeof context.fault, "more than %d scans", MOST_SCANS);
    std::longjmp(context.jump, 1);
  }
}

// The library takes its bytes straight from the input's buffer.
void on_start(j_decompress_ptr) {}

boolean on_fill(j_decompress_ptr decoder) {
  jpeg_context& context = context_of(reinterpret_cast<j_common_ptr>(decoder));
  byte_input& input = *context.input;
  if (input.next == input.end && !fill_buffer(input)) {
    context.cut_short = true;
    std::snprintf(context.fault, sizeof context.fault, "premature end of file");
    std::longjmp(context.jump, 1);
  }
  decoder->src->next_input_byte = input.next;
  decoder->src->bytes_in_buffer = static_cast<std::size_t>(input.end - input.next);
  input.next = input.end;
  return TRUE;
}

void on_skip(j_decompress_ptr decoder, long count) {
  jpeg_source_mgr& source = *decoder->src;
  while (count > 0) {
    if (source.bytes_in_buffer == 0) on_fill(decoder);
    const auto step = static_cast<long>(
        std::min<std::size_t>(static_cast<std::size_t>(count), source.bytes_in_buffer));
    source.next_input_byte += step;
    source.bytes_in_buffer -= static_cast<std::size_t>(step);
    count -= step;
  }
}

void on_end(j_decompress_ptr) {}

// Runs one libjpeg call; false if it failed. Only this frame lies between the
// setjmp and the longjmp, and it holds no C++ object.
template <class Call>
bool jpeg_call(jpeg_context& context, const Call& call) {
  if (setjmp(context.jump)) return false;
  call();
  return true;
}

class jpeg_reader final : public row_source {
 public:
  explicit jpeg_reader(byte_input input) : input_(std::move(input)) {}
  ~jpeg_reader() override {
    if (created_) jpeg_destroy_decompress(&decoder_);
  }

  const std::string& name() const override { return input_.name; }
  image_header read_header() override;
  const std::uint8_t* read_row(std::uint8_t* room) override;
  void finish() override;

 private:
  [[noreturn]] void fail() const;

  byte_input input_;
  jpeg_context context_;
  jpeg_decompress_struct decoder_{};
  bool created_ = false;
  bool cmyk_ = false;
  std::int32_t next_row_ = -1;  // -1 while the header is read
  row_buffer row_;
};

void jpeg_reader::fail() const {
  const std::string where =
      next_row_ < 0 ? " in the header" : " in " + row_name(next_row_, decoder_.output_height);
  if (context_.cut_short)
    throw picture_error(input_.name + ": " + short_read(input_, "premature end of file" + where));
  throw picture_error(input_.name + ": bad JPEG image" + where + ": " + context_.fault);
}

image_header jpeg_reader::read_header() {
  decoder_.err = jpeg_std_error(&context_.errors);
  context_.errors.error_exit = on_error;
  context_.errors.emit_message = on_message;
  context_.input = &input_;
  context_.progress.progress_monitor = on_progress;
  context_.source.init_source = on_start;
  context_.source.fill_input_buffer = on_fill;
  context_.source.skip_input_data = on_skip;
  context_.source.resync_to_restart = jpeg_resync_to_restart;
  context_.source.term_source = on_end;
  const bool read = jpeg_call(context_, [&] {
    jpeg_create_decompress(&decoder_);
    created_ = true;
    decoder_.client_data = &context_;
    decoder_.src = &context_.source;
    decoder_.progress = &context_.progress;
    decoder_.mem->max_memory_to_use = static_cast<long>(MOST_PICTURE_MEMORY);
    jpeg_read_header(&decoder_, TRUE);
    cmyk_ = decoder_.jpeg_color_space == JCS_CMYK || decoder_.jpeg_color_space == JCS_YCCK;
    decoder_.out_color_space = cmyk_ ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&decoder_);
  });
  if (!read) fail();
  const image_header header{static_cast<std::int32_t>(decoder_.output_width),
                            static_cast<std::int32_t>(decoder_.output_height), row_format::rgba};
  row_ = picture_memory(input_.name, row_size(header), "a row");
  next_row_ = 0;
  return header;
}

const std::uint8_t* jpeg_reader::read_row(std::uint8_t*) {
  JSAMPROW row = row_.get();
  if (!jpeg_call(context_, [&] { jpeg_read_scanlines(&decoder_, &row, 1); })) fail();
  ++next_row_;
  if (cmyk_) {
    for (std::uint32_t x = 0; x < decoder_.output_width; ++x) {
      std::uint8_t* pixel = row + 4 * static_cast<std::size_t>(x);
      const unsigned k = pixel[3];
      for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<std::uint8_t>((pixel[c] * k + 127) / 255);
      pixel[3] = 255;
    }
  }
  return row;
}

// What follows the last row (more scans' data of a progressive picture)
// is not read: the rows are all there.
void jpeg_reader::finish() {
  if (created_) jpeg_abort_decompress(&decoder_);
  close_input(input_);
}

}  // namespace

std::unique_ptr<row_source> make_jpeg_reader(byte_input input) {
  return std::make_unique<jpeg_reader>(std::move(input));
}
