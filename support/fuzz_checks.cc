/*
 * Runs arbitrary bytes through the program's encoder, decoder and picture readers and compares the
 * results with slower, simpler counterparts. Input that is refused with the expected error mostly
 * ends a check without a fault; input that is accepted must hold up when read back by
 * read_datastream or encoded and decoded again. Conversion and decoding are also repeated with the
 * other kernel sets, whose output must equal that of the set under test. Output goes into a
 * captured_output, so that it can be compared as a string.
 */
#include "support/fuzz_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "conversion/decode.h"
#include "conversion/encode.h"
#include "format/datastream.h"
#include "format/file_kinds.h"
#include "format/packed_row.h"
#include "format/pbm_format.h"
#include "imagelib/pbm_calls.h"
#include "imagelib/pbm_writer.h"
#include "imagelib/pnm_reader.h"
#include "pictures/picture_readers.h"
#include "pipeline/copy_rows.h"
#include "raster/raster_writer.h"
#include "support/bitmap.h"
#include "support/captured_output.h"
#include "support/datastream_reader.h"

namespace {

// After `kernels`, the next set this processor runs other than `tested`,
// or none.
const kernel_set* next_kernel_set(const kernel_set* kernels, const kernel_set& tested) {
  const std::vector<kernel_set>& sets = kernel_sets();
  // Walks the sets by address, the tested one first. With sets A, B, C and B tested the order is
  // B, A, C: B leads to index 0, A leads to index 1, which is B and is skipped, and C leads past
  // the end to null.
  std::size_t next = kernels == &tested ? 0 : static_cast<std::size_t>(kernels - sets.data()) + 1;
  if (next < sets.size() && &sets[next] == &tested) ++next;
  return next < sets.size() ? &sets[next] : nullptr;
}

// Reads the datastream strictly and describes the first difference from the expected size or
// pixels; an empty string means none. A datastream that cannot be read is a fault here, because
// the program's own writer made it.
std::string compare(const std::string& datastream, int cols, int rows,
                    const packed_image& expected) {
  try {
    const decoded_raster decoded = read_datastream(datastream);
    if (decoded.cols != cols || decoded.rows != rows) return "datastream has the wrong size";
    if (decoded.packed_rows != expected) return "datastream decodes to other pixels";
  } catch (const datastream_error& error) {
    return std::string("writer made a bad datastream: ") + error.what();
  }
  return "";
}

// The padding bits below a row's last pixel set to 0.
void clear_padding(packed_image& rows, int cols) {
  // back() needs a row that is not empty, which holds because rows are stored only when there is
  // at least one column.
  for (std::vector<std::uint8_t>& row : rows)
    row.back() = static_cast<std::uint8_t>(row.back() & last_byte_mask(cols));
}

}  // namespace

const kernel_set& kernel_set_under_test() {
  // Chosen on the first call and kept, so that the checks of one process use the same set even if
  // the environment changes later.
  static const kernel_set& chosen = [&]() -> const kernel_set& {
    const char* name = std::getenv("ATKRASTER_FUZZ_KERNELS");
    if (name == nullptr || *name == '\0') return best_kernel_set();
    for (const kernel_set& kernels : kernel_sets()) {
      // Through string_view the characters are compared; two plain pointers would compare by
      // address.
      if (std::string_view(kernels.name) == name) return kernels;
    }
    std::fprintf(stderr, "ATKRASTER_FUZZ_KERNELS: this processor runs no kernel set %s\n", name);
    // Carrying on with another set would let a run pass without having tried the set that was
    // asked for.
    std::exit(2);
  }();
  return chosen;
}

std::string check_conversion(const std::uint8_t* data, std::size_t size) {
  // The pixels as the image layer reads them, row by row, with the plain
  // kernels, to compare with.
  pbm_reader input{input_from_memory(data, size, "fuzz input"), kernel_sets()[0]};
  packed_image image;
  int cols = 0, rows = 0, format = 0;
  try {
    pbm_readpbminit(input, &cols, &rows, &format);
    if (cols < 0 || rows < 0) return "header gave a negative size";
    // Too large to be worth reading, which is no fault. This comes before the row is allocated, so
    // the header alone cannot cause a big allocation here.
    if (cols > FUZZ_MAX_DIMENSION || rows > FUZZ_MAX_DIMENSION) return "";
    const auto row = pm_allocrow(cols, 1);
    // Nothing is stored for an image without columns, to match what read_datastream returns for
    // it.
    for (int r = 0; r < rows && cols > 0; ++r) {
      pbm_readpbmrow(input, row.get(), cols, format);
      // Packing keeps just the low bit, so a pixel of 2 would pass as 0 if it were not caught
      // first.
      for (int c = 0; c < cols; ++c) {
        if (row[c] > 1) return "row read gave a pixel other than 0 or 1";
      }
      image.push_back(pack_pixels_plainly(row.get(), cols));
    }
  } catch (const atkraster_error&) {
    // The image layer refused the input, so there are no pixels to compare a conversion with.
    return "";
  }
  // The program's own loop with the set under test, then with each other
  // set: all must agree.
  std::string datastream;
  const kernel_set& tested = kernel_set_under_test();
  for (const kernel_set* kernels = &tested; kernels != nullptr;
       kernels = next_kernel_set(kernels, tested)) {
    captured_output out;
    try {
      // Each set gets a fresh input over the same bytes and an output of its own, so nothing
      // carries over from the pass before.
      encode_image(input_from_memory(data, size, "fuzz input"), {}, *kernels, out.stream());
    } catch (const atkraster_error& error) {
      return std::string("conversion failed where the image layer did not: ") + error.what();
    }
    // The first pass, with the set under test, gives the reference. The others must match it byte
    // for byte, so decoding it once at the end covers them all.
    if (datastream.empty()) datastream = out.text();
    if (out.text() != datastream)
      return std::string("kernel set ") + kernels->name + " differs from " + tested.name;
  }
  return compare(datastream, cols, rows, image);
}

std::string check_datastream_reader(const std::uint8_t* data, std::size_t size) {
  decoded_raster decoded;
  try {
    // The size is passed along because the data may hold zero bytes, at which a plain C string
    // would end.
    decoded = read_datastream(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const datastream_error&) {
    return "";
  }
  // The padding bits below the last pixel are not pixels: encoding drops them.
  captured_output out;
  write_raster_header(out.stream(), decoded.cols, decoded.rows);
  for (const std::vector<std::uint8_t>& packed : decoded.packed_rows) {
    // Back to a byte a pixel, the form encode_row takes; the padding bits are not copied.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(decoded.cols));
    for (int c = 0; c < decoded.cols; ++c)
      pixels[c] = (packed[c / 8] >> (7 - c % 8)) & 1;
    encode_row(out.stream(), pixels.data(), decoded.cols);
  }
  write_raster_trailer(out.stream());
  // Done after encoding and before comparing: with 10 columns, a last byte of ff in the input
  // comes back as c0, and both sides must then say c0.
  clear_padding(decoded.packed_rows, decoded.cols);
  return compare(out.text(), decoded.cols, decoded.rows, decoded.packed_rows);
}

namespace {

// Decodes with the program's own loop; false if it refused the data.
bool decode_to_pbm(const std::string& data, std::string& pbm,
                   const kernel_set& kernels = kernel_set_under_test()) {
  // The reader is made anew for each call, so the same data can be decoded with one kernel set
  // after another.
  raster_reader reader{input_from_memory(reinterpret_cast<const unsigned char*>(data.data()),
                                         data.size(), "fuzz input"),
                       kernels};
  captured_output out;
  try {
    pbm_writer writer(out.stream());
    decode_rasters(reader, writer);
  } catch (const atkraster_error&) {
    // pbm is left as it was. Callers that start with an empty string can therefore compare two
    // refusals and find them equal.
    return false;
  }
  pbm = out.text();
  return true;
}

// The PBM file the decoder should write for this raster. The raster is taken by value because its
// padding bits are cleared on the way.
std::string pbm_of(decoded_raster raster) {
  std::string pbm = "P4\n" + std::to_string(raster.cols) + " " + std::to_string(raster.rows) + "\n";
  clear_padding(raster.packed_rows, raster.cols);
  for (const std::vector<std::uint8_t>& row : raster.packed_rows)
    pbm.append(row.begin(), row.end());
  return pbm;
}

// Splits the decoder's output into its images, encodes each and decodes
// the datastream again: each must come back byte for byte.
std::string check_images_round_trip(const std::string& pbm) {
  byte_input images = input_from_memory(reinterpret_cast<const unsigned char*>(pbm.data()),
                                        pbm.size(), "decoded images");
  try {
    // Several rasters give several images one after another, and the loop goes on until the bytes
    // are used up; empty output passes at once.
    while (images.next != images.end) {
      // Noted before the input is moved into the reader, to mark where this image begins.
      const unsigned char* start = images.next;
      pbm_reader image(std::move(images), kernel_set_under_test());
      captured_output datastream;
      raster_writer writer(datastream.stream(), kernel_set_under_test());
      copy_rows(image, writer);
      // Takes the input back, now standing just past this image. Both the comparison below and the
      // next pass depend on that position.
      images = std::move(image.bytes);
      std::string again;
      if (!decode_to_pbm(datastream.text(), again)) return "decoder refused the encoder's output";
      if (again != std::string(start, images.next)) return "an image did not survive a round trip";
    }
  } catch (const atkraster_error& error) {
    return std::string("decoder wrote a bad PBM image: ") + error.what();
  }
  return "";
}

// What decoding that goes on past damage gave for one raster.
struct kept_raster {
  // Held by pointer because the vector of these records grows during decoding, while the writer
  // and the decoding loop go on using the addresses. The image is declared before the writer, so
  // the writer is destroyed first, while the stream it writes to still exists.
  std::unique_ptr<captured_output> image;  // none for a fault in its start
  std::unique_ptr<pbm_writer> writer;
  raster_object raster;
  std::int32_t rows_done = 0;
  // Stays false if decoding stops before the raster's end step is called.
  bool whole = false;
};

std::vector<kept_raster> decode_each(const std::string& text) {
  raster_reader reader{input_from_memory(reinterpret_cast<const unsigned char*>(text.data()),
                                         text.size(), "fuzz input"),
                       kernel_set_under_test()};
  std::vector<kept_raster> kept;
  raster_steps steps;
  steps.begin = [&](long long number, const raster_object&) -> row_sink* {
    // Numbers count from 1, so the record of raster 3 is the third and back() is the current one.
    kept.resize(static_cast<std::size_t>(number));
    kept.back().image = std::make_unique<captured_output>();
    kept.back().writer = std::make_unique<pbm_writer>(kept.back().image->stream());
    return kept.back().writer.get();
  };
  steps.end = [&](long long number, const raster_object& raster, std::int32_t rows_done,
                  const raster_error* fault) {
    // Makes the record if the raster failed before its begin step; otherwise the size is already
    // right and nothing changes.
    kept.resize(static_cast<std::size_t>(number));
    kept.back().raster = raster;
    kept.back().rows_done = rows_done;
    kept.back().whole = fault == nullptr;
  };
  try {
    // Damage can still end in an error after the last raster. What was gathered up to then is kept
    // and judged by the caller.
    decode_each_raster(reader, steps);
  } catch (const atkraster_error&) {
  }
  return kept;
}

// Where each begin text of `text` that is not quoted (after an odd number of
// backslashes) starts.
std::vector<std::size_t> begin_texts(const std::string& text) {
  std::vector<std::size_t> found;
  for (std::size_t at = text.find(RASTER_BEGIN_TEXT); at != std::string::npos;
       at = text.find(RASTER_BEGIN_TEXT, at + 1)) {
    // Counts the backslashes just before the match: none or two leave it a real beginning, one or
    // three make it quoted.
    std::size_t backslashes = 0;
    while (backslashes < at && text[at - 1 - backslashes] == '\\')
      ++backslashes;
    if (backslashes % 2 == 0) found.push_back(at);
  }
  return found;
}

std::string check_keep_going(const std::string& text) {
  const std::vector<kept_raster> kept = decode_each(text);
  const std::vector<std::size_t> begins = begin_texts(text);
  // From here on record k belongs to begin text k, which holds only if the counts are equal.
  if (kept.size() != begins.size()) return "going on past damage missed a raster or found more";
  const std::string end_line = "\\enddata{raster, 1}\n";
  for (std::size_t k = 0; k < begins.size(); ++k) {
    // The first end line after the beginning. If another raster begins in between, the strict
    // reader refuses the piece and nothing is asked of it.
    const std::size_t end = text.find(end_line, begins[k]);
    if (end == std::string::npos) continue;
    try {
      const decoded_raster strict =
          read_datastream(text.substr(begins[k], end + end_line.size() - begins[k]));
      if (!kept[k].whole || kept[k].image->text() != pbm_of(strict))
        return "a whole raster among damaged ones did not come out exact";
    } catch (const datastream_error&) {
    }
  }
  for (const kept_raster& one : kept) {
    // Left are the damaged rasters that have an image and at least one finished row.
    if (one.whole || one.image == nullptr || one.rows_done == 0) continue;
    const raster_object& raster = one.raster;
    // As -o keeps it: the header it wrote, the same length, cut to the rows.
    const std::size_t header = pbm_raw_header(raster.cols, raster.rows).size();
    const std::string image = one.image->text();
    // Replaces the full header by one that gives just the finished rows. The min keeps substr from
    // throwing when the image is shorter than its header.
    const std::string cut = pbm_cut_header(raster.cols, raster.rows, one.rows_done) +
                            image.substr(std::min(header, image.size()));
    pbm_reader file(input_from_memory(reinterpret_cast<const unsigned char*>(cut.data()),
                                      cut.size(), "kept rows"),
                    kernel_set_under_test());
    try {
      int cols = 0, rows = 0, format = 0;
      pbm_readpbminit(file, &cols, &rows, &format);
      const auto row = pm_allocrow(cols, 1);
      for (int r = 0; r < rows && cols > 0; ++r)
        pbm_readpbmrow(file, row.get(), cols, format);
      // Leftover bytes are a fault too: they would mean that part of an unfinished row stayed in
      // the file.
      if (cols != raster.cols || rows != one.rows_done || file.bytes.next != file.bytes.end)
        return "a damaged raster's file is not its rows decoded whole";
    } catch (const atkraster_error&) {
      return "a damaged raster's file is not a whole PBM image";
    }
  }
  return "";
}

}  // namespace

std::string check_decoding(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string pbm;
  const bool decoded = decode_to_pbm(text, pbm);
  const kernel_set& tested = kernel_set_under_test();
  // Starts after the tested set, which has already given the result to compare with.
  for (const kernel_set* kernels = next_kernel_set(&tested, tested); kernels != nullptr;
       kernels = next_kernel_set(kernels, tested)) {
    std::string other;
    // Two refusals agree as well, since both strings are then still empty.
    if (decode_to_pbm(text, other, *kernels) != decoded || other != pbm)
      return std::string("kernel set ") + kernels->name + " decodes otherwise than " + tested.name;
  }
  // A refusal by the strict reader proves nothing, as the decoder may accept more; only what the
  // strict reader takes binds the decoder.
  try {
    const decoded_raster strict = read_datastream(text);
    if (!decoded) return "decoder refused a datastream that the strict reader took";
    if (pbm != pbm_of(strict)) return "decoder and strict reader give different images";
  } catch (const datastream_error&) {
  }
  if (decoded) {
    if (std::string fault = check_images_round_trip(pbm); !fault.empty()) return fault;
  }
  // Runs even when plain decoding refused the text, since damaged text is what it is about.
  return check_keep_going(text);
}

// The last entry stands for several kinds of file: picture_reader treats pgm, ppm and pam alike
// and goes by the magic number in the data.
const fuzzed_format FUZZED_FORMATS[7] = {
    {"png", file_format::png},   {"jpeg", file_format::jpeg}, {"gif", file_format::gif},
    {"tiff", file_format::tiff}, {"webp", file_format::webp}, {"bmp", file_format::bmp},
    {"pnm", file_format::pam},
};

namespace {

// 4194304 pixels, so a picture of 2048 by 2048 is just allowed.
constexpr long long FUZZ_MAX_PIXELS = 1 << 22;

// A picture over FUZZ_MAX_PIXELS is refused as its header is read.
class size_cap final : public row_filter {
 public:
  using row_filter::row_filter;
  image_header read_header() override {
    const image_header header = from_.read_header();
    // Widened before multiplying, because two 32-bit sides can have a product that does not fit 32
    // bits.
    if (static_cast<long long>(header.cols) * header.rows > FUZZ_MAX_PIXELS)
      throw atkraster_error("larger than the fuzzer reads");
    return header;
  }
};

// The reader of `format` over the bytes, or none where this build has none.
std::unique_ptr<row_source> picture_reader(file_format format, const std::uint8_t* data,
                                           std::size_t size) {
  byte_input input = input_from_memory(data, size, "fuzz input");
  if (format == file_format::pgm || format == file_format::ppm || format == file_format::pam) {
    // P2, P3, P5, P6 and P7 go on; P1 and P4 do not. The size is tested first, so that data[1]
    // exists when it is looked at.
    if (size < 2 || data[0] != 'P' || data[1] < '2' || data[1] > '7' || data[1] == '4')
      return nullptr;
    return std::make_unique<pnm_reader>(std::move(input));
  }
  return open_picture(std::move(input), kind_of_format(format));
}

}  // namespace

std::string check_picture(file_format format, const std::uint8_t* data, std::size_t size) {
  std::string fault;
  int read = 0;
  // Both methods start from a new reader over the same bytes, since reading uses a reader up.
  for (const one_bit_method method : {one_bit_method::threshold, one_bit_method::floyd_steinberg}) {
    std::unique_ptr<row_source> reader = picture_reader(format, data, size);
    if (reader == nullptr) return "";
    size_cap capped(*reader);
    captured_output out;
    raster_writer writer(out.stream(), kernel_set_under_test());
    try {
      convert_rows(capped, {128, method, false}, kernel_set_under_test(), writer);
    } catch (const atkraster_error&) {
      // Not a fault yet: the count below tells whether the other method refused the picture too.
      continue;
    }
    ++read;
    try {
      // Called for its checks alone; there are no reference pixels here, so the decoded rows are
      // dropped.
      read_datastream(out.text());
    } catch (const datastream_error& error) {
      return std::string("a picture read gave a bad datastream: ") + error.what();
    }
  }
  // 0 means refused both ways and 2 read both ways, and either is fine.
  return read == 1 ? "the picture was read one way and not the other" : "";
}
