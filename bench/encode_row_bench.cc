// Microbenchmarks of the hot loops: encoding packed rows of three kinds
// (bytes of output a second), the P4 and P1 row reads (pixels a second) and
// the decoder's row reads (characters of datastream a second).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bench/test_images.h"
#include "conversion/decode.h"
#include "imagelib/pbm_reader.h"
#include "imagelib/pbm_writer.h"
#include "raster/raster_writer.h"

namespace {

constexpr int WIDTH = 10000;
// Tall enough that the processor cannot learn the rows' branches by heart, as
// it does when a short band comes round again and again: the program never
// sees a row twice, and a loop whose exit it learns runs faster here than there.
constexpr int ROWS = 1024;

bitmap image_of_kind(int kind) {
  switch (kind) {
    case 0: {
      bitmap page = document_page(1);  // a band of text lines from the page
      page.pixels.erase(page.pixels.begin(), page.pixels.begin() + 600L * page.cols);
      page.pixels.resize(static_cast<std::size_t>(page.cols) * ROWS);
      page.rows = ROWS;
      return page;
    }
    case 1:
      return dithered_photo(WIDTH, ROWS);
    default:
      return noise(WIDTH, ROWS, 7);
  }
}

// The kernel set a benchmark's second argument names, as its label; none,
// and the benchmark skipped, where this processor does not run that set.
const kernel_set* kernel_set_of(benchmark::State& state) {
  const auto set = static_cast<std::size_t>(state.range(1));
  if (set >= kernel_sets().size()) {
    state.SkipWithError("no such kernel set here");
    return nullptr;
  }
  state.SetLabel(kernel_sets()[set].name);
  return &kernel_sets()[set];
}

// Packed rows, as the program encodes them, with each kernel set this
// processor runs.
void encode_rows(benchmark::State& state) {
  const bitmap image = image_of_kind(static_cast<int>(state.range(0)));
  const kernel_set* set = kernel_set_of(state);
  if (set == nullptr) return;
  const kernel_set& kernels = *set;
  static output_stream out(open("/dev/null", O_WRONLY));
  const packed_image rows = packed_rows(image);
  std::size_t bytes_per_image = 0;  // each row line fits the buffer, so count them one by one
  for (const std::vector<std::uint8_t>& row : rows) {
    flush_output(out);
    encode_packed_row(out, row.data(), image.cols, kernels);
    bytes_per_image += out.used;
  }
  for (auto _ : state) {
    for (const std::vector<std::uint8_t>& row : rows)
      encode_packed_row(out, row.data(), image.cols, kernels);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes_per_image * state.iterations()));
}
BENCHMARK(encode_rows)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->ArgNames({"document/dithered/noise", "set"});

std::string pbm_bytes(const bitmap& image, bool plain) {
  const std::string path = "/tmp/atkraster-row-bench.pbm";
  plain ? write_plain_pbm(image, path) : write_raw_pbm(image, path);
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  for (int c; (c = std::fgetc(file)) != EOF;)
    bytes += static_cast<char>(c);
  std::fclose(file);
  unlink(path.c_str());
  return bytes;
}

void read_rows(benchmark::State& state) {
  const bitmap image = image_of_kind(static_cast<int>(state.range(1)));
  std::string bytes = pbm_bytes(image, state.range(0) == 1);
  const kernel_set& kernels = best_kernel_set();
  for (auto _ : state) {
    pbm_reader reader{input_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        bytes.size(), "memory"),
                      kernels};
    const image_header header = reader.read_header();
    for (int r = 0; r < header.rows; ++r)
      benchmark::DoNotOptimize(reader.read_row(nullptr));
  }
  state.SetItemsProcessed(state.iterations() * image.cols * image.rows);
}
// Rows read packed, as the program reads them.
BENCHMARK(read_rows)->ArgsProduct({{0, 1}, {0, 2}})->ArgNames({"plain", "document/dithered/noise"});

// Datastreams of each kind decoded with each kernel set this processor runs.
void decode_rows(benchmark::State& state) {
  const bitmap image = image_of_kind(static_cast<int>(state.range(0)));
  const kernel_set* set = kernel_set_of(state);
  if (set == nullptr) return;
  const kernel_set& kernels = *set;
  static output_stream out(open("/dev/null", O_WRONLY));
  const int datastream_fd =
      open("/tmp/atkraster-decode-bench.atk", O_RDWR | O_CREAT | O_TRUNC, 0600);
  output_stream datastream(datastream_fd);
  write_raster_header(datastream, image.cols, image.rows);
  for (const std::vector<std::uint8_t>& row : packed_rows(image))
    encode_packed_row(datastream, row.data(), image.cols, best_kernel_set());
  write_raster_trailer(datastream);
  flush_output(datastream);
  std::string text(static_cast<std::size_t>(lseek(datastream_fd, 0, SEEK_END)), '\0');
  if (pread(datastream_fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    state.SkipWithError("cannot read the datastream back");
  close(datastream_fd);
  unlink("/tmp/atkraster-decode-bench.atk");
  for (auto _ : state) {
    raster_reader reader{input_from_memory(reinterpret_cast<const unsigned char*>(text.data()),
                                           text.size(), "memory"),
                         kernels};
    pbm_writer writer(out);
    decode_rasters(reader, writer);
    discard_output(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(decode_rows)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->ArgNames({"document/dithered/noise", "set"});

}  // namespace
