// The picture readers, chosen by what a picture's first bytes say it is:
// one reader a library (libpng, libjpeg-turbo, giflib, libtiff, libwebp,
// stb_image for BMP), or the Windows Imaging Component on Windows. Each is a
// source of RGBA rows.
#pragma once

#include <memory>

#include "common/byte_input.h"
#include "format/file_kinds.h"
#include "pipeline/image_rows.h"

// The reader for the picture of `kind` that `input` holds, or nullptr where
// this build has none for its kind.
std::unique_ptr<row_source> open_picture(byte_input input, const file_kind& kind);
