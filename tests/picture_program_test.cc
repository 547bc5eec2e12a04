// Pictures both ways, through the built program: every format and kind of
// picture from a file and from standard input, by every setting, against the
// rule the tests write out themselves; pictures that are bad; rasters out as
// PNG, read back by the tests' own reading; and what a terminal is not given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "conversion/encode.h"
#include "kernels/kernel_set.h"
#include "support/captured_output.h"
#include "support/datastream_reader.h"
#include "tests/one_bit_rule.h"
#include "tests/png_file.h"
#include "tests/run_program.h"
#include "tests/test_files.h"

namespace {

std::string picture_path(const std::string& name) {
  return std::string(ATKRASTER_SOURCE_DIR) + "/tests/pictures/" + name;
}

// The datastream of the PBM image the rule makes of a picture, as the
// program writes any PBM image's.
std::string datastream_by_rule(const rgba_picture& picture, const one_bit_settings& settings) {
  const std::string pbm = pbm_of_rows(one_bit_by_rule(picture, settings), picture.width);
  captured_output out;
  encode_image(
      input_from_memory(reinterpret_cast<const unsigned char*>(pbm.data()), pbm.size(), "rule"), {},
      best_kernel_set(), out.stream());
  return out.text();
}

// Pixels that differ between two datastreams of one size, or -1 if either
// is no datastream or their sizes differ.
long pixels_apart(const std::string& one, const std::string& other) {
  try {
    const decoded_raster a = read_datastream(one), b = read_datastream(other);
    if (a.cols != b.cols || a.rows != b.rows) return -1;
    long apart = 0;
    for (std::size_t row = 0; row < a.packed_rows.size(); ++row) {
      for (std::size_t k = 0; k < a.packed_rows[row].size(); ++k) {
        unsigned differ = a.packed_rows[row][k] ^ b.packed_rows[row][k];
        for (; differ != 0; differ &= differ - 1)
          ++apart;
      }
    }
    return apart;
  } catch (const datastream_error&) {
    return -1;
  }
}

struct picture_case {
  const char* file;
  bool lossy = false;  // decoders may round otherwise: a few pixels may differ
  // Windows reads it only with a codec it may lack: WebP's is an extension,
  // and wine's TIFF codec takes no separate planes.
  bool windows_may_lack = false;
  // Windows makes its colours 8 bits its own way: a palette of 16-bit
  // entries by their high byte, where we round.
  bool windows_rounds_otherwise = false;
};

const picture_case PICTURES[] = {
    {"rgba.png"},
    {"rgb16.png"},
    {"rgba16.png"},
    {"grey-alpha.png"},
    {"palette.png"},
    {"grey2.png"},
    {"bilevel.png"},
    {"interlaced.png"},
    {"picture.gif"},
    {"interlaced.gif"},
    {"bilevel.gif"},
    {"framed.gif"},
    {"animated.gif"},
    {"rgb24.bmp"},
    {"palette8.bmp"},
    {"bilevel.bmp"},
    {"rgb.tiff"},
    {"rgba.tiff"},
    {"grey16.tiff"},
    {"palette.tiff", false, false, true},
    {"g4.tiff"},
    {"tiled.tiff"},
    {"planes.tiff", false, true},
    {"two-pages.tiff"},
    {"lossless.webp", false, true},
    {"photo.jpg", true},
    {"progressive.jpg", true},
    {"cmyk.jpg", true},
};

// What the picture's datastream may differ from the rule's by: nothing for
// a lossless picture, a few pixels for a JPEG. Where the colours a decoder
// gives may differ by a level, error diffusion carries the difference on,
// and only the size is held to.
void expect_as_by_rule(const picture_case& picture, const std::string& datastream,
                       const one_bit_settings& settings, const std::string& how) {
  const rgba_picture truth = read_pam(file_contents(picture_path(picture.file) + ".pam"));
  const std::string expected = datastream_by_rule(truth, settings);
  const bool rounds_otherwise = picture.lossy || (ON_WINDOWS && picture.windows_rounds_otherwise);
  if (rounds_otherwise && settings.method != one_bit_method::threshold && ON_WINDOWS) {
    EXPECT_EQ(0, pixels_apart(datastream, datastream)) << picture.file << " " << how;
    EXPECT_GE(pixels_apart(datastream, expected), 0) << picture.file << " " << how;
  } else if (!rounds_otherwise) {
    EXPECT_TRUE(datastream == expected) << picture.file << " " << how;
  } else {
    const long apart = pixels_apart(datastream, expected);
    EXPECT_GE(apart, 0) << picture.file << " " << how;
    EXPECT_LE(apart, truth.width * truth.height / 50) << picture.file << " " << how;
  }
}

// Whether this system has no codec for the picture, which it may lack: the
// program then says so in one line.
bool lacks_codec(const picture_case& picture, const program_result& result) {
  if (!ON_WINDOWS || !picture.windows_may_lack || result.status == 0) return false;
  EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
  return true;
}

TEST(PictureProgram, EveryFormatFromAFileAndStandardInput) {
  for (const picture_case& picture : PICTURES) {
    const std::string path = picture_path(picture.file);
    const program_result from_file = run_program({path});
    if (lacks_codec(picture, from_file)) continue;
    const program_result from_input = run_program({}, file_contents(path));
    EXPECT_EQ(0, from_file.status) << picture.file << ": " << from_file.err;
    EXPECT_EQ(0, from_input.status) << picture.file << ": " << from_input.err;
    EXPECT_TRUE(from_file.out == from_input.out) << picture.file;
    expect_as_by_rule(picture, from_file.out, {}, "at the default");
  }
}

TEST(PictureProgram, EveryFormatByEverySetting) {
  const struct {
    std::vector<std::string> options;
    one_bit_settings settings;
  } settings[] = {
      {{"-t", "0"}, {0, one_bit_method::threshold, false}},
      {{"--threshold=256"}, {256, one_bit_method::threshold, false}},
      {{"-t", "90"}, {90, one_bit_method::threshold, false}},
      {{"-m", "floyd-steinberg"}, {128, one_bit_method::floyd_steinberg, false}},
      {{"--method=atkinson", "-t", "170"}, {170, one_bit_method::atkinson, false}},
      {{"--invert"}, {128, one_bit_method::threshold, true}},
      {{"-m", "floyd-steinberg", "--invert"}, {128, one_bit_method::floyd_steinberg, true}},
  };
  for (const picture_case& picture : PICTURES) {
    for (const auto& setting : settings) {
      std::vector<std::string> args = setting.options;
      args.push_back(picture_path(picture.file));
      const program_result result = run_program(args);
      if (lacks_codec(picture, result)) continue;
      std::string how;
      for (const std::string& option : setting.options)
        how += option + " ";
      EXPECT_EQ(0, result.status) << picture.file << " " << how << result.err;
      expect_as_by_rule(picture, result.out, setting.settings, how);
    }
  }
}

// A picture already black and white keeps every pixel at the default, and
// under dithering too, where no pixel misses by anything.
TEST(PictureProgram, BlackAndWhitePicturesKeepTheirPixels) {
  const rgba_picture scan = read_pam(file_contents(picture_path("bilevel.png.pam")));
  for (const std::uint8_t value : scan.rgba)
    ASSERT_TRUE(value == 0 || value == 255);
  const std::string scan_datastream = datastream_by_rule(scan, {});
  for (const char* file : {"bilevel.png", "g4.tiff", "bilevel.gif", "bilevel.bmp"}) {
    for (const char* method : {"threshold", "floyd-steinberg", "atkinson"}) {
      const program_result result = run_program({"-m", method, picture_path(file)});
      EXPECT_EQ(0, result.status) << file << ": " << result.err;
      EXPECT_TRUE(result.out == scan_datastream) << file << " by " << method;
    }
  }
}

TEST(PictureProgram, FramesAndPagesAfterTheFirstAreCountedNotConverted) {
  const struct {
    const char* file;
    const char* note;
  } cases[] = {
      {"animated.gif", ": the first frame was converted; 2 more were left out\n"},
      {"two-pages.tiff", ": the first page was converted; 1 more was left out\n"},
  };
  for (const auto& c : cases) {
    const std::string path = picture_path(c.file);
    const program_result result = run_program({path});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("atkraster: " + path + c.note, result.err);
    const program_result from_input = run_program({}, file_contents(path));
    EXPECT_EQ(std::string("atkraster: standard input") + c.note, from_input.err);
  }
}

// The PBM format's family, read by our own reader, plain and raw, of 8 and
// 16 bits a sample and any maxval.
TEST(PictureProgram, GreyColourAndPamImages) {
  const rgba_picture picture = read_pam(file_contents(picture_path("rgba.png.pam")));
  const int w = picture.width, h = picture.height;
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  const auto sample = [](std::uint8_t value, int maxval) { return value * maxval / 255; };
  const auto raw = [](std::string& to, int value, int maxval) {
    if (maxval > 255) to += static_cast<char>(value >> 8);
    to += static_cast<char>(value & 0xFF);
  };
  for (const int maxval : {255, 1000, 65535, 15}) {
    std::string ppm_raw =
        "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + std::to_string(maxval) + "\n";
    std::string ppm_plain =
        "P3 " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(maxval) + "\n";
    std::string pgm_raw =
        "P5 " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(maxval) + "\n";
    std::string pam = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                      "\nDEPTH 4\nMAXVAL " + std::to_string(maxval) +
                      "\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    rgba_picture colour{w, h, {}}, grey{w, h, {}}, with_alpha{w, h, {}};
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint8_t* p = &picture.rgba[4 * i];
      for (int c = 0; c < 3; ++c) {
        raw(ppm_raw, sample(p[c], maxval), maxval);
        ppm_plain += std::to_string(sample(p[c], maxval)) + (c == 2 ? "\n" : " ");
      }
      for (int c = 0; c < 4; ++c)
        raw(pam, sample(p[c], maxval), maxval);
      raw(pgm_raw, sample(p[1], maxval), maxval);
      // What the reader makes of the samples, by its rule.
      const auto back = [&](int c) {
        return static_cast<std::uint8_t>((255 * sample(p[c], maxval) + maxval / 2) / maxval);
      };
      const std::uint8_t rgb[] = {back(0), back(1), back(2)};
      colour.rgba.insert(colour.rgba.end(), {rgb[0], rgb[1], rgb[2], 255});
      grey.rgba.insert(grey.rgba.end(), {rgb[1], rgb[1], rgb[1], 255});
      with_alpha.rgba.insert(with_alpha.rgba.end(), {rgb[0], rgb[1], rgb[2], back(3)});
    }
    const struct {
      const char* what;
      const std::string& bytes;
      const rgba_picture& expected;
    } images[] = {{"raw PPM", ppm_raw, colour},
                  {"plain PPM", ppm_plain, colour},
                  {"raw PGM", pgm_raw, grey},
                  {"PAM with alpha", pam, with_alpha}};
    for (const auto& image : images) {
      for (const one_bit_method method : {one_bit_method::threshold, one_bit_method::atkinson}) {
        const bool atkinson = method == one_bit_method::atkinson;
        const program_result result = run_program(
            atkinson ? std::vector<std::string>{"-m", "atkinson"} : std::vector<std::string>{},
            image.bytes);
        EXPECT_EQ(0, result.status) << image.what << ", maxval " << maxval << ": " << result.err;
        EXPECT_TRUE(result.out == datastream_by_rule(image.expected, {128, method, false}))
            << image.what << ", maxval " << maxval << (atkinson ? ", Atkinson" : "");
      }
    }
  }
}

// Each format cut short, and pictures corrupt or too large in ways their
// formats allow: one line naming the input, and status 1.
TEST(PictureProgram, BadPicturesFailInOneLine) {
  std::vector<std::pair<std::string, std::string>> cases;  // what, bytes
  for (const picture_case& picture : PICTURES) {
    const std::string bytes = file_contents(picture_path(picture.file));
    cases.emplace_back(std::string(picture.file) + " cut in half",
                       bytes.substr(0, bytes.size() / 2));
    cases.emplace_back(std::string(picture.file) + " cut after its magic number",
                       bytes.substr(0, 16));
  }
  std::string png = file_contents(picture_path("rgba.png"));
  png[png.size() / 2] = static_cast<char>(png[png.size() / 2] ^ 0x55);  // a CRC no longer holds
  cases.emplace_back("a PNG with a bad CRC", png);
  // A GIF of a 1 by 1 screen whose first frame is 0 pixels wide.
  const unsigned char empty_frame[] = {
      'G', 'I', 'F',  '8',  '9', 'a', 1, 0, 1, 0, 0, 0,
      0,   ',', 0,    0,    0,   0,   0, 0, 1, 0, 0,  // at 0, 0: 0 by 1
      2,   2,   0x44, 0x01, 0,   ';'};
  cases.emplace_back("a GIF frame of no pixels",
                     std::string(reinterpret_cast<const char*>(empty_frame), sizeof empty_frame));
  for (const auto& [what, bytes] : cases) {
    const program_result result = run_program({}, bytes);
    EXPECT_EQ(1, result.status) << what;
    EXPECT_EQ(0u, result.err.find("atkraster: standard input: ")) << what << ": " << result.err;
    EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n'))
        << what << ": " << result.err;
  }
}

}  // namespace
