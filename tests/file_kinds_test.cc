// Inputs that are not what a direction takes are named by their first bytes,
// with the way forward, in the encoder's and the decoder's words.
#include "imagelib/file_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "conversion/decode.h"
#include "imagelib/pbm.h"
#include "support/captured_output.h"

namespace {

std::string encoder_message(const std::string& name, const std::string& bytes) {
  pbm_reader input{
      input_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name),
      best_kernel_set()};
  int cols = 0, rows = 0, format = 0;
  try {
    pbm_readpbminit(input, &cols, &rows, &format);
  } catch (const pbm_error& error) {
    return error.what();
  }
  return "read as a PBM image";
}

std::string decoder_message(const std::string& name, const std::string& bytes) {
  raster_reader reader{
      input_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name),
      best_kernel_set()};
  captured_output captured;
  try {
    decode_rasters(reader, captured.stream());
  } catch (const raster_error& error) {
    return error.what();
  }
  return "decoded";
}

TEST(FileKinds, EachMagicNumberNamesItsFormatInBothDirections) {
  const struct {
    std::string bytes;
    const char* name;
    const char* decoder_way;  // what the decoder adds after the name
  } cases[] = {
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "a PNG image", ""},
      {"\xff\xd8\xff\xe0\0\x10JFIF", "a JPEG image", ""},
      {"GIF87a\x01\0", "a GIF image", ""},
      {"GIF89a\x01\0", "a GIF image", ""},
      {std::string("II*\0\x08\0\0\0", 8), "a TIFF image", ""},
      {std::string("MM\0*\0\0\0\x08", 8), "a TIFF image", ""},
      {"BM6\0\0\0", "a BMP image", ""},
      {std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "a WebP image", ""},
      {std::string("\0\0\0\x1c"
                   "ftypavif\0\0\0\0",
                   16),
       "an AVIF image", ""},
      {"P5\n3 2\n255\n", "a PGM (grayscale) image", ""},
      {"P6\n3 2\n255\n", "a PPM (colour) image", ""},
      {"P7\nWIDTH 3\n", "a PAM image", ""},
      {"%PDF-1.7\n", "a PDF document", ""},
      {"%!PS-Adobe-3.0\n", "a PostScript document", ""},
      {"\x1f\x8b\x08\0", "compressed with gzip",
       " (decompress it first, e.g. gunzip -c in.x | atkraster -d)"},
      {"\x1f\x9d\x90", "compressed with compress (.Z)",
       " (decompress it first, e.g. uncompress -c in.x | atkraster -d)"},
      {"BZh91AY&SY", "compressed with bzip2",
       " (decompress it first, e.g. bunzip2 -c in.x | atkraster -d)"},
      {std::string("\xfd"
                   "7zXZ\0\0\x04",
                   8),
       "compressed with xz", " (decompress it first, e.g. unxz -c in.x | atkraster -d)"},
      {"\x28\xb5\x2f\xfd\x24", "compressed with zstd",
       " (decompress it first, e.g. unzstd -c in.x | atkraster -d)"},
      {"PK\x03\x04\x14\0", "a ZIP archive", " (unpack it first, e.g. unzip in.x)"},
      {std::string("PK\x05\x06\0\0", 6), "a ZIP archive", " (unpack it first, e.g. unzip in.x)"},
  };
  for (const auto& c : cases) {
    const std::string encoding = encoder_message("in.x", c.bytes);
    const std::string named = std::string("in.x: not a PBM image: it is ") + c.name + " (";
    EXPECT_EQ(named, encoding.substr(0, named.size())) << c.name;
    EXPECT_EQ(')', encoding.back()) << c.name;
    EXPECT_EQ(std::string("in.x: no raster object found: it is ") + c.name + c.decoder_way,
              decoder_message("in.x", c.bytes));
  }
}

TEST(FileKinds, NearMissesAreNotNamed) {
  for (const std::string& bytes :
       {std::string("\x89PNG\r\n"), std::string("GIF89"), std::string("RIFF\x24\0\0\0WAVEfmt ", 16),
        std::string("\xff\xd8"), std::string("%!"), std::string("P8\n"), std::string("PK")}) {
    EXPECT_EQ("in.x: not a PBM image (bad magic number)", encoder_message("in.x", bytes)) << bytes;
    EXPECT_EQ("in.x: no raster object found", decoder_message("in.x", bytes)) << bytes;
  }
}

// The way forward names the very file, as a shell takes it.
TEST(FileKinds, TheWayForwardNamesTheFile) {
  const std::string png = "\x89PNG\r\n\x1a\n";
  const struct {
    const char* name;
    std::string bytes;
    const char* way;
  } cases[] = {
      {"photo.png", png, "make a PBM first, e.g. convert photo.png -monochrome photo.pbm"},
      {"scans/page", png, "make a PBM first, e.g. convert scans/page -monochrome scans/page.pbm"},
      {"v1.2/page", png, "make a PBM first, e.g. convert v1.2/page -monochrome v1.2/page.pbm"},
      {"photo.pbm", png, "make a PBM first, e.g. convert photo.pbm -monochrome photo-bw.pbm"},
      {"my photo.png", png,
       "make a PBM first, e.g. convert 'my photo.png' -monochrome 'my photo.pbm'"},
      {"it's.png", png, "make a PBM first, e.g. convert 'it'\\''s.png' -monochrome 'it'\\''s.pbm'"},
      {"-x.png", png, "make a PBM first, e.g. convert ./-x.png -monochrome ./-x.pbm"},
      {"photo'", png, "make a PBM first, e.g. convert 'photo'\\''' -monochrome 'photo'\\''.pbm'"},
      {"Ω.png", png, "make a PBM first, e.g. convert Ω.png -monochrome Ω.pbm"},
      {"'a\\x01b'", png, "make a PBM first, e.g. convert FILE -monochrome FILE.pbm"},
      {"doc.pdf", "%PDF-1.4",
       "make a PBM of each page first, e.g. pdftoppm -mono -r 300 doc.pdf page"},
      {"doc.ps", "%!PS-Adobe",
       "make a PBM of each page first, e.g. gs -sDEVICE=pbmraw -r300 -o page-%d.pbm doc.ps"},
      {"scan.pbm.gz", "\x1f\x8b", "decompress it first, e.g. gunzip -c scan.pbm.gz | atkraster"},
      {"scan.zip", "PK\x03\x04", "unpack it first, e.g. unzip scan.zip"},
  };
  for (const auto& c : cases) {
    const std::string message = encoder_message(c.name, c.bytes);
    EXPECT_EQ(std::string(" (") + c.way + ")", message.substr(message.find(" ("))) << c.name;
  }
}

}  // namespace
