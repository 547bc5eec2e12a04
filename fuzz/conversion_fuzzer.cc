// libFuzzer target: arbitrary bytes through the whole conversion.
//   cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DATKRASTER_BUILD_FUZZERS=ON
//   build-fuzz/fuzz/conversion_fuzzer -dict=fuzz/pbm.dict fuzz/corpus/conversion
#include <cstdio>
#include <cstdlib>

#include "support/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = check_conversion(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "conversion_fuzzer: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
