// Files and folders the tests give the program, named in UTF-8 on every
// system, in the system's temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/system_files.h"  // remove_file

// A path named in UTF-8, and the UTF-8 name of a path.
std::filesystem::path path_of(const std::string& name);
std::string name_of(const std::filesystem::path& path);

// The system's temporary folder.
std::string temporary_folder();

// Writes `contents` to a new file with a name unique to this process, and
// returns its name.
std::string temporary_file(const std::string& contents);

// Makes or replaces the file `name` with `contents`.
void write_file(const std::string& name, const std::string& contents);

// Everything in the file, or "" if it cannot be read.
std::string file_contents(const std::string& name);

// Everything in the file, which is then removed: a captured stream.
std::string take_file(const std::string& name);

// A folder of its own for the files a test writes, removed with them.
class scratch_folder {
 public:
  scratch_folder();
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;

  const std::string& path() const { return path_; }
  std::vector<std::string> names() const;  // sorted
  std::string contents(const std::string& name) const;

 private:
  std::string path_;
};
