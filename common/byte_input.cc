/*
 * Reads a descriptor through one buffer, whose unread bytes lie in [next, end), or serves bytes in
 * memory through the same two pointers with fd at -1. open_input leaves the buffer empty, and
 * fill_buffer loads it when a reader runs dry. A read error or an end of input is remembered in
 * the input and stops further reads. close_input sets fd to -1, which also stops them.
 */
#include "common/byte_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "common/message_text.h"
#include "common/page_mapping.h"
#include "common/system_files.h"

namespace {

// The error number comes in as a value because closing the file may change errno.
[[noreturn]] void fail_to_open(byte_input& input, int error) {
  close_input(input);
  throw input_error(input.name + ": cannot open: " + std::strerror(error));
}

// A directory opens, on some systems even for reading, but holds nothing to
// read: it is refused as it is opened, named or as standard input. A regular
// file's size is noted, for how much of the buffers to map in.
void check_file(byte_input& input) {
  const file_facts facts = facts_of(input.fd);
  if (facts.is_directory) fail_to_open(input, EISDIR);
  if (facts.is_regular)
    input.file_size = static_cast<std::size_t>(std::min<std::uint64_t>(facts.size, SIZE_MAX));
}

}  // namespace

// The members' default values have already set fd to -1 and owns_fd to false, so the assignment
// finds nothing to close.
byte_input::byte_input(byte_input&& other) noexcept {
  *this = std::move(other);
}

byte_input& byte_input::operator=(byte_input&& other) noexcept {
  if (this == &other) return *this;
  close_input(*this);
  name = std::move(other.name);
  fd = std::exchange(other.fd, -1);
  owns_fd = std::exchange(other.owns_fd, false);
  buffer = std::move(other.buffer);
  // Moving the buffer keeps its address, so the copied pointers stay good.
  next = other.next;
  end = other.end;
  read_error = other.read_error;
  ended = other.ended;
  file_size = other.file_size;
  return *this;
}

byte_input::~byte_input() {
  close_input(*this);
}

byte_input open_input(const char* name) {
  byte_input input;
  if (std::strcmp(name, "-") == 0) {
    input.name = "standard input";
    input.fd = STANDARD_INPUT;
  } else {
    input.name = shown_name(name);
    input.fd = open_for_reading(name);
    if (input.fd < 0) fail_to_open(input, errno);
    // Set only after a successful open, so that a failure has nothing to close, but before
    // check_file, so that a refused directory is closed.
    input.owns_fd = true;
  }
  check_file(input);
  input.buffer.reset(new (std::nothrow) unsigned char[INPUT_BUFFER_SIZE]);
  if (!input.buffer) {
    close_input(input);
    throw input_error(input.name + ": out of memory for the input buffer");
  }
  // A small file would not fill the buffer: mapping in what it leaves
  // unused costs more than the few first stores it saves.
  map_pages_now(input.buffer.get(), std::min(INPUT_BUFFER_SIZE, input.file_size));
  input.next = input.end = input.buffer.get();
  return input;
}

byte_input input_from_memory(const unsigned char* bytes, std::size_t size, std::string name) {
  byte_input input;
  input.name = std::move(name);
  input.next = bytes;
  input.end = bytes + size;
  return input;
}

void close_input(byte_input& input) {
  if (input.owns_fd) {
    close_file(input.fd);
  } else if (input.fd >= 0 && input.next != input.end) {
    // If 65536 bytes were read and 100 taken, the position moves back by 65436. The result is
    // ignored: a pipe cannot seek, and its bytes stay consumed.
    move_position(input.fd, -static_cast<std::int64_t>(input.end - input.next));
  }
  input.fd = -1;
  input.owns_fd = false;
}

bool fill_buffer(byte_input& input) {
  if (input.fd < 0 || input.read_error != 0 || input.ended) return false;
  const std::size_t kept = static_cast<std::size_t>(input.end - input.next);
  unsigned char* buffer = input.buffer.get();
  std::memmove(buffer, input.next, kept);
  // There must be room left in the buffer: a read of 0 bytes would return 0 and be taken for the
  // end. have_bytes keeps to this, as it calls only while fewer than `count` bytes are held.
  const std::int64_t got = read_some(input.fd, buffer + kept, INPUT_BUFFER_SIZE - kept);
  if (got < 0) input.read_error = errno;
  if (got == 0) input.ended = true;
  input.next = buffer;
  input.end = buffer + kept + std::max<std::int64_t>(got, 0);
  return got > 0;
}

std::size_t take_bytes(byte_input& input, unsigned char* to, std::size_t count) {
  std::size_t taken = std::min(count, static_cast<std::size_t>(input.end - input.next));
  std::memcpy(to, input.next, taken);
  input.next += taken;
  // The buffer is drained once this loop runs, so reading straight into `to` keeps the order. With
  // 100 bytes buffered and 70000 wanted, the first read asks for 69900.
  while (taken < count && input.fd >= 0 && input.read_error == 0 && !input.ended) {
    const std::int64_t got = read_some(input.fd, to + taken, count - taken);
    if (got < 0) input.read_error = errno;
    if (got == 0) input.ended = true;
    if (got <= 0) break;
    taken += static_cast<std::size_t>(got);
  }
  return taken;
}

std::string short_read(const byte_input& input, const std::string& what) {
  if (input.read_error != 0) return std::string("read error: ") + std::strerror(input.read_error);
  return what;
}
