#include "driver/list.h"

#include <cstdio>

#include "driver/decode.h"

namespace {

// The columns, right-aligned to these widths but for the subraster, which is
// left-aligned, and the status, which ends the line. An id takes up to 20
// characters, a size up to 10.
constexpr const char* LINE_FORMAT = "%6s %8s %20s %10s %10s %10s %10s  %-23s  ";

std::string shown(long long value) {
  return value < 0 ? "-" : std::to_string(value);
}

// The last field, the status, may be a long message: it goes out as it is.
void put_line(output_stream& out, const std::string (&fields)[9]) {
  char line[512];
  std::snprintf(line, sizeof line, LINE_FORMAT, fields[0].c_str(), fields[1].c_str(),
                fields[2].c_str(), fields[3].c_str(), fields[4].c_str(), fields[5].c_str(),
                fields[6].c_str(), fields[7].c_str());
  put_text(out, line);
  put_text(out, fields[8].c_str());
  put_char(out, '\n');
}

void put_raster(output_stream& out, long long number, const raster_object& raster,
                const std::string& status) {
  const std::string fields[9] = {std::to_string(number),
                                 std::to_string(raster.begin_line),
                                 raster.id.empty() ? "-" : raster.id,
                                 shown(raster.cols),
                                 shown(raster.rows),
                                 shown(raster.x_scale),
                                 shown(raster.y_scale),
                                 raster.subraster[3] >= 0 ? subraster_text(raster) : "-",
                                 status};
  put_line(out, fields);
}

}  // namespace

bool list_rasters(byte_input& input, output_stream& out, const kernel_set& kernels) {
  const std::string headings[9] = {"raster",  "line",    "id",        "width", "height",
                                   "x scale", "y scale", "subraster", "status"};
  put_line(out, headings);
  raster_steps steps;
  steps.begin = [](long long, const raster_object&) -> output_stream* { return nullptr; };
  steps.end = [&](long long number, const raster_object& raster, std::int32_t,
                  const raster_error* fault) {
    put_raster(out, number, raster, fault == nullptr ? "ok" : fault->fault());
  };
  return decode_each_raster(input, kernels, steps);
}

bool list(const std::string& file, output_stream& out, const kernel_set& kernels) {
  byte_input input = open_input(file.c_str());
  const bool all_whole = list_rasters(input, out, kernels);
  close_input(input);
  return all_whole;
}
