#include "conversion/encode.h"

#include "raster/raster_writer.h"

void convert_image(pbm_reader& reader, output_stream& out) {
  const pbm_header& header = reader.read_header();
  const auto pixel_row = pm_allocrow(header.cols, 1);

  raster_writer writer{out, reader.kernels};
  writer.write_header(header.cols, header.rows);
  // Rows stay packed from the file to their line. Rows of no columns hold
  // no data and give no line: however many there are, there is nothing to
  // read or write.
  if (header.cols > 0) {
    for (int row = 0; row < header.rows; ++row)
      writer.write_row(reader.read_row(pixel_row.get()));
  }
  pm_close(reader);
  writer.write_trailer();
}
