// The base of every error the program reports. Its text is the whole message
// after the program's name ("scan.pbm: premature end of file in row 3 of 40"):
// main prints it, in one place, and exits with status 1. Each layer raises
// its own kind.
#pragma once

#include <stdexcept>
#include <string>

class atkraster_error : public std::runtime_error {
 public:
  explicit atkraster_error(const std::string& message) : std::runtime_error(message) {}
};

// An unknown option, options that do not go together, or too many files.
class usage_error : public atkraster_error {
 public:
  using atkraster_error::atkraster_error;
};
