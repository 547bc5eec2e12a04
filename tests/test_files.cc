/*
 * Creates, reads back and removes the files and folders the tests use. Names stay UTF-8 strings
 * throughout and become paths only where the standard library needs them. Temporary files and
 * scratch folders draw their names from one generator, and a name already taken leads to another
 * try.
 */
#include "tests/test_files.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// A name no other file of this process or another has had.
std::string unique_name(const char* kind) {
  // Files and folders share this count, so no name comes up twice in one process.
  static int made = 0;
  return name_of(std::filesystem::temp_directory_path() /
                 path_of("atkraster-" + std::string(kind) + "-" + std::to_string(process_id()) +
                         "-" + std::to_string(++made)));
}

}  // namespace

std::filesystem::path path_of(const std::string& name) {
  // Going through `u8string` marks the bytes as UTF-8; a plain string would be read in the
  // system's own narrow encoding, which on Windows may differ.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string name_of(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

std::string temporary_folder() {
  return name_of(std::filesystem::temp_directory_path());
}

std::string temporary_file(const std::string& contents) {
  for (;;) {
    const std::string name = unique_name("test");
    const int fd = create_new_file(name);
    if (fd < 0 && errno == EEXIST) continue;  // left by a process of the same number
    if (fd < 0) throw std::runtime_error("cannot create " + name);
    const auto* bytes = reinterpret_cast<const unsigned char*>(contents.data());
    const bool written =
        write_some(fd, bytes, contents.size()) == static_cast<std::int64_t>(contents.size());
    // Closing comes first in the test, so the descriptor is released even after a failed write.
    if (close_file(fd) != 0 || !written) throw std::runtime_error("cannot write " + name);
    return name;
  }
}

void write_file(const std::string& name, const std::string& contents) {
  std::ofstream file(path_of(name), std::ios::binary);
  file << contents;
  // Flushed here because the destructor would hide a failed write.
  if (!file.flush()) throw std::runtime_error("cannot write " + name);
}

std::string file_contents(const std::string& name) {
  std::ifstream file(path_of(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string take_file(const std::string& name) {
  std::string contents = file_contents(name);
  remove_file(name);
  return contents;
}

scratch_folder::scratch_folder() {
  do {
    // False means the name exists, so the next is tried; other failures throw.
    path_ = unique_name("files");
  } while (!std::filesystem::create_directory(path_of(path_)));
}

scratch_folder::~scratch_folder() {
  // Taking the error code keeps `remove_all` from reporting failure by an exception, which must
  // not leave a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_of(path_), ignored);
}

std::vector<std::string> scratch_folder::names() const {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(path_of(path_)))
    found.push_back(name_of(entry.path().filename()));
  // Directory order is unspecified.
  std::sort(found.begin(), found.end());
  return found;
}

std::string scratch_folder::contents(const std::string& name) const {
  return file_contents(name_of(path_of(path_) / path_of(name)));
}
