#include "driver/convert.h"

#include "imagelib/program_info.h"
#include "raster/raster_format.h"

void convert(int argc, char** argv, output_stream& out) {
  pbm_init(&argc, argv);
  if (argc > 2) pm_usage(PROGRAM_SYNOPSIS);
  pbm_input input = pm_openr(argc == 2 ? argv[1] : "-");
  map_output_pages(out, input.file_size);
  convert_image(input, out, best_kernel_set());
}

void convert_image(pbm_input& input, output_stream& out, const kernel_set& kernels) {
  input.kernels = &kernels;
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
      const unsigned char* packed = pbm_readpbmrow_packed(input, pixel_row.get(), cols, format);
      encode_packed_row_with(kernels, out, packed, cols);
    }
  }
  pm_close(input);
  write_raster_trailer(out);
}
