// The one buffered writer everything goes out through: datastreams, PBM
// images, listings and messages for the page, to a file descriptor or to
// memory. Only this layer moves its fill count: a writer that stores
// straight into the buffer asks for room and then commits what it stored.
#pragma once

#include <cstddef>
#include <string>

#include "common/error.h"

// An output that cannot be made or written.
class output_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};

// The descriptor of standard output, on every system.
constexpr int STANDARD_OUTPUT = 1;

// Writes to a file descriptor, or to memory where there is no file system to
// write to (a browser) or no need of one.
struct output_stream {
  static constexpr std::size_t CAPACITY = 64 * 1024;

  int fd;
  std::string* memory = nullptr;  // if set, bytes are appended to it, not written to fd
  std::size_t used = 0;
  int error = 0;  // errno of the first failed write; 0 while all went well
  unsigned char buffer[CAPACITY];

  explicit output_stream(int descriptor) : fd(descriptor) {}
  explicit output_stream(std::string& to) : fd(-1), memory(&to) {}
};

// Writes out the buffered bytes. After a failed write the stream keeps
// accepting bytes and drops them, so a conversion runs to its end and the
// failure is reported once. Returns false if any write so far has failed.
bool flush_output(output_stream& out);

inline void put_char(output_stream& out, char c) {
  if (out.used == output_stream::CAPACITY) flush_output(out);
  out.buffer[out.used++] = static_cast<unsigned char>(c);
}

// Maps in at once the part of the buffer that the output of an input of
// `input_size` bytes may fill (see map_pages_now): up to 20 times as much,
// as a one-character code of a datastream decodes to up to 20 bytes.
void map_output_pages(output_stream& out, std::size_t input_size);

void put_text(output_stream& out, const char* text);
// Copies `count` bytes in, in chunks the buffer holds.
void put_bytes(output_stream& out, const unsigned char* bytes, std::size_t count);
void put_decimal(output_stream& out, long long value);

// Room for at least `count` bytes (at most CAPACITY) at the end of the
// buffer, to be written straight in and then committed.
inline unsigned char* output_room(output_stream& out, std::size_t count) {
  if (output_stream::CAPACITY - out.used < count) flush_output(out);
  return out.buffer + out.used;
}

// Drops the buffered bytes unwritten: for measuring the work that fills a
// buffer without the writes that empty it.
inline void discard_output(output_stream& out) {
  out.used = 0;
}

// Makes the bytes written into the room, up to `end`, part of the stream.
inline void commit_output(output_stream& out, const unsigned char* end) {
  out.used = static_cast<std::size_t>(end - out.buffer);
}
