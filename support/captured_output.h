// An output_stream into memory, for reading back what a writer wrote.
#pragma once

#include <memory>
#include <string>

#include "common/output_stream.h"

class captured_output {
 public:
  captured_output() : out_(std::make_unique<output_stream>(text_)) {}

  output_stream& stream() { return *out_; }
  // Everything written so far.
  const std::string& text() {
    flush_output(*out_);
    return text_;
  }

 private:
  std::string text_;
  std::unique_ptr<output_stream> out_;  // on the heap: its buffer is 64 KiB
};
