// Pictures for the benchmarks, drawn from a formula and written through the
// formats' own libraries: a colour photograph's smooth shapes, edges and
// grain, the same every time.
#pragma once

#include <string>

// An RGB picture `cols` by `rows`, as a PNG (libpng's default compression;
// without the grain, which compresses little, if asked) or a JPEG of
// quality 90.
void write_photo_png(const std::string& path, int cols, int rows, bool grain = true);
void write_photo_jpeg(const std::string& path, int cols, int rows);
