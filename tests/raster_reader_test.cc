// Decoding ATK data back to PBM: what real files vary in is accepted, what
// could hide damage is refused with its line, and the word-at-a-time path
// agrees with the character-at-a-time one.
#include <gtest/gtest.h>

#include "conversion/decode.h"
#include "imagelib/pbm_writer.h"
#include "raster/raster_reader.h"
#include "support/captured_output.h"

namespace {

// Both fields can be filled at once: a fault in a late row leaves the rows decoded before it in
// out.
struct decode_result {
  std::string out;
  std::string error;  // empty when it decoded
};

// Runs the datastream through raster_reader and pbm_writer in memory and turns a thrown
// atkraster_error into text, so that a test can compare output and message together. The name
// doc.atk given to the input is what the expected messages start with. Another type of exception
// is not caught here and ends the calling test.
decode_result decode_text(const std::string& text, const kernel_set& kernels = best_kernel_set()) {
  raster_reader reader{input_from_memory(reinterpret_cast<const unsigned char*>(text.data()),
                                         text.size(), "doc.atk"),
                       kernels};
  captured_output captured;
  decode_result result;
  try {
    pbm_writer writer(captured.stream());
    decode_rasters(reader, writer);
  } catch (const atkraster_error& error) {
    result.error = error.what();
  }
  // Read after the try block, so it also holds what was written before an error; by then the
  // writer has been destroyed on either path.
  result.out = captured.text();
  return result;
}

// The 10 by 2 image with the white row on top, as written and as P4.
const std::string HEAD = "\\begindata{raster,1}\n2 0 65536 65536 0 0 10 2\nbits 1 10 2\n";
// Ten pixels take two bytes. The code h is a run of two 0x00 bytes, the white top row; aac0 is the
// bytes 0xAA and 0xC0, where the low six bits of the second are padding.
const std::string ROWS = "h |\naac0 |\n";
const std::string END = "\\enddata{raster, 1}\n";
// The length is given because the pixel data starts with zero bytes, at which a plain C string
// would end: 3 characters for the P4 line, 5 for the size line and 4 bytes of pixels make 12.
const std::string PBM = std::string("P4\n10 2\n\0\0\xAA\xC0", 12);

// Backslashes pair up as escapes, so an object begins only after an odd number of them. In the
// escaped-backslash case the first raster's begin line ends a row of five, two pairs and one left
// over, and is decoded; the second's ends a row of four, all pairs, and stays text, so one image
// is expected. In the padding case 0xCF comes out as 0xC0, as only its top two bits are pixels. In
// the long-run case the counts are 20 + 1, 20 + 1, 16 + 2 and 9, together 69 bytes or 552 pixels.
TEST(RasterReader, AcceptsWhatRealFilesVaryIn) {
  const struct {
    const char* what;
    std::string text;
    std::string pbm;
  } cases[] = {
      {"as written", HEAD + ROWS + END, PBM},
      {"CR LF line ends",
       "\\begindata{raster,1}\r\n2 0 65536 65536 0 0 10 2\r\nbits 1 10 2\r\nh |\r\naac0 |\r\n"
       "\\enddata{raster, 1}\r\n",
       PBM},
      {"tabs and breaks between codes, and inside a byte", HEAD + "h\t|\n\taa\tc\n0\r\n |\n" + END,
       PBM},
      {"large id, Andrew's scale, end line without a space",
       "\\begindata{raster,4294967295}\n2 0 68266 68266 0 0 10 2\nbits 4294967295 10 2\n" + ROWS +
           "\\enddata{raster,4294967295}",
       PBM},
      {"a subraster inside the bitmap",
       "\\begindata{raster,1}\n2 0 65536 65536 3 1 7 1\nbits 1 10 2\n" + ROWS + END, PBM},
      {"inside a document, among other objects",
       "\\begindata{text,538976288}\n\\textdsversion{12}\nA picture:\n"
       "\\begindata{cel,538976289}\n" +
           HEAD + ROWS + END +
           "\\enddata{cel,538976289}\n\\view{rasterview,1,0,0,0}\nmore text\n"
           "\\enddata{text,538976288}\n",
       PBM},
      {"two rasters give two images", HEAD + ROWS + END + "text between\n" + HEAD + ROWS + END,
       PBM + PBM},
      {"padding bits are written as 0", HEAD + "h |\naacf |\n" + END, PBM},
      {"no rows, and no columns",
       "\\begindata{raster,0}\n2 0 65536 65536 0 0 5 0\nbits 0 5 0\n\\enddata{raster, 0}\n"
       "\\begindata{raster,0}\n2 0 65536 65536 0 0 0 3\nbits 0 0 3\n\\enddata{raster, 0}\n",
       "P4\n5 0\nP4\n0 3\n"},
      {"a quoted begin line is text, the raster after it is found",
       "A picture starts with \\\\begindata{raster,1} in a text.\n" + HEAD + ROWS + END, PBM},
      {"an escaped backslash, then a begin line",
       "\\\\\\\\" + HEAD + ROWS + END + "\\\\\\" + HEAD + ROWS + END, PBM},
      {"a begin line in a script's string literal", "ness: \"\\\n" + HEAD + ROWS + END + "\"\n",
       PBM},
      {"ids as Andrew's tools write them on 64-bit machines",
       "\\begindata{raster,140737488355328}\n2 0 65536 65536 0 0 10 2\nbits 140737488355328 10 "
       "2\n" +
           ROWS + "\\enddata{raster,140737488355328}\n",
       PBM},
      {"the largest and the most negative ids",
       "\\begindata{raster,18446744073709551615}\n2 0 65536 65536 0 0 10 2\nbits "
       "18446744073709551615 10 2\n" +
           ROWS + "\\enddata{raster, 18446744073709551615}\n" +
           "\\begindata{raster,-9223372036854775808}\n2 0 65536 65536 0 0 10 2\nbits "
           "-9223372036854775808 10 2\n" +
           ROWS + "\\enddata{raster, -9223372036854775808}\n",
       PBM + PBM},
      {"long runs of every code",
       "\\begindata{raster,1}\n2 0 65536 65536 0 0 552 1\nbits 1 552 1\nzgZG/12!12\t(34 |\n" + END,
       "P4\n552 1\n" + std::string(21, '\0') + std::string(21, '\xFF') + std::string(18, '\x12') +
           std::string(9, '\x34')},
  };
  for (const auto& c : cases) {
    const decode_result result = decode_text(c.text);
    // The error is compared first, so that a refused case shows its reason next to the difference
    // in output.
    EXPECT_EQ("", result.error) << c.what;
    EXPECT_EQ(c.pbm, result.out) << c.what;
  }
}

TEST(RasterReader, RefusesDamageAndSaysWhere) {
  const std::string header = "\\begindata{raster,7}\n2 0 65536 65536 0 0 10 2\nbits 7 10 2\n";
  const std::string pbm_head = "P4\n10 2\n";
  // Row 1 is the code h, two zero bytes. It is expected whole when row 2 fails, and nothing of row
  // 2 is, even where its first byte was good.
  const std::string first_row = pbm_head + std::string(2, '\0');
  const struct {
    std::string text;
    std::string out;  // what was decoded whole before the fault
    // Without the leading file name. Text quoted from the input is cut: the wrong end line for a
    // text object shows only its first 20 characters.
    const char* message;
  } cases[] = {
      {"plain text\n", "", "no raster object found"},
      {header + "h |\naa~c0 |\n", first_row, "line 5: unknown code '~' in row 2 of 2"},
      {header + "h |\naaAc0 |\n", first_row, "line 5: unknown code 'A' in row 2 of 2"},
      {header + "h |\naa\x01", first_row, "line 5: unknown code byte 0x01 in row 2 of 2"},
      {header + "h |\naac0i |\n", first_row, "line 5: a run passes the end of row 2 of 2"},
      {header + "h |\n\"aa |\n", first_row, "line 5: a run passes the end of row 2 of 2"},
      {header + "h |\naa |\n", first_row, "line 5: row 2 of 2 ends short: 1 of 2 bytes"},
      {header + "h |\naa!a |\n", first_row,
       "line 5: expected a hex digit in row 2 of 2, found '|'"},
      {header + "h |\naac", first_row,
       "line 5: premature end of file: expected a hex digit in row 2 of 2"},
      {header + "h |\n", first_row, "line 5: premature end of file: row 2 of 2 is cut short"},
      {header + "h |\naac0 |\n", pbm_head + std::string("\0\0\xAA\xC0", 4),
       "line 6: premature end of file: expected the end line \\enddata{raster, 7}"},
      {header + "h |\naac0 |\nh |\n\\enddata{raster, 7}", pbm_head + std::string("\0\0\xAA\xC0", 4),
       "line 6: expected the end line \\enddata{raster, 7}, found 'h'"},
      {header + "h |\naac0 |\n\\enddata{raster, 8}\n", pbm_head + std::string("\0\0\xAA\xC0", 4),
       "line 6: end line's object id 8 differs from the begin line's 7"},
      {"\\begindata{raster,7}\n2 0 65536 65536 0 0 10 2\nbits 8 10 2\n", "",
       "line 3: bits line's object id 8 differs from the begin line's 7"},
      {"\\begindata{raster,7}\n3 0 65536 65536 0 0 10 2\n", "",
       "line 2: raster version 3 is not supported"},
      {"\\begindata{raster,7}\n2 5 65536 65536 0 0 10 2\n", "",
       "line 2: raster options 5 are not supported"},
      {"\\begindata{raster,7}\n2 0 0 65536 0 0 10 2\n", "",
       "line 2: horizontal scale 0 is not positive"},
      {"\\begindata{raster,7}\n2 0 65536 65536 0 0 11 2\nbits 7 10 2\n", "",
       "line 2: subraster 0 0 11 2 does not lie inside the 10 by 2 bitmap"},
      {"\\begindata{raster,7}\n2 0 65536 65536 2147483647 0 1 2\nbits 7 10 2\n", "",
       "line 2: subraster 2147483647 0 1 2 does not lie inside the 10 by 2 bitmap"},
      {"\\begindata{raster,7}\n2 0 65536 65536 0 0 10 2\nbits 7 2147483648 2\n", "",
       "line 3: width too large (at most 2147483647)"},
      {"\\begindata{raster,7}\n2 0 65536 65536 0 0 10 2\nbits 7 -10 2\n", "",
       "line 3: expected the width, found '-10'"},
      {"\\begindata{raster,18446744073709551616}\n", "",
       "line 1: object id too large (at most 18446744073709551615)"},
      {"\\begindata{raster,-9223372036854775809}\n", "",
       "line 1: object id too small (at least -9223372036854775808)"},
      {"\\begindata{raster,x}\n", "", "line 1: expected the object id, found 'x}'"},
      {"\\begindata{raster,7]\n", "", "line 1: expected '}' after the object id, found ']'"},
      {"\\begindata{raster,7\n2 0 65536 65536 0 0 10 2\n", "",
       "line 1: expected '}' after the object id, found the end of the line"},
      {"\\begindata{raster,7}\n2 0 65536 65536 0 0 10 2\nbits 7 10 2 extra\nh |\n", "",
       "line 3: expected the end of the bits line, found 'extra'"},
      {"\\begindata{raster,7}\n2 0 65536 65536 0 0 10 2\nbits 07 10 2\n", "",
       "line 3: bits line's object id 07 differs from the begin line's 7"},
      {header + "h |\naac0 |\n\\enddata{text,538976288}\n",
       pbm_head + std::string("\0\0\xAA\xC0", 4),
       "line 6: expected the end line \\enddata{raster, 7}, found '\\enddata{text,538976'"},
      {"\\begindata{raster,7}\n2 0 65536 65536 0 0 10 2\nbots 7 10 2\n", "",
       "line 3: expected the bits line, found 'bots'"},
  };
  // Each kernel set has to give the same message and the same partial output, so a fault must not
  // depend on which set the machine picks.
  for (const kernel_set& kernels : kernel_sets()) {
    for (const auto& c : cases) {
      const decode_result result = decode_text(c.text, kernels);
      EXPECT_EQ(std::string("doc.atk: ") + c.message, result.error) << kernels.name << c.text;
      EXPECT_EQ(c.out, result.out) << kernels.name << c.text;
    }
  }
}

// The same faults after a long stretch of plain codes, which the kernels'
// fast path takes before handing the fault to the reader.
TEST(RasterReader, RefusesDamageAfterPlainCodesAndSaysWhere) {
  // Each repeat is 8 characters for 5 bytes: a5, 3c, one 0x00 for g and two 0x12 for !12. Twenty
  // repeats give the 100 bytes that the cases below count from.
  std::string codes;  // 100 bytes in 160 characters
  for (int i = 0; i < 20; ++i)
    codes += "a53cg!12";
  // Builds one row that is `bytes` long, of which the plain codes fill the first 100; `row`
  // supplies the codes after them and whatever follows. With a width of 8 times `bytes` there are
  // no padding bits. For 110 bytes, 0fz needs 100 + 1 + 20 = 121 and passes the end, while 0f
  // alone stops at 101.
  const auto raster = [&](int bytes, const std::string& row) {
    const std::string cols = std::to_string(8 * bytes);
    return "\\begindata{raster,7}\n2 0 65536 65536 0 0 " + cols + " 1\nbits 7 " + cols + " 1\n" +
           codes + row;
  };
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {raster(110, "~ |\n"), "line 4: unknown code '~' in row 1 of 1"},
      {raster(110, "0fz |\n"), "line 4: a run passes the end of row 1 of 1"},
      {raster(110, "0f |\n"), "line 4: row 1 of 1 ends short: 101 of 110 bytes"},
      {raster(110, "0f1 |\n"), "line 4: expected a hex digit in row 1 of 1, found '|'"},
      {raster(110, "0f1"), "line 4: premature end of file: expected a hex digit in row 1 of 1"},
      {raster(110, "0f"), "line 4: premature end of file: row 1 of 1 is cut short"},
      {raster(101, "0f |\n\\enddata{raster, 8}\n"),
       "line 5: end line's object id 8 differs from the begin line's 7"},
  };
  for (const kernel_set& kernels : kernel_sets()) {
    for (const auto& c : cases) {
      // The last 20 characters are enough to tell the cases apart, as they differ only at the end.
      // The codes alone are 160 characters, so the subtraction cannot go below zero.
      EXPECT_EQ(std::string("doc.atk: ") + c.message, decode_text(c.text, kernels).error)
          << kernels.name << ": " << c.text.substr(c.text.size() - 20);
    }
  }
}

}  // namespace
