#include "imagelib/pbm.h"

void pbm_init(int* argc, char** argv) {
  (void)argc;
  (void)argv;
}

void pm_usage(const std::string& usage_line) {
  throw pbm_error("wrong number of arguments (usage: " + usage_line + ")");
}

pbm_input pm_openr(const char* name) {
  return {open_input(name)};
}

pbm_input pbm_input_from_memory(const unsigned char* bytes, std::size_t size, std::string name) {
  return {input_from_memory(bytes, size, std::move(name))};
}

void pm_close(pbm_input& input) {
  close_input(input.bytes);
}
