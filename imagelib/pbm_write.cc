#include <algorithm>
#include <cstring>
#include <string>

#include "format/datastream.h"
#include "imagelib/pbm.h"

void pbm_writepbminit(output_stream& out, int cols, int rows) {
  put_text(out, "P4\n");
  put_decimal(out, cols);
  put_char(out, ' ');
  put_decimal(out, rows);
  put_char(out, '\n');
}

std::string pbm_cut_header(int cols, int declared_rows, int rows) {
  const std::string height = std::to_string(rows);
  const std::size_t spaces = 1 + std::to_string(declared_rows).size() - height.size();
  return "P4\n" + std::to_string(cols) + std::string(spaces, ' ') + height + "\n";
}

unsigned char* pbm_rowroom_packed(output_stream& out, int cols, std::size_t slack) {
  const std::size_t bytes = packed_size(cols);
  if (cols <= 0 || bytes + slack > output_stream::CAPACITY) return nullptr;
  return output_room(out, bytes + slack);
}

void pbm_writepbmrow_packed(output_stream& out, const unsigned char* packed, int cols) {
  if (cols <= 0) return;
  const std::size_t full_bytes = static_cast<std::size_t>(cols) / 8;
  const bool partial_last = cols % 8 != 0;
  if (packed == out.buffer + out.used) {  // built in place
    out.used += full_bytes;
    if (partial_last) out.buffer[out.used++] &= last_byte_mask(cols);
    return;
  }
  for (std::size_t done = 0; done < full_bytes;) {
    const std::size_t chunk = std::min(full_bytes - done, output_stream::CAPACITY);
    std::memcpy(output_room(out, chunk), packed + done, chunk);
    out.used += chunk;
    done += chunk;
  }
  if (partial_last) put_char(out, static_cast<char>(packed[full_bytes] & last_byte_mask(cols)));
}
