#include "common/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/message_text.h"

#ifndef O_BINARY
#define O_BINARY 0  // only some systems translate line ends
#endif

namespace {

[[noreturn]] void fail(const std::string& name, const std::string& what, int error) {
  throw output_error(shown_name(name) + ": " + what + ": " + std::strerror(error));
}

}  // namespace

output_file::output_file(std::string name, output_stream& out)
    : name_(std::move(name)), partial_(name_ + ".part" + std::to_string(getpid())), out_(out) {
  out_.fd = open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
  if (out_.fd < 0) fail(name_, "cannot create", errno);
  out_.used = 0;
  out_.error = 0;
}

output_file::~output_file() {
  if (out_.fd >= 0) {
    close(out_.fd);
    unlink(partial_.c_str());
  }
  out_.fd = -1;
}

void output_file::keep(const std::string& start) {
  if (!flush_output(out_)) fail(name_, "cannot write", out_.error);
  if (!start.empty() &&
      (lseek(out_.fd, 0, SEEK_SET) != 0 ||
       write(out_.fd, start.data(), start.size()) != static_cast<ssize_t>(start.size())))
    fail(name_, "cannot write", errno);
  const int fd = out_.fd;
  out_.fd = -1;
  if (close(fd) != 0) {
    const int error = errno;
    unlink(partial_.c_str());
    fail(name_, "cannot write", error);
  }
  if (std::rename(partial_.c_str(), name_.c_str()) != 0) {
    const int error = errno;
    unlink(partial_.c_str());
    fail(name_, "cannot rename " + shown_name(partial_) + " to it", error);
  }
}
