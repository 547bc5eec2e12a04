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
// clang-format on

using family = sse2_family;

void unpack(const unsigned char* packed, unsigned char* pixels, std::size_t bytes) {
  unpack_row<family>(packed, pixels, bytes);
}

std::size_t convert_plain(const unsigned char* chars, std::size_t count, unsigned char* pixels,
                          std::size_t* filled, std::size_t wanted) {
  return convert_plain_row<family>(chars, count, pixels, filled, wanted);
}

run_state scan_row(output_stream& out, const unsigned char* row, std::size_t bytes) {
  return scan_full_bytes<family>(out, row, bytes);
}

const unsigned char* decode_codes(const unsigned char* chars, const unsigned char* end,
                                  std::uint8_t* packed, std::size_t* filled, std::size_t size) {
  return decode_codes_by_window<family>(chars, end, packed, *filled, size);
}

}  // namespace

kernel_set sse2_kernel_set() {
  return {"sse2", unpack, convert_plain, scan_row, decode_codes};
}
#endif
