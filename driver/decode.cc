#include "driver/decode.h"

#include <cstring>

#include "imagelib/program_info.h"
#include "raster/raster_reader.h"

bool take_decode_option(int* argc, char** argv) {
  bool found = false;
  int kept = 1;
  int i = 1;
  for (; i < *argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "-d") == 0 || std::strcmp(argv[i], "--decode") == 0) {
      found = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  for (; i < *argc; ++i)
    argv[kept++] = argv[i];
  argv[kept] = nullptr;
  *argc = kept;
  return found;
}

void decode(int argc, char** argv, output_stream& out) {
  pbm_init(&argc, argv);
  if (argc > 2) pm_usage(DECODE_SYNOPSIS);
  pbm_input input = pm_openr(argc == 2 ? argv[1] : "-");
  map_output_pages(out, input.file_size);
  decode_rasters(input, out);
  pm_close(input);
}

void decode_rasters(pbm_input& input, output_stream& out) {
  raster_reader reader{input};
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
