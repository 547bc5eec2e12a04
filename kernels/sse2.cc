// The SSE2 kernels, for every x86-64 (and 32-bit x86 built with SSE2).
#include "kernels/sse2.h"

#if ATKRASTER_WITH_SSE2
#include "kernels/generic/prerequisites.h"

namespace {

// The generic steps first: the algorithms after them use them.
// clang-format off
#include "kernels/generic/vector_steps.h"
#include "kernels/generic/row_reading.h"
#include "kernels/generic/block_scan.h"
#include "kernels/generic/code_window.h"
#include "kernels/generic/entries.h"
// clang-format on

}  // namespace

kernel_set sse2_kernel_set() {
  return generic_kernel_set<sse2_family>("sse2");
}
#endif
