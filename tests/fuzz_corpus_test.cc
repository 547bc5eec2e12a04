// Replays the fuzz targets' corpus, seeds and past findings alike, through
// the same checks, so that every input a fuzzer ever flagged stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/fuzz_checks.h"

namespace {

using check = std::string (*)(const std::uint8_t*, std::size_t);

void replay(const char* corpus, check run_check) {
  const std::filesystem::path dir =
      std::filesystem::path(ATKRASTER_SOURCE_DIR) / "fuzz" / "corpus" / corpus;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ("", run_check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        << entry.path();
    ++files;
  }
  EXPECT_GT(files, 10) << "corpus " << dir << " is missing";
}

TEST(FuzzCorpus, ConversionInputs) {
  replay("conversion", check_conversion);
}
TEST(FuzzCorpus, DecodingInputs) {
  replay("decoding", check_decoding);
}
TEST(FuzzCorpus, DatastreamInputs) {
  replay("datastream", check_datastream_reader);
}

}  // namespace
