#include "format/run_code.h"

#include <algorithm>
#include <cstring>

#include "format/datastream.h"

namespace {

void put_code(output_stream& out, const run_code& code) {
  for (std::uint8_t i = 0; i < code.length; ++i)
    put_char(out, code.text[i]);
}

// A solid run's full chunks are one letter each, set as many at a time as
// the buffer has room for: a blank row of a page is dozens of them.
void put_full_chunks(output_stream& out, const run_code& code, std::uint32_t chunks) {
  if (code.length != 1) {
    for (; chunks > 0; --chunks)
      put_code(out, code);
    return;
  }
  while (chunks > 0) {
    const auto some =
        static_cast<std::uint32_t>(std::min<std::size_t>(chunks, output_stream::CAPACITY / 2));
    unsigned char* room = output_room(out, some);
    std::memset(room, code.text[0], some);
    commit_output(out, room + some);
    chunks -= some;
  }
}

}  // namespace

void write_run(output_stream& out, std::uint8_t byte, std::uint32_t count) {
  const std::uint32_t chunk = longest_code(byte);
  const std::uint32_t full_chunks = (count - 1) / chunk;
  if (full_chunks > 0) put_full_chunks(out, code_of_run(byte, chunk), full_chunks);
  put_code(out, code_of_run(byte, count - full_chunks * chunk));
}
