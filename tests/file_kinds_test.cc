// Inputs are told by their first bytes: each direction takes its own kinds
// and names the others, and the program says what to do with them, naming
// the very file as a shell takes it.
#include "format/file_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "conversion/decode.h"
#include "conversion/encode.h"
#include "driver/advice.h"
#include "imagelib/pbm_writer.h"
#include "support/captured_output.h"

namespace {

// Runs the encoder on bytes held in memory and returns the text of its error, or "encoded" if it
// finishes; the datastream itself is dropped. The text is the library's own, without the leading
// "atkraster: " and the advice in parentheses that the program prints around it.
std::string encoder_message(const std::string& name, const std::string& bytes) {
  captured_output out;
  try {
    encode_image(
        input_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name),
        {}, best_kernel_set(), out.stream());
  } catch (const atkraster_error& error) {
    return error.what();
  }
  return "encoded";
}

// The decoder's counterpart of encoder_message: a reader over the bytes feeds a PBM writer, and
// the result is the error's text or "decoded". The image goes to a captured stream and is not
// looked at.
std::string decoder_message(const std::string& name, const std::string& bytes) {
  raster_reader reader{
      input_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), name),
      best_kernel_set()};
  captured_output captured;
  pbm_writer writer(captured.stream());
  try {
    decode_rasters(reader, writer);
  } catch (const atkraster_error& error) {
    return error.what();
  }
  return "decoded";
}

// Passes the size along with the bytes, so zero bytes inside a magic number count. The result is
// null when no kind matches, and callers must check it before using it.
const file_kind* kind_of(const std::string& bytes) {
  return file_kind_of(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Literals given with a length have zero bytes that matter, such as the fourth byte of a TIFF; the
// others may end at their first zero and still hold enough to be told. Some are split in two
// because a hex escape takes in each hex digit after it: \x1c followed directly by the f of ftyp
// would be read as one longer number.
TEST(FileKinds, EachMagicNumberNamesItsKind) {
  const struct {
    std::string bytes;
    const char* name;
    file_family family;
  } cases[] = {
      {"P1\n", "a PBM image", file_family::pbm},
      {"P4\n", "a PBM image", file_family::pbm},
      {"\\begindata{text,1}", "an ATK datastream", file_family::datastream},
      {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "a PNG image", file_family::picture},
      {"\xff\xd8\xff\xe0\0\x10JFIF", "a JPEG image", file_family::picture},
      {"GIF87a\x01\0", "a GIF image", file_family::picture},
      {"GIF89a\x01\0", "a GIF image", file_family::picture},
      {std::string("II*\0\x08\0\0\0", 8), "a TIFF image", file_family::picture},
      {std::string("MM\0*\0\0\0\x08", 8), "a TIFF image", file_family::picture},
      {std::string("II+\0\x08\0\0\0", 8), "a TIFF image", file_family::picture},
      {"BM6\0\0\0", "a BMP image", file_family::picture},
      {std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "a WebP image", file_family::picture},
      {std::string("\0\0\0\x1c"
                   "ftypavif\0\0\0\0",
                   16),
       "an AVIF image", file_family::picture},
      {"P5\n3 2\n255\n", "a PGM (grayscale) image", file_family::picture},
      {"P6\n3 2\n255\n", "a PPM (colour) image", file_family::picture},
      {"P7\nWIDTH 3\n", "a PAM image", file_family::picture},
      {"%PDF-1.7\n", "a PDF document", file_family::document},
      {"%!PS-Adobe-3.0\n", "a PostScript document", file_family::document},
      {"\x1f\x8b\x08\0", "compressed with gzip", file_family::compressed},
      {"\x1f\x9d\x90", "compressed with compress (.Z)", file_family::compressed},
      {"BZh91AY&SY", "compressed with bzip2", file_family::compressed},
      {std::string("\xfd"
                   "7zXZ\0\0\x04",
                   8),
       "compressed with xz", file_family::compressed},
      {"\x28\xb5\x2f\xfd\x24", "compressed with zstd", file_family::compressed},
      {"PK\x03\x04\x14\0", "a ZIP archive", file_family::archive},
      {std::string("PK\x05\x06\0\0", 6), "a ZIP archive", file_family::archive},
  };
  for (const auto& c : cases) {
    const file_kind* kind = kind_of(c.bytes);
    // Stops the test here on an unknown kind, as the lines below read through the pointer.
    ASSERT_NE(nullptr, kind) << c.name;
    EXPECT_EQ(std::string(c.name), kind->name);
    EXPECT_EQ(c.family, kind->family) << c.name;
  }
  // Each of these falls short of a kind: a signature cut off early, a RIFF file that holds WAVE
  // and not WEBP, a digit after P that names no format, or no bytes at all. The answer must be
  // null, not the nearest kind.
  for (const std::string& near_miss :
       {std::string("\x89PNG\r\n"), std::string("GIF89"), std::string("RIFF\x24\0\0\0WAVEfmt ", 16),
        std::string("\xff\xd8"), std::string("%!"), std::string("P8\n"), std::string("PK"),
        std::string("")})
    EXPECT_EQ(nullptr, kind_of(near_miss)) << near_miss;
}

// Each direction refuses what it does not take by its kind, and names what
// it cannot tell at all.
TEST(FileKinds, EachDirectionNamesWhatItDoesNotTake) {
  // Each input goes through both directions. Neither names its own kind as the trouble: a
  // datastream without a raster gives the decoder's bare message, and so do bytes of no known
  // kind. The encoder accepts the PGM that the decoder refuses, and has a separate message for
  // empty input.
  const struct {
    std::string bytes;
    const char* encoder;
    const char* decoder;
  } cases[] = {
      {"%PDF-1.7\n", "in.x: not an image: it is a PDF document",
       "in.x: no raster object found: it is a PDF document"},
      {"\x1f\x8b\x08\0", "in.x: not an image: it is compressed with gzip",
       "in.x: no raster object found: it is compressed with gzip"},
      {"PK\x03\x04\x14\0", "in.x: not an image: it is a ZIP archive",
       "in.x: no raster object found: it is a ZIP archive"},
      {"\\begindata{text,1}\n\\enddata{text,1}\n",
       "in.x: not an image: it looks like an ATK datastream", "in.x: no raster object found"},
      {"P4\n1 1\n\x80", "encoded", "in.x: no raster object found: it looks like a PBM image"},
      {"P5\n1 1\n255\n\x80", "encoded",
       "in.x: no raster object found: it is a PGM (grayscale) image"},
      {std::string("\0\0\0\x1c"
                   "ftypavif\0\0\0\0",
                   16),
       "in.x: it is an AVIF image, which this build cannot read",
       "in.x: no raster object found: it is an AVIF image"},
      {"P8\n", "in.x: not an image atkraster reads (unknown magic number)",
       "in.x: no raster object found"},
      {"", "in.x: empty input, no image", "in.x: no raster object found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.encoder, encoder_message("in.x", c.bytes)) << c.encoder;
    EXPECT_EQ(c.decoder, decoder_message("in.x", c.bytes)) << c.decoder;
  }
}

// The way forward names the very file, as a shell takes it.
TEST(FileKinds, TheWayForwardNamesTheFile) {
  const struct {
    // Quoted only where a shell needs it: a space brings single quotes, a quote inside them
    // becomes '\'', and a leading dash gets ./ so that it is not read as an option. A control
    // character cannot be shown, so FILE stands in for that name, while Ω passes unchanged. A lone
    // dash is standard input and is left out of the command.
    const char* name;
    std::string bytes;
    // True for a run with -d. It decides whether the command after the pipe ends in -d.
    bool decoding;
    // A suggested output name replaces the ending of the last path component only, so the dot in
    // v1.2/page stays and .atk is added. When that would give the input's own name, as for
    // page.atk, -new is put in to keep the command from overwriting its input.
    const char* way;
  } cases[] = {
      {"doc.pdf", "%PDF-1.4", false,
       "make an image of each page first, e.g. pdftoppm -png -r 300 doc.pdf page"},
      {"my doc.pdf", "%PDF-1.4", false,
       "make an image of each page first, e.g. pdftoppm -png -r 300 'my doc.pdf' page"},
      {"it's.pdf", "%PDF-1.4", false,
       "make an image of each page first, e.g. pdftoppm -png -r 300 'it'\\''s.pdf' page"},
      {"-x.pdf", "%PDF-1.4", false,
       "make an image of each page first, e.g. pdftoppm -png -r 300 ./-x.pdf page"},
      {"Ω.pdf", "%PDF-1.4", false,
       "make an image of each page first, e.g. pdftoppm -png -r 300 Ω.pdf page"},
      {"a\x01"
       "b.pdf",
       "%PDF-1.4", false, "make an image of each page first, e.g. pdftoppm -png -r 300 FILE page"},
      {"doc.ps", "%!PS-Adobe", false,
       "make an image of each page first, e.g. gs -sDEVICE=png16m -r300 -o page-%d.png doc.ps"},
      {"scan.pbm.gz", "\x1f\x8b", false,
       "decompress it first, e.g. gunzip -c scan.pbm.gz | atkraster"},
      {"-", "\x1f\x8b", true, "decompress it first, e.g. gunzip -c | atkraster -d"},
      {"doc.atk.xz", std::string("\xfd\x37zXZ\0", 6), true,
       "decompress it first, e.g. unxz -c doc.atk.xz | atkraster -d"},
      {"scan.zip", "PK\x03\x04", false, "unpack it first, e.g. unzip scan.zip"},
      {"doc.atk", "\\begindata{", false, "decode it with -d"},
      {"logo.png", "\x89PNG\r\n\x1a\n", true,
       "encode it without -d, e.g. atkraster logo.png -o logo.atk"},
      {"scans/page", "P4", true,
       "encode it without -d, e.g. atkraster scans/page -o scans/page.atk"},
      {"v1.2/page", "P4", true, "encode it without -d, e.g. atkraster v1.2/page -o v1.2/page.atk"},
      {"page.atk", "P4", true, "encode it without -d, e.g. atkraster page.atk -o page-new.atk"},
      {"-", "P4", true, "encode it without -d"},
  };
  for (const auto& c : cases) {
    // The kind comes from the bytes and not from the name, which is how page.atk can be a PBM
    // image here.
    const file_kind* kind = kind_of(c.bytes);
    ASSERT_NE(nullptr, kind) << c.name;
    EXPECT_EQ(c.way, way_forward(*kind, c.name, c.decoding)) << c.name;
  }
}

}  // namespace

namespace {

// A build without a library says which package brings it; a kind no build
// reads, what to make of it.
TEST(FileKinds, ABuildWithoutALibrarySaysHowToGetOne) {
  const file_kind* tiff = kind_of(std::string("II*\0", 4));
  // The brand avif stands in bytes 9 to 12, after a 4-byte size and ftyp, so 12 bytes are the
  // fewest that hold it.
  const file_kind* avif =
      kind_of(std::string("\0\0\0\x1c"
                          "ftypavif",
                          12));
  ASSERT_NE(nullptr, tiff);
  ASSERT_NE(nullptr, avif);
#ifdef _WIN32
  EXPECT_NE(std::string::npos, way_to_read(*avif).find("AV1 Video Extension"));
#else
  // The advice is asked for directly, with no image read first, so this does not depend on whether
  // the build has libtiff.
  EXPECT_EQ("build atkraster with libtiff: apt-get install libtiff-dev, then configure again",
            way_to_read(*tiff));
  EXPECT_EQ("make a PNG of it first, e.g. with avifdec", way_to_read(*avif));
#endif
}

}  // namespace
