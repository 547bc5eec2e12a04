// The program's loops for the browser page, bytes in and bytes out, through
// no file system: a PBM image to its datastream, and ATK data to every
// raster in it, going on past damage as -d -o does.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/program.h"
#include "conversion/decode.h"
#include "conversion/encode.h"
#include "format/file_kinds.h"
#include "format/packed_row.h"
#include "imagelib/pbm_writer.h"
#include "pipeline/rows_in_memory.h"
#include "raster/raster_writer.h"

namespace {

using emscripten::val;

// A line as the program writes it on standard error.
std::string message(const std::string& what) {
  return std::string(PROGRAM_NAME) + ": " + what;
}

// The kind the first bytes, a Uint8Array, announce, or nullptr for none.
const file_kind* kind_of(const val& start) {
  const auto bytes = emscripten::convertJSArrayToNumberVector<unsigned char>(start);
  return file_kind_of(bytes.data(), bytes.size());
}

// Whether the first bytes are those of an image (a PBM image, or a picture)
// rather than data to decode.
bool is_image(const val& start) {
  const file_kind* kind = kind_of(start);
  return kind != nullptr &&
         (kind->family == file_family::pbm || kind->family == file_family::picture);
}

bool is_pbm(const val& start) {
  const file_kind* kind = kind_of(start);
  return kind != nullptr && kind->family == file_family::pbm;
}

// What the first bytes announce ("a PDF document"), or "" for nothing known.
std::string kind_name(const val& start) {
  const file_kind* kind = kind_of(start);
  return kind != nullptr ? kind->name : "";
}

std::string version() {
  return std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION + ", kernels: " + best_kernel_set().name;
}

// One input and what the program made of it. The page copies the input
// into the module's memory and the output out of it, each in one step:
// passing bytes one call at a time would cost more than the work.
class page_session {
 public:
  // Where the page puts the next input's `size` bytes.
  std::uintptr_t input_room(std::size_t size) {
    input_.resize(size);
    output_.clear();
    // Room reserved once for the common case: a datastream is a little over
    // twice a raw image at most. Decoding gives up to 20 bytes a character,
    // and the string grows past the room then.
    output_.reserve(2 * size + output_stream::CAPACITY);
    return reinterpret_cast<std::uintptr_t>(input_.data());
  }
  std::uintptr_t output_at() const { return reinterpret_cast<std::uintptr_t>(output_.data()); }
  std::size_t output_size() const { return output_.size(); }

  // The input as a PBM image to its datastream, the output: {error}, ""
  // if all went well.
  val convert(const std::string& name) {
    val result = val::object();
    auto out = std::make_unique<output_stream>(output_);
    try {
      encode_image(input_from_memory(input_.data(), input_.size(), name), one_bit_settings{},
                   best_kernel_set(), *out);
      result.set("error", std::string());
    } catch (const atkraster_error& error) {
      result.set("error", message(error.what()));
    }
    flush_output(*out);
    return result;
  }

  // The input as the RGBA pixels of a picture `width` by `height` the
  // browser decoded, made 1-bit with these settings (`method` 0 threshold,
  // 1 Floyd-Steinberg, 2 Atkinson), the output as its datastream or, with
  // `as_pbm`, as a raw PBM image: {error}, "" if all went well.
  val picture(const std::string& name, std::int32_t width, std::int32_t height, int threshold,
              int method, bool invert, bool as_pbm) {
    val result = val::object();
    output_.clear();  // the input stays, to be made 1-bit again another way
    auto out = std::make_unique<output_stream>(output_);
    try {
      const std::size_t pixels = static_cast<std::size_t>(std::max(width, 0)) *
                                 static_cast<std::size_t>(std::max(height, 0));
      if (width < 0 || height < 0 || input_.size() != 4 * pixels)
        throw atkraster_error(name + ": the picture's pixels do not fill " + std::to_string(width) +
                              " by " + std::to_string(height));
      rows_in_memory picture(input_.data(), {width, height, row_format::rgba}, name);
      const one_bit_settings settings{
          threshold, static_cast<one_bit_method>(std::clamp(method, 0, 2)), invert};
      const kernel_set& kernels = best_kernel_set();
      if (as_pbm) {
        pbm_writer writer(*out);
        convert_rows(picture, settings, kernels, writer);
      } else {
        raster_writer writer(*out, kernels);
        convert_rows(picture, settings, kernels, writer);
      }
      result.set("error", std::string());
    } catch (const atkraster_error& error) {
      result.set("error", message(error.what()));
    }
    flush_output(*out);
    return result;
  }

  // Every raster of the input, going on past damage as -d -o does: {error,
  // rasters: [{number, id, width, height, rowsDone, rowsAt, rowsSize,
  // fault}]}, each raster's rows decoded whole at rowsAt in the output,
  // packed, the leftmost pixel in the high bit. Calls `progress` with the
  // part of the input read as each raster begins.
  val rasters(const std::string& name, val progress) {
    val result = val::object();
    val rasters = val::array();
    auto out = std::make_unique<output_stream>(output_);
    raster_reader reader{input_from_memory(input_.data(), input_.size(), name), best_kernel_set()};
    bool started = false;
    pbm_writer writer(*out);
    raster_steps steps;
    steps.begin = [&](long long, const raster_object&) -> row_sink* {
      started = true;
      progress(static_cast<double>(reader.input.next - input_.data()) / input_.size());
      return &writer;
    };
    steps.end = [&](long long number, const raster_object& raster, std::int32_t rows_done,
                    const raster_error* fault) {
      flush_output(*out);
      rasters.call<void>("push", raster_entry(number, raster, started ? rows_done : 0, fault));
      started = false;
    };
    try {
      decode_each_raster(reader, steps);
      result.set("error", std::string());
    } catch (const atkraster_error& error) {
      result.set("error", message(error.what()));
    }
    result.set("rasters", rasters);
    return result;
  }

 private:
  // The raster's rows are the last bytes written: after its PBM header.
  val raster_entry(long long number, const raster_object& raster, std::int32_t rows_done,
                   const raster_error* fault) const {
    val entry = val::object();
    entry.set("number", static_cast<double>(number));
    entry.set("id", raster.id);
    entry.set("width", raster.cols);
    entry.set("height", raster.rows);
    entry.set("rowsDone", rows_done);
    const std::size_t kept =
        raster.cols < 0 ? 0 : packed_size(raster.cols) * static_cast<std::size_t>(rows_done);
    entry.set("rowsAt", static_cast<double>(output_.size() - kept));
    entry.set("rowsSize", static_cast<double>(kept));
    std::string fault_line;
    if (fault != nullptr) {
      fault_line = message(fault->what());
      if (raster.rows >= 0 && raster.cols >= 0)
        fault_line +=
            " (kept " + std::to_string(rows_done) + " of " + std::to_string(raster.rows) + " rows)";
    }
    entry.set("fault", fault_line);
    return entry;
  }

  std::vector<unsigned char> input_;
  std::string output_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(atkraster) {
  emscripten::function("isImage", &is_image);
  emscripten::function("isPbm", &is_pbm);
  emscripten::function("kindName", &kind_name);
  emscripten::function("version", &version);
  emscripten::class_<page_session>("Session")
      .constructor<>()
      .function("inputRoom", &page_session::input_room)
      .function("outputAt", &page_session::output_at)
      .function("outputSize", &page_session::output_size)
      .function("convert", &page_session::convert)
      .function("picture", &page_session::picture)
      .function("rasters", &page_session::rasters);
}
