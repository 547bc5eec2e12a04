// atkraster: converts a PBM image into an ATK raster datastream.
#include <unistd.h>
#include <cstdio>
#include <cstring>

#include "driver/convert.h"
#include "driver/decode.h"
#include "imagelib/pbm_error.h"
#include "imagelib/program_info.h"
#include "raster/raster_reader.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Every line feed of the datastream must be the single byte 0x0A, and the
// image is read byte for byte; only some platforms translate otherwise.
void set_binary_mode() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _fmode = _O_BINARY;
#endif
}

// What was written before a failure still goes out: the header and the
// finished rows. Returns the exit status.
int report_failure(output_stream& out, const char* message) {
  flush_output(out);
  std::fprintf(stderr, "%s: %s\n", PROGRAM_NAME, message);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  set_binary_mode();
  static output_stream standard_output(STDOUT_FILENO);  // static: its buffer is 64 KiB
  try {
    if (take_decode_option(&argc, argv)) {
      decode(argc, argv, standard_output);
    } else {
      convert(argc, argv, standard_output);
    }
  } catch (const pbm_error& error) {
    return report_failure(standard_output, error.what());
  } catch (const raster_error& error) {
    return report_failure(standard_output, error.what());
  }
  if (!flush_output(standard_output)) {
    std::fprintf(stderr, "%s: error writing standard output: %s\n", PROGRAM_NAME,
                 std::strerror(standard_output.error));
    return 1;
  }
  return 0;
}
