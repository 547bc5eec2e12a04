// atkraster: converts a PBM image into an ATK raster datastream, and with -d
// gets the rasters of ATK data back out as PBM images.
#include <cstdio>
#include <cstring>

#include "common/system_files.h"
#include "conversion/decode.h"
#include "conversion/encode.h"
#include "conversion/extract.h"
#include "conversion/listing.h"
#include "driver/options.h"
#include "imagelib/pbm.h"

namespace {

// Every message goes out here: one line, after the program's name.
void report(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", PROGRAM_NAME, message.c_str());
}

void convert(const std::string& file, output_stream& out, const kernel_set& kernels) {
  pbm_reader reader{pm_openr(file.c_str()), kernels};
  map_output_pages(out, reader.bytes.file_size);
  convert_image(reader, out);
}

// Decoding to one stream stops at the first fault; -o goes on past it.
void decode(const std::string& file, output_stream& out, const kernel_set& kernels) {
  raster_reader reader{open_input(file.c_str()), kernels};
  map_output_pages(out, reader.input.file_size);
  try {
    decode_rasters(reader, out);
  } catch (const no_raster_error&) {
    throw;
  } catch (const raster_error& error) {
    if (reader.input.read_error != 0) throw;
    throw raster_error(reader.input.name,
                       error.fault() + " (use -o ROOT to keep every other raster)");
  }
}

// Returns whether all went well; a decoding mode that goes on past damage
// reports each damaged raster itself.
bool run(const command_line& command, output_stream& out) {
  const kernel_set& kernels = best_kernel_set();
  switch (command.action) {
    case program_action::help:
      put_text(out, help_text().c_str());
      return true;
    case program_action::version:
      put_text(out, (std::string(PROGRAM_NAME) + " " + PROGRAM_VERSION +
                     "\nkernels: " + kernels.name + "\n")
                        .c_str());
      return true;
    case program_action::run:
      break;
  }
  const std::string& file = command.files[0];
  switch (command.mode) {
    case program_mode::convert:
      convert(file, out, kernels);
      return true;
    case program_mode::decode:
      decode(file, out, kernels);
      return true;
    case program_mode::extract: {
      raster_reader reader{open_input(file.c_str()), kernels};
      return extract_rasters(reader, command.output_root, report);
    }
    case program_mode::list: {
      raster_reader reader{open_input(file.c_str()), kernels};
      return list_rasters(reader, out);
    }
  }
  return true;
}

}  // namespace

// What was written before a failure still goes out: the header and the
// finished rows. Every failure ends here, as one line and status 1.
int main(int argc, char** argv) {
  // Every line feed of the datastream must be the single byte 0x0A, and the
  // image is read byte for byte.
  use_binary_streams();
  static output_stream standard_output(STANDARD_OUTPUT);  // static: its buffer is 64 KiB
  std::string failure;
  bool all_well = false;
  try {
    pbm_init(&argc, argv);
    all_well = run(parse_command_line(program_arguments(argc, argv)), standard_output);
  } catch (const atkraster_error& error) {
    failure = error.what();
  }
  if (!flush_output(standard_output) && failure.empty())
    failure = std::string("error writing standard output: ") + std::strerror(standard_output.error);
  if (!failure.empty()) report(failure);
  return failure.empty() && all_well ? 0 : 1;
}
