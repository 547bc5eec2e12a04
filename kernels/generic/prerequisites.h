// What the generic kernel headers use, included by every family's file
// before its target region.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/output_stream.h"
#include "common/whitespace.h"
#include "format/datastream.h"
#include "kernels/block.h"
#include "kernels/fast_codes.h"
#include "kernels/kernel_set.h"
#include "kernels/run_code_table.h"
#include "kernels/run_writing.h"
#include "kernels/target.h"
#include "kernels/words.h"
