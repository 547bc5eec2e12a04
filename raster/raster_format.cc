#include "raster/raster_format.h"

#include <algorithm>
#include <cstring>

namespace {

void write_solid_run(output_stream& out, char one_byte_code, std::uint32_t count) {
  const char full_code = static_cast<char>(one_byte_code + MAX_SOLID_RUN - 1);
  // Full chunks first, as many at a time as the buffer has room for.
  for (std::uint32_t full = (count - 1) / MAX_SOLID_RUN; full > 0;) {
    const auto chunk =
        static_cast<std::uint32_t>(std::min<std::size_t>(full, output_stream::CAPACITY / 2));
    std::memset(output_room(out, chunk), full_code, chunk);
    out.used += chunk;
    full -= chunk;
  }
  put_char(out, static_cast<char>(one_byte_code + (count - 1) % MAX_SOLID_RUN));
}

}  // namespace

void write_raster_header(output_stream& out, std::int32_t cols, std::int32_t rows) {
  put_text(out, "\\begindata{raster,");
  put_decimal(out, RASTER_OBJECT_ID);
  put_text(out, "}\n");

  const long long fields[] = {
      RASTER_VERSION, RASTER_OPTIONS, RASTER_SCALE, RASTER_SCALE, 0, 0, cols, rows};
  for (const long long& field : fields) {
    if (&field != fields) put_char(out, ' ');
    put_decimal(out, field);
  }
  put_char(out, '\n');

  put_text(out, "bits ");
  put_decimal(out, RASTER_OBJECT_ID);
  put_char(out, ' ');
  put_decimal(out, cols);
  put_char(out, ' ');
  put_decimal(out, rows);
  put_char(out, '\n');
}

void write_run(output_stream& out, std::uint8_t byte, std::uint32_t count) {
  if (byte == 0x00) return write_solid_run(out, WHITE_RUN_BASE + 1, count);
  if (byte == 0xFF) return write_solid_run(out, BLACK_RUN_BASE + 1, count);

  const char high = hex_digits[byte >> 4];
  const char low = hex_digits[byte & 15];
  for (; count > MAX_REPEATED_RUN; count -= MAX_REPEATED_RUN) {
    put_char(out, '/');
    put_char(out, high);
    put_char(out, low);
  }
  if (count > 1) put_char(out, static_cast<char>(REPEAT_BASE + count));
  put_char(out, high);
  put_char(out, low);
}

void write_raster_trailer(output_stream& out) {
  put_text(out, "\\enddata{raster, ");
  put_decimal(out, RASTER_OBJECT_ID);
  put_text(out, "}\n");
}
