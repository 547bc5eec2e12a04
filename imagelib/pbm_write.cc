/*
 * Writes raw PBM images to an output stream, a header and then its rows. write_header sets the
 * width that the row calls rely on, so it comes first; a row is then either built in place between
 * row_room and commit_row, or copied in by write_row.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "format/packed_row.h"
#include "imagelib/pbm.h"

void pbm_writer::write_header(int image_cols, int rows) {
  cols = image_cols;
  put_text(out, "P4\n");
  put_decimal(out, cols);
  put_char(out, ' ');
  put_decimal(out, rows);
  put_char(out, '\n');
}

std::string pbm_cut_header(int cols, int declared_rows, int rows) {
  const std::string height = std::to_string(rows);
  // Cutting 100 declared rows to 7 gives 1 + 3 - 1 = 3 spaces, so the length is unchanged. `rows`
  // must not have more digits than `declared_rows`, or the unsigned count could wrap.
  const std::size_t spaces = 1 + std::to_string(declared_rows).size() - height.size();
  return "P4\n" + std::to_string(cols) + std::string(spaces, ' ') + height + "\n";
}

unsigned char* pbm_writer::row_room(std::size_t slack) {
  const std::size_t bytes = packed_size(cols);
  room = cols <= 0 || bytes + slack > output_stream::CAPACITY ? nullptr
                                                              : output_room(out, bytes + slack);
  return room;
}

// Needs a row_room call that returned non-null just before it, since the row is finished through
// `room`.
void pbm_writer::commit_row() {
  if (cols <= 0) return;
  const std::size_t bytes = packed_size(cols);
  room[bytes - 1] &= last_byte_mask(cols);
  commit_output(out, room + bytes);
  room = nullptr;
}

void pbm_writer::write_row(const unsigned char* packed) {
  if (cols <= 0) return;
  const std::size_t full_bytes = static_cast<std::size_t>(cols) / 8;
  // A row longer than the output buffer goes out in pieces of at most CAPACITY bytes.
  for (std::size_t done = 0; done < full_bytes;) {
    const std::size_t chunk = std::min(full_bytes - done, output_stream::CAPACITY);
    unsigned char* to = output_room(out, chunk);
    std::memcpy(to, packed + done, chunk);
    commit_output(out, to + chunk);
    done += chunk;
  }
  if (cols % 8 != 0) put_char(out, static_cast<char>(packed[full_bytes] & last_byte_mask(cols)));
}
