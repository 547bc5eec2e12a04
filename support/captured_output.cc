/*
 * Gives a writer a stream into a temporary file and reads the file back from its start as one
 * string.
 */
#include "support/captured_output.h"

#include <unistd.h>

#include <stdexcept>

captured_output::captured_output() : file_(std::tmpfile()) {
  if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
  out_ = new output_stream(fileno(file_));
}

captured_output::~captured_output() {
  delete out_;
  std::fclose(file_);
}

std::string captured_output::text() {
  flush_output(*out_);
  std::string contents;
  char chunk[65536];
  off_t offset = 0;
  // pread leaves the file position alone, so writing can go on after a reading.
  for (ssize_t got; (got = pread(fileno(file_), chunk, sizeof chunk, offset)) > 0; offset += got)
    contents.append(chunk, static_cast<std::size_t>(got));
  return contents;
}
