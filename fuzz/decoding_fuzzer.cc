// libFuzzer target: arbitrary bytes through the decoder (atkraster -d).
//   build-fuzz/fuzz/decoding_fuzzer -dict=fuzz/atk.dict fuzz/corpus/decoding
#include <cstdio>
#include <cstdlib>

#include "support/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = check_decoding(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "decoding_fuzzer: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
