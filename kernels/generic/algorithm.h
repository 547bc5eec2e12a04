// The generic algorithm, written once over a family's vector layer
// (vector_steps.h lists what the layer provides): the one include a family's
// file puts inside its own namespace and target region, after its vector
// layer. Each header uses the ones before it; none includes anything.
// clang-format off
#include "kernels/generic/vector_steps.h"
#include "kernels/generic/row_reading.h"
#include "kernels/generic/block_scan.h"
#include "kernels/generic/code_window.h"
#include "kernels/generic/entries.h"
// clang-format on
