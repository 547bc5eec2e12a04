/*
 * Sends an image out as a header and then packed rows. begin comes first, since the other calls
 * rely on the size it stores; each row is then either built in the space row_room gave and
 * committed in place, or copied from the caller's own memory.
 */
#include "imagelib/pbm_writer.h"

#include "format/packed_row.h"
#include "format/pbm_format.h"

void pbm_writer::begin(const image_header& header) {
  header_ = header;
  put_text(out_, pbm_raw_header(header.cols, header.rows).c_str());
}

std::uint8_t* pbm_writer::row_room() {
  const std::size_t bytes = packed_size(header_.cols);
  room_ =
      bytes + ROW_SLACK > output_stream::CAPACITY ? nullptr : output_room(out_, bytes + ROW_SLACK);
  return room_;
}

void pbm_writer::write_row(const std::uint8_t* row) {
  const std::int32_t cols = header_.cols;
  if (cols <= 0) return;
  const std::size_t bytes = packed_size(cols);
  if (row == room_ && row != nullptr) {
    room_[bytes - 1] &= last_byte_mask(cols);
    commit_output(out_, room_ + bytes);
    room_ = nullptr;
    return;
  }
  room_ = nullptr;
  // The caller's row is const, so its last byte is masked on the way out: 10 columns give one byte
  // copied whole and one cut to its top two bits.
  const std::size_t full_bytes = static_cast<std::size_t>(cols) / 8;
  put_bytes(out_, row, full_bytes);
  if (cols % 8 != 0) put_char(out_, static_cast<char>(row[full_bytes] & last_byte_mask(cols)));
}

std::string pbm_writer::end_cut(std::int32_t rows) {
  return rows < header_.rows ? pbm_cut_header(header_.cols, header_.rows, rows) : "";
}
