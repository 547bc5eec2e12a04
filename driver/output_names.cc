/*
 * Turns the value of -o into the names of the files to write. Both public functions first ask
 * names_folder whether the value stands for a folder; if so, the name is built from the input
 * through in_folder and stem_of, otherwise the value itself serves as the name or root. Only the
 * raster path creates a missing folder.
 */
#include "driver/output_names.h"

#include <cerrno>
#include <cstring>

#include "common/message_text.h"
#include "common/output_stream.h"
#include "common/system_files.h"

namespace {

bool is_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

bool names_folder(const std::string& output) {
  return (!output.empty() && is_separator(output.back())) || is_folder(output);
}

// The input's name without its folder and extension: "letter" for
// "docs/letter.atk"; "standard-input" for standard input.
std::string stem_of(const std::string& input) {
  if (input == "-") return "standard-input";
  std::size_t start = input.size();
  while (start > 0 && !is_separator(input[start - 1]))
    --start;
  const std::string base = input.substr(start);
  const std::size_t dot = base.rfind('.');
  // A dot at the very start is no extension: ".scan" stays whole, while "a.tar.gz" loses only
  // ".gz".
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// `folder` with a separator after it.
std::string in_folder(const std::string& folder) {
  return is_separator(folder.back()) ? folder : folder + "/";
}

bool ends_with(const std::string& text, const char* ending) {
  const std::size_t length = std::strlen(ending);
  // Strictly longer, so a root that is nothing but ".png" is never cut down to an empty name.
  return text.size() > length && text.compare(text.size() - length, length, ending) == 0;
}

}  // namespace

std::string datastream_file_name(const std::string& output, const std::string& input) {
  if (!names_folder(output)) return output;
  return in_folder(output) + stem_of(input) + ".atk";
}

raster_files raster_files_for(const std::string& root, const std::string& input,
                              image_format format) {
  const bool png = format == image_format::png;
  if (names_folder(root)) {
    if (!is_folder(root) && make_folder(root) != 0)
      throw output_error(shown_name(root) + ": cannot make the folder: " + std::strerror(errno));
    return {in_folder(root) + stem_of(input), png};
  }
  // Only the chosen format's ending is dropped: with png, "pic.png" becomes "pic" but "pic.pbm"
  // stays whole. Both endings are four characters long.
  if (ends_with(root, png ? ".png" : ".pbm")) return {root.substr(0, root.size() - 4), png};
  return {root, png};
}
