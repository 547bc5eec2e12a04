// A file written through an output_stream beside its final name, and renamed
// to it once it is done, so that no file ever stands half-written under its
// name.
#pragma once

#include <string>

#include "common/output_stream.h"

class output_file {
 public:
  // Starts the file that will be `name`, writing through `out`, which it
  // takes over until it is kept or dropped. Throws output_error if it cannot
  // be made.
  output_file(std::string name, output_stream& out);
  // Drops the file unless it was kept.
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  // Writes out what is buffered and then, if `start` is not empty, `start`
  // over the file's first bytes; closes the file and gives it its name,
  // replacing a file of that name. Throws output_error if any of it fails.
  void keep(const std::string& start = "");

 private:
  std::string name_;
  std::string partial_;
  output_stream& out_;
};
