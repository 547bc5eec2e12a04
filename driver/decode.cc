#include "driver/decode.h"

#include "format/datastream.h"
#include "imagelib/pbm.h"
#include "raster/raster_reader.h"

void decode(const std::string& file, output_stream& out, const kernel_set& kernels) {
  byte_input input = open_input(file.c_str());
  map_output_pages(out, input.file_size);
  decode_rasters(input, out, kernels);
  close_input(input);
}

void decode_rasters(byte_input& input, output_stream& out, const kernel_set& kernels) {
  raster_reader reader{input, kernels};
  raster_object raster;
  bool found = false;
  while (read_raster_start(reader, raster)) {
    found = true;
    pbm_writepbminit(out, raster.cols, raster.rows);
    if (raster.cols > 0) {
      const row_buffer packed = pbm_allocrow_packed(raster.cols, DECODE_SLACK);
      for (std::int32_t row = 0; row < raster.rows; ++row) {
        unsigned char* in_place = pbm_rowroom_packed(out, raster.cols, DECODE_SLACK);
        unsigned char* to = in_place != nullptr ? in_place : packed.get();
        read_raster_row(reader, raster, row, to);
        pbm_writepbmrow_packed(out, to, raster.cols);
      }
    }
    read_raster_end(reader, raster);
  }
  if (!found) throw raster_error(input.name + ": no raster object found");
}
