// An output_stream over a temporary file, for reading back what a writer
// wrote, however long.
#pragma once

#include <cstdio>
#include <string>

#include "common/output_stream.h"

class captured_output {
 public:
  captured_output();
  ~captured_output();
  captured_output(const captured_output&) = delete;
  captured_output& operator=(const captured_output&) = delete;

  output_stream& stream() { return *out_; }
  std::string text();  // everything written so far

 private:
  std::FILE* file_;
  output_stream* out_;
};
