// What the generic kernel headers use, included by every family's file
// before its target region.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/output_stream.h"
#include "kernels/block.h"
#include "kernels/kernel_set.h"
#include "kernels/target.h"
#include "raster/pixel_packing.h"
#include "raster/row_codes.h"
#include "raster/run_code_table.h"
