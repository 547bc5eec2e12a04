#include "imagelib/pbm_failure.h"

#include "common/message_text.h"

void fail(const pbm_reader& reader, const std::string& what) {
  throw pbm_error(reader.bytes.name + ": " + what);
}

void fail_short_read(const pbm_reader& reader, const std::string& what) {
  fail(reader, short_read(reader.bytes, what));
}

std::string next_row_name(const pbm_reader& reader) {
  return row_name(reader.rows_read, reader.header.rows);
}
