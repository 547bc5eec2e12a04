// The program's loops for the browser page, bytes in and bytes out, through
// no file system: a PBM image to its datastream, and ATK data to every
// raster in it, going on past damage as -d -o does.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <memory>
#include <string>

#include "driver/convert.h"
#include "driver/decode.h"
#include "driver/options.h"
#include "imagelib/pbm.h"

namespace {

using emscripten::val;

const unsigned char* bytes_of(const std::string& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// A copy that JavaScript owns, as the module's memory may move as it grows.
val uint8_array(const char* bytes, std::size_t size) {
  return val::global("Uint8Array")
      .new_(emscripten::typed_memory_view(size, reinterpret_cast<const unsigned char*>(bytes)));
}

// A line as the program writes it on standard error.
std::string message(const std::string& what) {
  return std::string(PROGRAM_NAME) + ": " + what;
}

// Whether the bytes begin as a Netpbm image (P1 to P7): those go to the
// encoder, which says what is wrong with one that is not a PBM image.
bool is_image(const std::string& bytes) {
  return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7';
}

// {datastream: Uint8Array, error: ""} or {datastream: null, error: "atkraster: ..."}.
val convert_bytes(const std::string& bytes, const std::string& name) {
  val result = val::object();
  std::string datastream;
  auto out = std::make_unique<output_stream>(datastream);
  try {
    pbm_input input = pbm_input_from_memory(bytes_of(bytes), bytes.size(), name);
    convert_image(input, *out, best_kernel_set());
    flush_output(*out);
    result.set("datastream", uint8_array(datastream.data(), datastream.size()));
    result.set("error", std::string());
  } catch (const atkraster_error& error) {
    result.set("datastream", val::null());
    result.set("error", message(error.what()));
  }
  return result;
}

// One raster as the page shows it: its number, id, size, the rows decoded
// whole (packed, the leftmost pixel in the high bit) and its fault, if any.
val raster_entry(long long number, const raster_object& raster, std::int32_t rows_done,
                 const std::string& pbm, const raster_error* fault) {
  val entry = val::object();
  entry.set("number", static_cast<double>(number));
  entry.set("id", raster.id);
  entry.set("width", raster.cols);
  entry.set("height", raster.rows);
  entry.set("rowsDone", rows_done);
  const std::size_t row_bytes = raster.cols < 0 ? 0 : (static_cast<std::size_t>(raster.cols) + 7) / 8;
  const std::size_t kept = row_bytes * static_cast<std::size_t>(rows_done);
  entry.set("rows", uint8_array(pbm.data() + pbm.size() - kept, kept));
  std::string fault_line;
  if (fault != nullptr) {
    fault_line = message(fault->what());
    if (raster.rows >= 0 && raster.cols >= 0)
      fault_line += " (kept " + std::to_string(rows_done) + " of " + std::to_string(raster.rows) +
                    " rows)";
  }
  entry.set("fault", fault_line);
  return entry;
}

// {rasters: [...], error: ""}, or the error that ended the reading. Calls
// `progress` with the part of the input read as each raster begins.
val decode_bytes(const std::string& bytes, const std::string& name, val progress) {
  val result = val::object();
  val rasters = val::array();
  std::string pbm;
  auto out = std::make_unique<output_stream>(pbm);
  byte_input input = input_from_memory(bytes_of(bytes), bytes.size(), name);
  bool started = false;
  raster_steps steps;
  steps.begin = [&](long long, const raster_object&) {
    started = true;
    pbm.clear();
    out->used = 0;
    progress(static_cast<double>(input.next - bytes_of(bytes)) / bytes.size());
    return out.get();
  };
  steps.end = [&](long long number, const raster_object& raster, std::int32_t rows_done,
                  const raster_error* fault) {
    flush_output(*out);
    rasters.call<void>("push", raster_entry(number, raster, started ? rows_done : 0, pbm, fault));
    started = false;
  };
  try {
    decode_each_raster(input, best_kernel_set(), steps);
    result.set("error", std::string());
  } catch (const atkraster_error& error) {
    result.set("error", message(error.what()));
  }
  result.set("rasters", rasters);
  return result;
}

std::string version() {
  return std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION + ", kernels: " +
         best_kernel_set().name;
}

}  // namespace

EMSCRIPTEN_BINDINGS(atkraster) {
  emscripten::function("isImage", &is_image);
  emscripten::function("convert", &convert_bytes);
  emscripten::function("rasters", &decode_bytes);
  emscripten::function("version", &version);
}
