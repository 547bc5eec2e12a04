/*
 * Drives a source into a sink by handing over row pointers, copying no pixels itself.
 */
#include "pipeline/copy_rows.h"

void copy_rows(row_source& source, row_sink& sink, std::int32_t& rows_done) {
  // Zeroed before read_header, so a throw there leaves no stale count.
  rows_done = 0;
  const image_header header = source.read_header();
  sink.begin(header);
  if (header.cols > 0) {
    for (std::int32_t row = 0; row < header.rows; ++row) {
      sink.write_row(source.read_row(sink.row_room()));
      // If row 5 throws, this stays 5, for rows 0 to 4.
      rows_done = row + 1;
    }
  } else {
    rows_done = header.rows;  // rows of no columns hold nothing to read
  }
  source.finish();
  sink.end();
}

void copy_rows(row_source& source, row_sink& sink) {
  std::int32_t rows_done = 0;
  copy_rows(source, sink, rows_done);
}
