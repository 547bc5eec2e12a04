#include <sys/stat.h>
#include <cerrno>
#include <cstring>

#include "imagelib/input_failure.h"
#include "imagelib/pbm.h"

namespace {

// Larger than the C library's default, so plain images take fewer reads.
constexpr std::size_t INPUT_BUFFER_SIZE = 64 * 1024;

}  // namespace

void fail(const pbm_input& input, const std::string& what) {
  throw pbm_error(input.name + ": " + what);
}

void fail_short_read(const pbm_input& input, const std::string& what) {
  if (std::ferror(input.file)) fail(input, std::string("read error: ") + std::strerror(errno));
  fail(input, what);
}

std::string row_position(const pbm_input& input) {
  return "row " + std::to_string(input.rows_read + 1) + " of " + std::to_string(input.rows);
}

pbm_input pm_openr(const char* name) {
  pbm_input input;
  if (std::strcmp(name, "-") == 0) {
    input.file = stdin;
    input.name = "standard input";
  } else {
    input.name = name;
    input.file = std::fopen(name, "rb");
    if (input.file == nullptr) fail(input, std::string("cannot open: ") + std::strerror(errno));
    struct stat status;
    if (fstat(fileno(input.file), &status) == 0 && S_ISDIR(status.st_mode)) {
      std::fclose(input.file);
      fail(input, std::string("cannot open: ") + std::strerror(EISDIR));
    }
  }
  std::setvbuf(input.file, nullptr, _IOFBF, INPUT_BUFFER_SIZE);
  return input;
}

void pm_close(pbm_input& input) {
  if (input.file != stdin) std::fclose(input.file);
  input.file = nullptr;
}
