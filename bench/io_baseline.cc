// The pure-I/O baseline: reads a file in blocks and writes a given number
// of bytes on standard output, as a conversion would at best.
//   io_baseline FILE OUTPUT_BYTES
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: io_baseline FILE OUTPUT_BYTES\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  // Blocks of 64 KiB, as atkraster reads and writes: larger ones cost page
  // faults and cache misses that atkraster does not pay.
  std::vector<char> block(64 * 1024);
  while (read(fd, block.data(), block.size()) > 0) {
  }
  close(fd);

  unsigned long long remaining = std::strtoull(argv[2], nullptr, 10);
  const std::size_t out_block = 64 * 1024;
  while (remaining > 0) {
    const std::size_t n = remaining < out_block ? remaining : out_block;
    if (write(1, block.data(), n) != static_cast<ssize_t>(n)) return 1;
    remaining -= n;
  }
  return 0;
}
