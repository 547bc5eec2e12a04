// The datastream writer's lines (format/datastream.h describes them): the
// header before the rows and the end line after them. The code of a run,
// write_run, is in format/run_code.h, where the kernels write runs too.
#pragma once

#include <cstdint>

#include "common/output_stream.h"
#include "format/run_code.h"

// Writes the begin, raster header and bits lines.
void write_raster_header(output_stream& out, std::int32_t cols, std::int32_t rows);

// Writes the end line.
void write_raster_trailer(output_stream& out);
