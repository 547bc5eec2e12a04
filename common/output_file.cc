/*
 * Creates a partial file, lets the caller fill it through the stream, and has keep rename it. A
 * descriptor of 0 or more in out_ marks a file not yet kept, which the destructor closes and
 * removes.
 */
#include "common/output_file.h"

#include <cerrno>
#include <cstring>

#include "common/message_text.h"
#include "common/system_files.h"

namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what, int error) {
  throw output_error(shown_name(name) + ": " + what + ": " + std::strerror(error));
}

}  // namespace

// The partial file stands in the same directory as the final name, so the rename stays within one
// file system.
output_file::output_file(std::string name, output_stream& out)
    : name_(std::move(name)), partial_(name_ + ".part" + std::to_string(process_id())), out_(out) {
  out_.fd = create_new_file(partial_);
  if (out_.fd < 0) fail(name_, "cannot create", errno);
  out_.used = 0;
  out_.error = 0;
}

output_file::~output_file() {
  if (out_.fd >= 0) {
    close_file(out_.fd);
    remove_file(partial_);
  }
  out_.fd = -1;
}

void output_file::keep(const std::string& start) {
  if (!flush_output(out_)) fail(name_, "cannot write", out_.error);
  if (!start.empty() && !write_at_start(out_.fd, start)) fail(name_, "cannot write", errno);
  const int fd = out_.fd;
  // Cleared before closing, so that the destructor does not close the descriptor again.
  out_.fd = -1;
  if (close_file(fd) != 0) {
    const int error = errno;
    remove_file(partial_);
    fail(name_, "cannot write", error);
  }
  if (replace_file(partial_, name_) != 0) {
    const int error = errno;
    remove_file(partial_);
    fail(name_, "cannot rename " + shown_name(partial_) + " to it", error);
  }
}
