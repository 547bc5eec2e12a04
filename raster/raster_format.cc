/*
 * Writes the text lines before and after a raster's rows; the object ids in them must agree, or
 * raster_reader fails.
 */
#include "raster/raster_format.h"

#include "format/datastream.h"

void write_raster_header(output_stream& out, std::int32_t cols, std::int32_t rows) {
  put_text(out, BEGIN_TEXT);
  put_decimal(out, RASTER_OBJECT_ID);
  put_text(out, "}\n");

  // The last four are the subraster's left, top, width and height: the whole bitmap.
  const long long fields[] = {
      RASTER_VERSION, RASTER_OPTIONS, RASTER_SCALE, RASTER_SCALE, 0, 0, cols, rows};
  for (const long long& field : fields) {
    // Works only because `field` is a reference: a copy's address would never equal `fields`.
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

void write_raster_trailer(output_stream& out) {
  put_text(out, END_TEXT);
  put_char(out, ' ');
  put_decimal(out, RASTER_OBJECT_ID);
  put_text(out, "}\n");
}
