// Each picture reader's maker, in the file of its library. A build has a
// reader where CMake found its library (ATKRASTER_WITH_PNG, ...).
#pragma once

#include <memory>

#include "common/byte_input.h"
#include "format/file_kinds.h"
#include "pipeline/image_rows.h"

std::unique_ptr<row_source> make_png_reader(byte_input input);
std::unique_ptr<row_source> make_jpeg_reader(byte_input input);
std::unique_ptr<row_source> make_gif_reader(byte_input input);
std::unique_ptr<row_source> make_tiff_reader(byte_input input);
std::unique_ptr<row_source> make_webp_reader(byte_input input);
std::unique_ptr<row_source> make_bmp_reader(byte_input input);
// Windows' own codecs read every kind they have a codec for, or say they
// have none.
std::unique_ptr<row_source> make_wic_reader(byte_input input, const file_kind& kind);
