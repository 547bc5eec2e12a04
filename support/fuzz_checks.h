// The properties the fuzz targets check, shared with the test that replays
// their corpus. Each returns what went wrong, or "" if nothing did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The fuzz targets cap the image size so that the fuzzer is not kept busy
// allocating rows; the program itself takes the full signed 32-bit range.
constexpr int FUZZ_MAX_DIMENSION = 1 << 16;

struct kernel_set;

// The kernel set the checks run the program's loops with, where they use
// one, and compare every other set with: the one ATKRASTER_FUZZ_KERNELS
// names, or the best this processor runs. Exits if it names a set that this
// processor does not run.
const kernel_set& kernel_set_under_test();

// Converts `data` as the program does (image layer, then writer). Bad input
// must fail with pbm_error; accepted input must give a datastream that the
// strict reader decodes back to the pixels the image layer read.
std::string check_conversion(const std::uint8_t* data, std::size_t size);

// Feeds `data` to the strict datastream reader; what it accepts must encode
// back to a datastream that decodes to the same pixels.
std::string check_datastream_reader(const std::uint8_t* data, std::size_t size);

// The picture formats with a fuzz target of their own, by the names the
// targets and their corpora take (png_fuzzer, fuzz/corpus/png).
enum class file_format;
struct fuzzed_format {
  const char* name;
  file_format format;
};
extern const fuzzed_format FUZZED_FORMATS[7];

// Reads `data` as a picture of `format` straight through its reader, as the
// program reads one, by a threshold and by error diffusion. Bad input must
// fail with the program's errors, both ways alike; a picture read must give
// a whole datastream of its size. Pictures over FUZZ_MAX_PIXELS are left
// unread, so that the fuzzer is not kept busy decoding a few large ones.
std::string check_picture(file_format format, const std::uint8_t* data, std::size_t size);

// Decodes `data` as the program does with -d. What the strict reader accepts
// the decoder must accept, giving the same pixels; every image the decoder
// writes must encode to a datastream that decodes back to it. Going on past
// damage (-d -o, --list), each raster that the strict reader accepts on its
// own comes out exact whatever surrounds it, and a damaged raster's file is
// a whole PBM of the rows it kept.
std::string check_decoding(const std::uint8_t* data, std::size_t size);
