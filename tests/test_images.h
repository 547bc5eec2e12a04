// Images made for tests: of any size, in shapes that reach the limits of
// the codes and of the kernels' blocks; the same seed, size and shape always
// give the same image.
#pragma once

#include <cstdint>

#include "support/bitmap.h"

enum class shape { white, sparse, half, dense, black, runs, count };
constexpr int SHAPES = static_cast<int>(shape::count);

bitmap make_image(std::uint64_t seed, int cols, int rows, shape kind);
