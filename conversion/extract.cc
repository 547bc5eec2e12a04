/*
 * Gives decode_each_raster a begin step that opens a file and a writer for the raster, and an end
 * step that keeps the file, whole or cut, or reports what went wrong. The two steps share file and
 * sink: a null file in the end step means that begin was not called or declined the raster.
 */
#include "conversion/extract.h"

#include <memory>

#include "common/message_text.h"
#include "common/output_file.h"
#include "imagelib/pbm_writer.h"
#include "pictures/png_writer.h"

std::string raster_file_name(const raster_files& files, long long number) {
  std::string digits = std::to_string(number);
  // Pads to three digits: 7 gives 007, while 1000 stays as it is.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return files.root + "-" + digits + (files.png ? ".png" : ".pbm");
}

bool extract_rasters(raster_reader& reader, const raster_files& files, damage_report report) {
  const auto out = std::make_unique<output_stream>(-1);
  std::unique_ptr<output_file> file;
  std::unique_ptr<row_sink> sink;
  bool all_written = true;
  raster_steps steps;
  steps.begin = [&](long long number, const raster_object& raster) -> row_sink* {
    if (files.png && !png_can_hold({raster.cols, raster.rows, row_format::packed})) return nullptr;
    const std::string name = raster_file_name(files, number);
    file = std::make_unique<output_file>(name, *out);
    if (files.png) {
      sink = std::make_unique<png_writer>(*out, shown_name(name));
    } else {
      sink = std::make_unique<pbm_writer>(*out);
    }
    return sink.get();
  };
  steps.end = [&](long long number, const raster_object& raster, std::int32_t rows_done,
                  const raster_error* fault) {
    if (fault == nullptr && file != nullptr) {
      file->keep();
    } else if (fault == nullptr) {  // whole, but not for a PNG
      all_written = false;
      report(reader.input.name + ": line " + std::to_string(raster.begin_line) + ": raster " +
             std::to_string(number) + " is " + std::to_string(raster.cols) + " by " +
             std::to_string(raster.rows) + " pixels, which a PNG cannot hold (-f pbm writes it)");
    } else if (file == nullptr) {  // a fault in its start
      report(fault->what());
    } else {
      std::string kept =
          " (kept " + std::to_string(rows_done) + " of " + std::to_string(raster.rows) + " rows";
      // With no whole row the file is not kept, and the report names none: "kept 0 of 40 rows".
      if (rows_done > 0) {
        file->keep(sink->end_cut(rows_done));
        kept += " in " + shown_name(raster_file_name(files, number));
      }
      report(fault->what() + kept + ")");
    }
    // Cleared for the next raster: a fault in its start skips begin, and a file left here would be
    // taken for its own.
    sink.reset();
    file.reset();
  };
  // The loop must run first, since its steps are what clear all_written.
  return decode_each_raster(reader, steps) && all_written;
}
