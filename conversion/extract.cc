#include "conversion/extract.h"

#include <memory>

#include "common/message_text.h"
#include "common/output_file.h"
#include "imagelib/pbm.h"

std::string raster_file_name(const std::string& root, long long number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return root + "-" + digits + ".pbm";
}

bool extract_rasters(raster_reader& reader, const std::string& root, damage_report report) {
  const auto out = std::make_unique<output_stream>(-1);
  std::unique_ptr<output_file> file;
  raster_steps steps;
  steps.begin = [&](long long number, const raster_object&) {
    file = std::make_unique<output_file>(raster_file_name(root, number), *out);
    return out.get();
  };
  steps.end = [&](long long number, const raster_object& raster, std::int32_t rows_done,
                  const raster_error* fault) {
    if (fault == nullptr) {
      file->keep();
    } else if (file == nullptr) {  // a fault in its start
      report(fault->what());
    } else {
      std::string kept =
          " (kept " + std::to_string(rows_done) + " of " + std::to_string(raster.rows) + " rows";
      if (rows_done > 0) {
        file->keep(rows_done < raster.rows ? pbm_cut_header(raster.cols, raster.rows, rows_done)
                                           : "");
        kept += " in " + shown_name(raster_file_name(root, number));
      }
      report(fault->what() + kept + ")");
    }
    file.reset();
  };
  return decode_each_raster(reader, steps);
}
