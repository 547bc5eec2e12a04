/*
 * Makes an input's bytes reachable at any offset, from one block of memory or through a named
 * file's descriptor, and read_held serves both alike. What is held may only borrow: the bytes of
 * an input already in memory, or its descriptor, are not copied, so that input must outlast it.
 */
#include "pictures/held_input.h"

#include <algorithm>
#include <cstring>

#include "common/system_files.h"
#include "pictures/picture_memory.h"

held_input hold_in_memory(byte_input& input) {
  held_input held;
  if (input.fd < 0) {
    held.bytes = input.next;
    held.size = static_cast<std::size_t>(input.end - input.next);
    input.next = input.end;
    return held;
  }
  // A file's size says how much room; a pipe's bytes are gathered in rooms
  // that double until they hold all.
  std::size_t room = input.file_size != SIZE_MAX ? input.file_size + 1 : INPUT_BUFFER_SIZE;
  for (;;) {
    row_buffer larger = picture_memory(input.name, room, "the whole file, which is read whole,");
    if (held.size > 0) std::memcpy(larger.get(), held.holding.get(), held.size);
    held.holding = std::move(larger);
    held.size += take_bytes(input, held.holding.get() + held.size, room - held.size);
    if (input.read_error != 0)
      throw picture_error(input.name + ": " + short_read(input, "read error"));
    // Only a room left part empty shows the end, hence the extra byte: a 10-byte file fills 10 of
    // 11 and stops after one round.
    if (held.size < room) break;
    // Past half the limit the next room is one byte over it, which picture_memory refuses, so
    // doubling cannot overflow.
    room = room > MOST_PICTURE_MEMORY / 2 ? MOST_PICTURE_MEMORY + 1 : 2 * room;
  }
  held.bytes = held.holding.get();
  return held;
}

held_input hold_for_reading_anywhere(byte_input& input) {
  if (!input.owns_fd || input.file_size == SIZE_MAX) return hold_in_memory(input);
  held_input held;
  held.fd = input.fd;
  held.size = input.file_size;
  return held;
}

std::size_t read_held(const held_input& held, std::uint64_t offset, std::uint8_t* to,
                      std::size_t count) {
  if (offset >= held.size) return 0;
  // With 100 bytes held, 20 asked at 90 become 10; the test above keeps the subtraction from
  // wrapping.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, held.size - offset));
  if (held.bytes != nullptr) {
    std::memcpy(to, held.bytes + offset, count);
    return count;
  }
  std::size_t done = 0;
  while (done < count) {
    const std::int64_t got = read_at(held.fd, offset + done, to + done, count - done);
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}
