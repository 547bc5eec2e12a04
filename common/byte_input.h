// Bytes from a file, standard input or memory, read through a buffer of our
// own so that readers can take many at once straight from it. The PBM reader
// and the datastream reader both take their bytes here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "common/error.h"

// An input that cannot be opened or read.
class input_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};

constexpr std::size_t INPUT_BUFFER_SIZE = 64 * 1024;

// The descriptor of standard input, on every system.
constexpr int STANDARD_INPUT = 0;

// Closes a file of its own when it goes (close_input): an input is moved,
// never copied, so that one owner closes it.
struct byte_input {
  std::string name;  // as messages show it: the path, or "standard input"
  int fd = -1;       // where more bytes come from; -1 for bytes in memory
  bool owns_fd = false;
  std::unique_ptr<unsigned char[]> buffer;  // INPUT_BUFFER_SIZE bytes, for fd
  const unsigned char* next = nullptr;      // the bytes read but not yet taken:
  const unsigned char* end = nullptr;       // [next, end)
  int read_error = 0;                       // errno of a failed read
  // Set once a read finds the end: a terminal gives an end of input once,
  // and is not asked again.
  bool ended = false;
  // The size of a regular file, or SIZE_MAX where it is not known (a pipe).
  std::size_t file_size = SIZE_MAX;

  byte_input() = default;
  byte_input(byte_input&& other) noexcept;
  byte_input& operator=(byte_input&& other) noexcept;
  ~byte_input();
};

// Opens `name` for reading; "-" is standard input. A directory is refused.
byte_input open_input(const char* name);

// An input over `size` bytes in memory, which must outlive it.
byte_input input_from_memory(const unsigned char* bytes, std::size_t size, std::string name);

// Closes a file of our own. From a shared input that can seek, the bytes
// read but not taken go back, so that its next reader starts right after
// what was taken. An input is closed once; it closes itself if it is not.
void close_input(byte_input& input);

// Reads more, keeping the bytes not yet taken at the front of the buffer.
// Returns false at the end of the input, or on a read error (kept in
// input.read_error).
bool fill_buffer(byte_input& input);

// The next byte, or EOF.
inline int next_byte(byte_input& input) {
  if (input.next == input.end && !fill_buffer(input)) return EOF;
  return *input.next++;
}

// Gives back the byte just taken by next_byte (nothing after EOF).
inline void give_back(byte_input& input, int c) {
  if (c != EOF) --input.next;
}

// True once at least `count` (at most INPUT_BUFFER_SIZE) bytes are ready at
// input.next; false if the input ends first.
inline bool have_bytes(byte_input& input, std::size_t count) {
  while (static_cast<std::size_t>(input.end - input.next) < count) {
    if (!fill_buffer(input)) return false;
  }
  return true;
}

// Copies the next `count` bytes to `to`, past the buffer when they are many.
// Returns how many there were before the input ended.
std::size_t take_bytes(byte_input& input, unsigned char* to, std::size_t count);

// What it means that the input ran out where data belonged: the system's
// reason after a read error ("read error: Input/output error"), otherwise
// `what`.
std::string short_read(const byte_input& input, const std::string& what);
