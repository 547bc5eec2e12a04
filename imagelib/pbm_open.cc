/*
 * Thin calls over pbm_reader and the shared input functions: the header is copied into the
 * caller's three variables, and wrong usage is thrown as a usage_error.
 */
#include "imagelib/pbm.h"

void pbm_init(int* argc, char** argv) {
  (void)argc;
  (void)argv;
}

void pm_usage(const std::string& usage_line) {
  throw usage_error("wrong number of arguments (usage: " + usage_line + ")");
}

byte_input pm_openr(const char* name) {
  return open_input(name);
}

void pbm_readpbminit(pbm_reader& reader, int* cols, int* rows, int* format) {
  const pbm_header& header = reader.read_header();
  *cols = header.cols;
  *rows = header.rows;
  *format = header.format;
}

void pm_close(pbm_reader& reader) {
  close_input(reader.bytes);
}
