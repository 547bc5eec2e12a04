// Replays the fuzz targets' corpus, seeds and past findings alike, through
// the same checks, so that every input a fuzzer ever flagged stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "format/file_kinds.h"
#include "support/fuzz_checks.h"

namespace {

using check = std::string (*)(const std::uint8_t*, std::size_t);

// Passes each entry directly inside the corpus directory to `run_check`, which reports success as
// an empty string, so a failure prints its message beside the file's path. EXPECT rather than
// ASSERT lets the remaining files run after one fails.
template <class Check>
void replay(const char* corpus, Check run_check, int at_least = 10) {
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
  // Without this count, an emptied corpus would pass with nothing checked.
  EXPECT_GE(files, at_least) << "corpus " << dir << " is missing";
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
TEST(FuzzCorpus, PictureInputs) {
  for (const fuzzed_format& picture : FUZZED_FORMATS) {
    // The lambda captures the picture's format, so it cannot become a plain function pointer;
    // `replay` takes any callable for this reason. One file per format is enough here, against ten
    // by default.
    replay(
        picture.name,
        [&](const std::uint8_t* data, std::size_t size) {
          return check_picture(picture.format, data, size);
        },
        1);
  }
}

}  // namespace
