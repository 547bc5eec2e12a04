/*
 * Collects bytes in a fixed buffer and empties it into a string or a descriptor when room runs
 * out. The first failed write is kept in out.error, and later flushes then drop their bytes.
 */
#include "common/output_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/page_mapping.h"
#include "common/system_files.h"

bool flush_output(output_stream& out) {
  if (out.memory != nullptr) {
    out.memory->append(reinterpret_cast<const char*>(out.buffer), out.used);
    out.used = 0;
    return true;
  }
  std::size_t done = 0;
  // A write may accept only part of the bytes, so the loop goes on from `done`.
  while (out.error == 0 && done < out.used) {
    const std::int64_t written = write_some(out.fd, out.buffer + done, out.used - done);
    if (written < 0) {
      out.error = errno;
    } else {
      done += static_cast<std::size_t>(written);
    }
  }
  out.used = 0;
  return out.error == 0;
}

void map_output_pages(output_stream& out, std::size_t input_size) {
  constexpr std::size_t MOST_GROWTH = 20;
  // Capped at SIZE_MAX, as a product that wrapped around would give too small a size.
  const std::size_t expected =
      input_size > SIZE_MAX / MOST_GROWTH ? SIZE_MAX : MOST_GROWTH * input_size;
  map_pages_now(out.buffer, std::min(output_stream::CAPACITY, expected));
}

void put_text(output_stream& out, const char* text) {
  while (*text != '\0')
    put_char(out, *text++);
}

void put_bytes(output_stream& out, const unsigned char* bytes, std::size_t count) {
  for (std::size_t done = 0; done < count;) {
    const std::size_t chunk = std::min(count - done, output_stream::CAPACITY);
    unsigned char* to = output_room(out, chunk);
    std::memcpy(to, bytes + done, chunk);
    commit_output(out, to + chunk);
    done += chunk;
  }
}

void put_decimal(output_stream& out, long long value) {
  char digits[24];
  int length = 0;
  // Negating as unsigned also works for the lowest long long, whose magnitude does not fit the
  // signed type.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    // Digits come out last first, 42 as '2' then '4', and are put in reverse below.
    digits[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) put_char(out, '-');
  while (length > 0)
    put_char(out, digits[--length]);
}
