/*
 * Recognises an input's format by comparing its first bytes with a constant table of magic
 * numbers. peek_file_kind buffers enough of the input and passes it to file_kind_of, which scans
 * the table in order and returns the first match; kind_of_format searches the same table by format
 * instead. Results point into the table, so callers never free them.
 */
#include "format/file_kinds.h"

#include "common/byte_input.h"
#include "format/datastream.h"

namespace {

using namespace std::string_view_literals;

// Magics that contain a zero byte need the sv suffix: a plain literal would be measured up to the
// first zero, and "II*\0" would shrink to three bytes. The xz entry spells '7' as \x37 because a
// hex escape swallows every hex digit that follows it.
constexpr file_kind KINDS[] = {
    {"P1", "a PBM image", file_format::pbm, file_family::pbm},
    {"P4", "a PBM image", file_format::pbm, file_family::pbm},
    {OBJECT_BEGIN_TEXT, "an ATK datastream", file_format::datastream, file_family::datastream},
    {"P2", "a PGM (grayscale) image", file_format::pgm, file_family::picture},
    {"P5", "a PGM (grayscale) image", file_format::pgm, file_family::picture},
    {"P3", "a PPM (colour) image", file_format::ppm, file_family::picture},
    {"P6", "a PPM (colour) image", file_format::ppm, file_family::picture},
    {"P7", "a PAM image", file_format::pam, file_family::picture},
    {"\x89PNG\r\n\x1a\n"sv, "a PNG image", file_format::png, file_family::picture},
    {"\xff\xd8\xff"sv, "a JPEG image", file_format::jpeg, file_family::picture},
    {"GIF87a", "a GIF image", file_format::gif, file_family::picture},
    {"GIF89a", "a GIF image", file_format::gif, file_family::picture},
    {"II*\0"sv, "a TIFF image", file_format::tiff, file_family::picture},
    {"MM\0*"sv, "a TIFF image", file_format::tiff, file_family::picture},
    {"II+\0"sv, "a TIFF image", file_format::tiff, file_family::picture},  // BigTIFF
    {"MM\0+"sv, "a TIFF image", file_format::tiff, file_family::picture},
    {"BM", "a BMP image", file_format::bmp, file_family::picture},
    {"RIFF....WEBP", "a WebP image", file_format::webp, file_family::picture},
    {"....ftypavif", "an AVIF image", file_format::avif, file_family::picture},
    {"....ftypavis", "an AVIF image", file_format::avif, file_family::picture},
    {"%PDF-", "a PDF document", file_format::pdf, file_family::document},
    {"%!PS", "a PostScript document", file_format::postscript, file_family::document},
    {"\x1f\x8b"sv, "compressed with gzip", file_format::gzip, file_family::compressed},
    {"\x1f\x9d"sv, "compressed with compress (.Z)", file_format::compress, file_family::compressed},
    {"BZh", "compressed with bzip2", file_format::bzip2, file_family::compressed},
    {"\xfd\x37zXZ\0"sv, "compressed with xz", file_format::xz, file_family::compressed},
    {"\x28\xb5\x2f\xfd"sv, "compressed with zstd", file_format::zstd, file_family::compressed},
    {"PK\x03\x04"sv, "a ZIP archive", file_format::zip, file_family::archive},
    {"PK\x05\x06"sv, "a ZIP archive", file_format::zip, file_family::archive},  // an empty one
};

// peek_file_kind asks for just LONGEST_MAGIC bytes, so a longer magic could go unmatched; this
// stops the build instead.
static_assert([] {
  for (const file_kind& kind : KINDS)
    if (kind.magic.size() > LONGEST_MAGIC) return false;
  return true;
}());

bool starts_with(const unsigned char* start, std::size_t size, std::string_view magic) {
  if (size < magic.size()) return false;
  for (std::size_t i = 0; i < magic.size(); ++i) {
    // The cast matters where char is signed: there '\x89' is -119 and would never equal the byte
    // 137.
    if (magic[i] != '.' && static_cast<unsigned char>(magic[i]) != start[i]) return false;
  }
  return true;
}

}  // namespace

const file_kind* file_kind_of(const unsigned char* start, std::size_t size) {
  for (const file_kind& kind : KINDS) {
    if (starts_with(start, size, kind.magic)) return &kind;
  }
  return nullptr;
}

const file_kind& kind_of_format(file_format format) {
  for (const file_kind& kind : KINDS) {
    if (kind.format == format) return kind;
  }
  // Every format now has an entry, so the loop finds it. A new format added without one would be
  // reported as PBM here.
  return KINDS[0];
}

const file_kind* peek_file_kind(byte_input& input) {
  have_bytes(input, LONGEST_MAGIC);  // or as many as there are
  // next is only read, so the reader chosen afterwards still gets the magic. An empty input gives
  // size 0 and nullptr.
  return file_kind_of(input.next, static_cast<std::size_t>(input.end - input.next));
}
