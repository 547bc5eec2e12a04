// libFuzzer target: arbitrary bytes through one picture reader, the one
// FUZZED_FORMAT names (built once for each: png_fuzzer, jpeg_fuzzer, ...).
//   build-fuzz/fuzz/png_fuzzer fuzz/corpus/png
#include <cstdio>
#include <cstdlib>

#include "format/file_kinds.h"
#include "support/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = check_picture(FUZZED_FORMAT, data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "picture fuzzer: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
