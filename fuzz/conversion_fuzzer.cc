// libFuzzer target: arbitrary bytes through the whole conversion.
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DATKRASTER_BUILD_FUZZERS=ON
//   build-fuzz/fuzz/conversion_fuzzer -dict=fuzz/pbm.dict fuzz/corpus/conversion
#include <cstdio>
#include <cstdlib>

#include "kernels/kernel_set.h"
#include "support/fuzz_checks.h"

// Says which kernel set is under test, or exits if this processor runs
// none of the name asked for.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::fprintf(stderr, "%s_fuzzer: kernel set %s\n", "conversion", kernel_set_under_test().name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = check_conversion(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "conversion_fuzzer: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
