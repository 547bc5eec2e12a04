// The one error the image layer raises. Its text says what is wrong and where
// ("photo.pbm: premature end of file in row 3 of 40"); the program's entry
// point prints it after the program's name and exits with status 1.
#pragma once

#include <stdexcept>
#include <string>

class pbm_error : public std::runtime_error {
 public:
  explicit pbm_error(const std::string& message) : std::runtime_error(message) {}
};
