// libFuzzer target: arbitrary bytes through the strict datastream reader that
// the tests rely on.
//   build-fuzz/fuzz/datastream_reader_fuzzer -dict=fuzz/datastream.dict fuzz/corpus/datastream
#include <cstdio>
#include <cstdlib>

#include "support/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = check_datastream_reader(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "datastream_reader_fuzzer: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
