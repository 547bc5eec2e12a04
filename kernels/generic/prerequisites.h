// What the generic algorithm and the families' own use, included by every
// family's file before its target region.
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
#include "kernels/generic/block.h"
#include "kernels/generic/fast_codes.h"
#include "kernels/generic/run_code_table.h"
#include "kernels/generic/words.h"
#include "kernels/kernel_set.h"
#include "kernels/target.h"
