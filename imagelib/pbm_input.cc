#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/page_mapping.h"
#include "imagelib/input_buffer.h"
#include "imagelib/input_failure.h"
#include "imagelib/pbm.h"
#include "imagelib/shown_text.h"

#ifndef O_BINARY
#define O_BINARY 0  // only some systems translate line ends
#endif

namespace {

// read() that goes on after a signal; -1 with errno on failure.
ssize_t read_some(int fd, unsigned char* to, std::size_t count) {
  ssize_t got;
  do {
    got = read(fd, to, count);
  } while (got < 0 && errno == EINTR);
  return got;
}

// A directory opens, on some systems even for reading, but holds no image:
// it is refused as it is opened, named or as standard input. A regular
// file's size is noted, for how much of the buffers to map in.
void check_file(pbm_input& input) {
  struct stat status;
  if (fstat(input.fd, &status) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    pm_close(input);
    fail(input, std::string("cannot open: ") + std::strerror(EISDIR));
  }
  if (S_ISREG(status.st_mode)) input.file_size = static_cast<std::size_t>(status.st_size);
}

}  // namespace

void fail(const pbm_input& input, const std::string& what) {
  throw pbm_error(input.name + ": " + what);
}

void fail_short_read(const pbm_input& input, const std::string& what) {
  if (input.read_error != 0)
    fail(input, std::string("read error: ") + std::strerror(input.read_error));
  fail(input, what);
}

std::string row_position(const pbm_input& input) {
  return "row " + std::to_string(input.rows_read + 1) + " of " + std::to_string(input.rows);
}

std::string describe_character(int c) {
  if (c >= 0x21 && c <= 0x7E) return std::string("'") + static_cast<char>(c) + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", c);
  return std::string("byte ") + hex;
}

bool fill_buffer(pbm_input& input) {
  if (input.fd < 0 || input.read_error != 0) return false;
  const std::size_t kept = static_cast<std::size_t>(input.end - input.next);
  unsigned char* buffer = input.buffer.get();
  std::memmove(buffer, input.next, kept);
  const ssize_t got = read_some(input.fd, buffer + kept, INPUT_BUFFER_SIZE - kept);
  if (got < 0) input.read_error = errno;
  input.next = buffer;
  input.end = buffer + kept + std::max<ssize_t>(got, 0);
  return got > 0;
}

std::size_t take_bytes(pbm_input& input, unsigned char* to, std::size_t count) {
  std::size_t taken = std::min(count, static_cast<std::size_t>(input.end - input.next));
  std::memcpy(to, input.next, taken);
  input.next += taken;
  while (taken < count && input.fd >= 0 && input.read_error == 0) {
    const ssize_t got = read_some(input.fd, to + taken, count - taken);
    if (got < 0) input.read_error = errno;
    if (got <= 0) break;
    taken += static_cast<std::size_t>(got);
  }
  return taken;
}

pbm_input pm_openr(const char* name) {
  pbm_input input;
  if (std::strcmp(name, "-") == 0) {
    input.name = "standard input";
    input.fd = STDIN_FILENO;
    check_file(input);
  } else {
    input.name = shown_name(name);
    input.fd = open(name, O_RDONLY | O_BINARY);
    if (input.fd < 0) fail(input, std::string("cannot open: ") + std::strerror(errno));
    input.owns_fd = true;
    check_file(input);
  }
  input.buffer.reset(new (std::nothrow) unsigned char[INPUT_BUFFER_SIZE]);
  if (!input.buffer) {
    pm_close(input);
    fail(input, "out of memory for the input buffer");
  }
  // A small file would not fill the buffer: mapping in what it leaves
  // unused costs more than the few first stores it saves.
  map_pages_now(input.buffer.get(), std::min(INPUT_BUFFER_SIZE, input.file_size));
  input.next = input.end = input.buffer.get();
  return input;
}

pbm_input pbm_input_from_memory(const unsigned char* bytes, std::size_t size, std::string name) {
  pbm_input input;
  input.name = std::move(name);
  input.next = bytes;
  input.end = bytes + size;
  return input;
}

void pm_close(pbm_input& input) {
  // A file of our own is closed. From a shared input, bytes read past the
  // image go back where it can seek, so that its next reader starts right
  // after the image.
  if (input.owns_fd) {
    close(input.fd);
  } else if (input.fd >= 0 && input.next != input.end) {
    lseek(input.fd, -static_cast<off_t>(input.end - input.next), SEEK_CUR);
  }
  input.fd = -1;
  input.owns_fd = false;
}
