#include "conversion/listing.h"

#include <cstdio>

#include "conversion/decode.h"
#include "format/datastream.h"

namespace {

// Six columns that each hold one word, right-aligned to these widths but for
// the status, then the details, which run to the end of the line. At 80
// columns the status stays on screen for ids of up to 10 digits and sizes
// of up to 5.
constexpr const char* LINE_FORMAT = "%6s  %6s  %10s  %5s  %6s  %s";
constexpr int STATUS_WIDTH = 7;  // "damaged"

std::string shown(long long value) {
  return value < 0 ? "-" : std::to_string(value);
}

// What the raster declares that is out of the ordinary: a scale other than
// 1.0, a subraster that is not the whole bitmap.
std::string unusual_facts(const raster_object& raster) {
  std::string facts;
  const auto add = [&](const std::string& fact) { facts += (facts.empty() ? "" : ", ") + fact; };
  if (raster.x_scale >= 0 && raster.x_scale != RASTER_SCALE)
    add("x scale " + std::to_string(raster.x_scale));
  if (raster.y_scale >= 0 && raster.y_scale != RASTER_SCALE)
    add("y scale " + std::to_string(raster.y_scale));
  const long long* sub = raster.subraster;
  const bool whole = sub[0] == 0 && sub[1] == 0 && sub[2] == raster.cols && sub[3] == raster.rows;
  if (sub[3] >= 0 && !whole) add("subraster " + subraster_text(raster));
  return facts;
}

void put_line(output_stream& out, const std::string (&words)[6], const std::string& details) {
  char line[256];
  std::string status = words[5];
  if (!details.empty()) status.resize(STATUS_WIDTH, ' ');
  std::snprintf(line, sizeof line, LINE_FORMAT, words[0].c_str(), words[1].c_str(),
                words[2].c_str(), words[3].c_str(), words[4].c_str(), status.c_str());
  put_text(out, line);
  if (!details.empty()) {
    put_text(out, "  ");
    put_text(out, details.c_str());
  }
  put_char(out, '\n');
}

void put_raster(output_stream& out, long long number, const raster_object& raster,
                const raster_error* fault) {
  const std::string words[6] = {std::to_string(number),
                                std::to_string(raster.begin_line),
                                raster.id.empty() ? "-" : raster.id,
                                shown(raster.cols),
                                shown(raster.rows),
                                fault == nullptr ? "ok" : "damaged"};
  std::string details = fault == nullptr ? "" : fault->fault();
  const std::string facts = unusual_facts(raster);
  if (!facts.empty()) details += (details.empty() ? "" : "; ") + facts;
  put_line(out, words, details);
}

}  // namespace

// The headings go out with the first raster: an input with none, refused,
// leaves standard output empty.
bool list_rasters(raster_reader& reader, output_stream& out) {
  const std::string headings[6] = {"raster", "line", "id", "width", "height", "status"};
  raster_steps steps;
  steps.begin = [](long long, const raster_object&) -> row_sink* { return nullptr; };
  steps.end = [&](long long number, const raster_object& raster, std::int32_t,
                  const raster_error* fault) {
    if (number == 1) put_line(out, headings, "details");
    put_raster(out, number, raster, fault);
  };
  return decode_each_raster(reader, steps);
}
