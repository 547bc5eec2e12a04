#include "imagelib/pbm_failure.h"

#include "common/message_text.h"

void fail(const pbm_input& input, const std::string& what) {
  throw pbm_error(input.bytes.name + ": " + what);
}

void fail_short_read(const pbm_input& input, const std::string& what) {
  fail(input, short_read(input.bytes, what));
}

std::string next_row_name(const pbm_input& input) {
  return row_name(input.rows_read, input.rows);
}
