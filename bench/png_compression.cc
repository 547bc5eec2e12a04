// What PNG out is measured against: the rows of a raw PBM image compressed
// as a 1-bit PNG's image data (a filter byte and the row, through zlib at
// LEVEL), with no PNG around them and nothing written: the compression
// alone. Prints the compressed size.
//   png_compression FILE.pbm LEVEL
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_compression FILE.pbm LEVEL\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  int cols = 0, rows = 0;
  if (file == nullptr || std::fscanf(file, "P4 %d %d", &cols, &rows) != 2) return 1;
  std::fgetc(file);
  z_stream stream{};
  deflateInit(&stream, std::atoi(argv[2]));
  std::vector<unsigned char> row(1 + (static_cast<std::size_t>(cols) + 7) / 8), out(64 * 1024);
  unsigned long long compressed = 0;
  for (int y = 0; y <= rows; ++y) {
    const bool last = y == rows;
    if (!last && std::fread(row.data() + 1, 1, row.size() - 1, file) != row.size() - 1) return 1;
    stream.next_in = row.data();
    stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
    int status;
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      compressed += out.size() - stream.avail_out;
    } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
  }
  deflateEnd(&stream);
  std::fclose(file);
  std::printf("%llu\n", compressed);
  return 0;
}
