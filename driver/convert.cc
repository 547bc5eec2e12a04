#include "driver/convert.h"

#include "raster/raster_format.h"
#include "raster/row_encoder.h"

void convert(const std::string& file, output_stream& out, const kernel_set& kernels) {
  pbm_input input = pm_openr(file.c_str());
  map_output_pages(out, input.bytes.file_size);
  convert_image(input, out, kernels);
}

void convert_image(pbm_input& input, output_stream& out, const kernel_set& kernels) {
  int cols = 0;
  int rows = 0;
  int format = 0;
  pbm_readpbminit(input, &cols, &rows, &format);
  const auto pixel_row = pm_allocrow(cols, 1);

  write_raster_header(out, cols, rows);
  // Rows stay packed from the file to their line. Rows of no columns hold
  // no data and give no line: however many there are, there is nothing to
  // read or write.
  if (cols > 0) {
    for (int row = 0; row < rows; ++row) {
      const unsigned char* packed =
          pbm_readpbmrow_packed(input, pixel_row.get(), cols, format, kernels);
      encode_packed_row(out, packed, cols, kernels);
    }
  }
  pm_close(input);
  write_raster_trailer(out);
}
