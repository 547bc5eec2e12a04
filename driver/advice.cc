/*
 * Builds short hints for an input that was refused. way_forward goes by the input's family and by
 * whether the program was decoding, and puts the file's name, made fit for a shell, into an
 * example command. way_to_read answers for pictures without a reader, by platform and format.
 */
#include "driver/advice.h"

#include <cctype>
#include <string_view>

#include "common/message_text.h"
#include "common/program.h"

namespace {

// A name as a shell takes it: as it is when no character is special, in
// single quotes otherwise; "FILE" for a name shown quoted with escapes
// (shown_name), which the shell would not take back.
std::string shell_word(const std::string& name) {
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') return "FILE";
  // An empty name is not plain, so it comes out as '' and still counts as one argument.
  bool plain = !name.empty();
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up, as in UTF-8 names, need no quotes.
    plain = plain && (byte >= 0x80 || std::isalnum(byte) ||
                      std::string_view("._-+/,:@%=").find(c) != std::string_view::npos);
  }
  if (plain) return name;
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
  // opens them again: it's becomes 'it'\''s'.
  for (const char c : name)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// `name` with its extension replaced by `extension` (".atk"), or with
// `extension` added; never `name` itself.
std::string renamed(const std::string& name, const std::string& extension) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // The dot must come after the first character of the last path part: .scan and a.b/page have no
  // extension, a/page.png has one.
  const bool has_extension =
      dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  // With .atk, page.png gives page.atk, but page.atk gives page-new.atk, so that the example
  // command does not name its own input as output.
  return stem + (stem + extension == name ? "-new" : "") + extension;
}

// The -c sends the unpacked bytes to standard output, where the pipe in way_forward picks them up.
const char* unpacker(file_format format) {
  switch (format) {
    case file_format::gzip:
      return "gunzip -c";
    case file_format::compress:
      return "uncompress -c";
    case file_format::bzip2:
      return "bunzip2 -c";
    case file_format::xz:
      return "unxz -c";
    case file_format::zstd:
      return "unzstd -c";
    default:
      return "";
  }
}

}  // namespace

std::string way_forward(const file_kind& kind, const std::string& name, bool decoding) {
  const bool from_standard_input = name == "-";
  // A name that starts with '-' would be taken for an option; one shown
  // quoted, with escapes, is called FILE.
  const std::string shown = shown_name(name);
  // For instance -a.png becomes ./-a.png, and the output name, built from this path, ./-a.atk.
  const std::string path = !from_standard_input && shown[0] == '-' ? "./" + shown : shown;
  const std::string file = from_standard_input ? "-" : shell_word(path);
  const std::string command = std::string(PROGRAM_NAME) + (decoding ? " -d" : "");
  switch (kind.family) {
    case file_family::pbm:
    case file_family::picture:
      if (!decoding) return "";
      if (from_standard_input) return "encode it without -d";
      return std::string("encode it without -d, e.g. ") + PROGRAM_NAME + " " + file + " -o " +
             (file == "FILE" ? "FILE.atk" : shell_word(renamed(path, ".atk")));
    case file_family::datastream:
      return decoding ? "" : "decode it with -d";
    case file_family::document:
      if (decoding) return "";
      if (kind.format == file_format::pdf)
        return "make an image of each page first, e.g. pdftoppm -png -r 300 " + file + " page";
      return "make an image of each page first, e.g. gs -sDEVICE=png16m -r300 -o page-%d.png " +
             file;
    case file_family::compressed:
      // For a gzip file a.gz while decoding, this gives gunzip -c a.gz, a pipe, and the program's
      // name with -d. For standard input the file is left out, as the unpacker then reads standard
      // input itself.
      return std::string("decompress it first, e.g. ") + unpacker(kind.format) +
             (from_standard_input ? "" : " " + file) + " | " + command;
    case file_family::archive:
      return from_standard_input ? "unpack it first" : "unpack it first, e.g. unzip " + file;
  }
  return "";
}

std::string way_to_read(const file_kind& kind) {
#ifdef _WIN32
  if (kind.format == file_format::webp)
    return "Windows reads them once the WebP Image Extension is installed from the Microsoft "
           "Store";
  if (kind.format == file_format::avif)
    return "Windows reads them once the AV1 Video Extension is installed from the Microsoft Store";
  return "this Windows has no codec for them; make a PNG of it first";
#else
  // avif has no case of its own and gets the default, which is why that one suggests avifdec.
  switch (kind.format) {
    case file_format::png:
      return "build atkraster with libpng: apt-get install libpng-dev, then configure again";
    case file_format::jpeg:
      return "build atkraster with libjpeg-turbo: apt-get install libjpeg-dev, then configure "
             "again";
    case file_format::gif:
      return "build atkraster with giflib: apt-get install libgif-dev, then configure again";
    case file_format::tiff:
      return "build atkraster with libtiff: apt-get install libtiff-dev, then configure again";
    case file_format::webp:
      return "build atkraster with libwebp: apt-get install libwebp-dev, then configure again";
    case file_format::bmp:
      return "build atkraster with stb_image: apt-get install libstb-dev, then configure again";
    default:
      return "make a PNG of it first, e.g. with avifdec";
  }
#endif
}
