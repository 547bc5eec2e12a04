/*
 * Each error here goes out through fail, which puts the input's name before the text;
 * allocate_row_or_fail turns a null row into such an error.
 */
#include "imagelib/pbm_failure.h"

#include "imagelib/pbm_reader.h"

void fail(const byte_input& input, const std::string& what) {
  throw pbm_error(input.name + ": " + what);
}

void fail_short_read(const byte_input& input, const std::string& what) {
  fail(input, short_read(input, what));
}

row_buffer allocate_row_or_fail(const byte_input& input, std::size_t bytes, std::int32_t pixels) {
  row_buffer row = allocate_row(bytes);
  if (!row) fail(input, "out of memory for a row of " + std::to_string(pixels) + " pixels");
  return row;
}
