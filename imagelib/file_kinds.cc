/*
 * Recognises an input by its first bytes and words a message saying what it is and what the user
 * can do about it. peek_file_kind finds the table entry without consuming input; what_it_is then
 * joins the entry's name with the advice from way_forward, which depends on the family, on whether
 * the program is decoding, and on whether the input is standard input. File names go through
 * shell_word so that the suggested commands can be pasted into a shell.
 */
#include "imagelib/file_kinds.h"

#include <cctype>

#include "common/program.h"
#include "format/datastream.h"

namespace {

using namespace std::string_view_literals;

// The first matching row wins. Only compressed rows carry a fourth value, the command that
// way_forward puts before the file name, so a new compressed row needs one too. The sv suffix
// keeps zero bytes inside a magic.
constexpr file_kind KINDS[] = {
    {"P1", "a PBM image", file_family::pbm},
    {"P4", "a PBM image", file_family::pbm},
    {OBJECT_BEGIN_TEXT, "an ATK datastream", file_family::datastream},
    {"P2", "a PGM (grayscale) image", file_family::image},
    {"P5", "a PGM (grayscale) image", file_family::image},
    {"P3", "a PPM (colour) image", file_family::image},
    {"P6", "a PPM (colour) image", file_family::image},
    {"P7", "a PAM image", file_family::image},
    {"\x89PNG\r\n\x1a\n"sv, "a PNG image", file_family::image},
    {"\xff\xd8\xff"sv, "a JPEG image", file_family::image},
    {"GIF87a", "a GIF image", file_family::image},
    {"GIF89a", "a GIF image", file_family::image},
    {"II*\0"sv, "a TIFF image", file_family::image},
    {"MM\0*"sv, "a TIFF image", file_family::image},
    {"BM", "a BMP image", file_family::image},
    {"RIFF....WEBP", "a WebP image", file_family::image},
    {"....ftypavif", "an AVIF image", file_family::image},
    {"....ftypavis", "an AVIF image", file_family::image},
    {"%PDF-", "a PDF document", file_family::pdf},
    {"%!PS", "a PostScript document", file_family::postscript},
    {"\x1f\x8b"sv, "compressed with gzip", file_family::compressed, "gunzip -c"},
    {"\x1f\x9d"sv, "compressed with compress (.Z)", file_family::compressed, "uncompress -c"},
    {"BZh", "compressed with bzip2", file_family::compressed, "bunzip2 -c"},
    {"\xfd\x37zXZ\0"sv, "compressed with xz", file_family::compressed, "unxz -c"},
    {"\x28\xb5\x2f\xfd"sv, "compressed with zstd", file_family::compressed, "unzstd -c"},
    {"PK\x03\x04"sv, "a ZIP archive", file_family::archive},
    {"PK\x05\x06"sv, "a ZIP archive", file_family::archive},  // one with nothing in it
};

// Matching relies on the LONGEST_MAGIC bytes that peek_file_kind requests, so a longer entry must
// fail to compile.
static_assert([] {
  for (const file_kind& kind : KINDS)
    if (kind.magic.size() > LONGEST_MAGIC) return false;
  return true;
}());

bool starts_with(const unsigned char* start, std::size_t size, std::string_view magic) {
  if (size < magic.size()) return false;
  for (std::size_t i = 0; i < magic.size(); ++i) {
    // A '.' skips one byte, such as the four size bytes between "RIFF" and "WEBP". Both sides are
    // compared unsigned, since bytes from 0x80 up are negative in a signed char.
    if (magic[i] != '.' && static_cast<unsigned char>(magic[i]) != start[i]) return false;
  }
  return true;
}

bool is_standard_input(const byte_input& input) {
  // The number alone is not enough: if standard input was closed at the start, a file the program
  // opens can be given the same descriptor.
  return input.fd == STANDARD_INPUT && !input.owns_fd;
}

// A name as a shell takes it: as it is when no character is special, in
// single quotes otherwise; "FILE" for a name shown quoted with escapes
// (shown_name), which the shell would not take back.
std::string shell_word(const std::string& name) {
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') return "FILE";
  bool plain = !name.empty();
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as plain, so UTF-8 names stay unquoted. The unsigned value is also
    // what isalnum requires. An empty name is not plain and becomes ''.
    plain = plain && (byte >= 0x80 || std::isalnum(byte) ||
                      std::string_view("._-+/,:@%=").find(c) != std::string_view::npos);
  }
  if (plain) return name;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and reopens it: it's becomes 'it'\''s'.
  for (const char c : name)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The name of a PBM image made from `name`: its extension replaced by .pbm.
std::string pbm_name(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::size_t dot = name.rfind('.');
  // The dot must come after the first character of the last path component: "out.d/scan" and
  // "docs/.scan" have no extension and simply gain ".pbm".
  const bool has_extension =
      dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1);
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  // An image misnamed "scan.pbm" gives "scan-bw.pbm", so the suggested command does not write over
  // its own input.
  return stem + (stem + ".pbm" == name ? "-bw.pbm" : ".pbm");
}

// Returns the advice without parentheses, or an empty string when there is none, as for a kind
// that already suits the current mode.
std::string way_forward(const file_kind& kind, const byte_input& input, bool decoding) {
  const bool from_standard_input = is_standard_input(input);
  // A name that starts with '-' would be taken for an option.
  const std::string name = input.name[0] == '-' ? "./" + input.name : input.name;
  const std::string file = from_standard_input ? "-" : shell_word(name);
  // Keeps -d, so a suggested pipeline resumes in the mode the user chose.
  const std::string command = std::string(PROGRAM_NAME) + (decoding ? " -d" : "");
  switch (kind.family) {
    case file_family::pbm:
      return decoding ? "encode it without -d" : "";
    case file_family::datastream:
      return decoding ? "" : "decode it with -d";
    case file_family::image:
      if (decoding) return "";
      if (from_standard_input)
        return "make a PBM first, e.g. convert - -monochrome pbm:- | " + command;
      // "FILE" is a placeholder, so the output name is a placeholder too; otherwise the new name
      // is derived first and quoted afterwards: 'my scan.png' leads to 'my scan.pbm'.
      return "make a PBM first, e.g. convert " + file + " -monochrome " +
             (file == "FILE" ? "FILE.pbm" : shell_word(pbm_name(name)));
    case file_family::pdf:
      if (decoding) return "";
      return "make a PBM of each page first, e.g. pdftoppm -mono -r 300 " + file + " page";
    case file_family::postscript:
      if (decoding) return "";
      return "make a PBM of each page first, e.g. gs -sDEVICE=pbmraw -r300 -o page-%d.pbm " + file;
    // With a file the advice reads "gunzip -c scan.gz | ..."; from standard input the name is left
    // out and the unpacker reads the pipe.
    case file_family::compressed:
      return std::string("decompress it first, e.g. ") + kind.unpacker +
             (from_standard_input ? "" : " " + file) + " | " + command;
    case file_family::archive:
      return from_standard_input ? "unpack it first" : "unpack it first, e.g. unzip " + file;
  }
  return "";
}

}  // namespace

const file_kind* file_kind_of(const unsigned char* start, std::size_t size) {
  for (const file_kind& kind : KINDS) {
    if (starts_with(start, size, kind.magic)) return &kind;
  }
  return nullptr;
}

const file_kind* peek_file_kind(byte_input& input) {
  have_bytes(input, LONGEST_MAGIC);  // or as many as there are
  return file_kind_of(input.next, static_cast<std::size_t>(input.end - input.next));
}

std::string what_it_is(const file_kind& kind, const byte_input& input, bool decoding) {
  // The two formats the program itself handles are worded as a likeness, the others as a fact. A
  // PBM given to -d yields "it looks like a PBM image (encode it without -d)"; when encoding, the
  // parentheses are dropped.
  const bool expected_kind =
      kind.family == file_family::pbm || kind.family == file_family::datastream;
  std::string text = std::string(expected_kind ? "it looks like " : "it is ") + kind.name;
  const std::string way = way_forward(kind, input, decoding);
  return way.empty() ? text : text + " (" + way + ")";
}
