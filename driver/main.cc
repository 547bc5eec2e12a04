// atkraster: converts an image (a PBM image, or a picture made black and
// white) into an ATK raster datastream, and with -d gets the rasters of ATK
// data back out as PBM or PNG images.
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/output_file.h"
#include "common/system_files.h"
#include "conversion/decode.h"
#include "conversion/encode.h"
#include "conversion/extract.h"
#include "conversion/listing.h"
#include "driver/advice.h"
#include "driver/options.h"
#include "driver/output_names.h"
#include "imagelib/pbm_calls.h"
#include "imagelib/pbm_writer.h"
#include "pictures/png_writer.h"

namespace {

// Every message goes out here: one line, after the program's name.
void report(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", PROGRAM_NAME, message.c_str());
}

// Encodes to standard output, or with -o to a file written beside its name
// and renamed when it is whole.
void convert(const command_line& command, output_stream& out, const kernel_set& kernels) {
  byte_input input = pm_openr(command.files[0].c_str());
  std::string note;
  if (command.output.empty()) {
    map_output_pages(out, input.file_size);
    note = encode_image(std::move(input), command.one_bit, kernels, out);
  } else {
    const auto to_file = std::make_unique<output_stream>(-1);
    output_file file(datastream_file_name(command.output, command.files[0]), *to_file);
    map_output_pages(*to_file, input.file_size);
    note = encode_image(std::move(input), command.one_bit, kernels, *to_file);
    file.keep();
  }
  if (!note.empty()) report(note);
}

// Images are binary: they neither come from nor go to a terminal, as gzip
// will not.
void refuse_terminals(const command_line& command) {
  if (command.files[0] == "-" && is_terminal(STANDARD_INPUT))
    throw usage_error(
        "standard input is a terminal: -d reads ATK data from a file or a pipe (atkraster -d "
        "doc.atk)");
  if (command.mode == program_mode::decode && is_terminal(STANDARD_OUTPUT))
    throw usage_error(
        "standard output is a terminal: -d writes binary images; send them to a file (atkraster "
        "-d doc.atk > pictures.pbm) or write each to its own with -o ROOT");
}

// A PNG on standard output holds one picture: a second raster ends the run,
// saying how to get them all, after the first has gone out.
class first_picture_only final : public row_sink {
 public:
  first_picture_only(row_sink& to, const raster_reader& reader) : to_(to), reader_(reader) {}

  void begin(const image_header& header) override {
    if (begun_)
      throw usage_error(reader_.input.name + ": line " + std::to_string(reader_.raster.begin_line) +
                        ": another raster, and a PNG holds one picture; the first went out (use "
                        "-o ROOT to write each raster to a file)");
    begun_ = true;
    to_.begin(header);
  }
  void write_row(const std::uint8_t* row) override { to_.write_row(row); }
  void end() override { to_.end(); }

 private:
  row_sink& to_;
  const raster_reader& reader_;
  bool begun_ = false;
};

// Decoding to one stream stops at the first fault; -o goes on past it.
void decode(const command_line& command, output_stream& out, const kernel_set& kernels) {
  raster_reader reader{open_input(command.files[0].c_str()), kernels};
  map_output_pages(out, reader.input.file_size);
  pbm_writer pbm(out);
  png_writer png(out, "standard output");
  first_picture_only one_png(png, reader);
  row_sink& sink = command.format == image_format::png ? static_cast<row_sink&>(one_png) : pbm;
  try {
    decode_rasters(reader, sink);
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
  if (command.mode != program_mode::convert) refuse_terminals(command);
  const std::string& file = command.files[0];
  switch (command.mode) {
    case program_mode::convert:
      convert(command, out, kernels);
      return true;
    case program_mode::decode:
      decode(command, out, kernels);
      return true;
    case program_mode::extract: {
      raster_reader reader{open_input(file.c_str()), kernels};
      const raster_files files = raster_files_for(command.output, file, command.format);
      return extract_rasters(reader, files, report);
    }
    case program_mode::list: {
      raster_reader reader{open_input(file.c_str()), kernels};
      return list_rasters(reader, out);
    }
  }
  return true;
}

// A refused input's message, with the way forward where there is one.
std::string with_advice(const conversion_error& error, const command_line& command) {
  std::string message = error.what();
  if (error.kind() == nullptr) return message;
  const std::string way = error.unreadable() ? way_to_read(*error.kind())
                                             : way_forward(*error.kind(), command.files[0],
                                                           command.mode != program_mode::convert);
  return way.empty() ? message : message + " (" + way + ")";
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
  command_line command;
  try {
    pbm_init(&argc, argv);
    command = parse_command_line(program_arguments(argc, argv));
    all_well = run(command, standard_output);
  } catch (const conversion_error& error) {
    failure = with_advice(error, command);
  } catch (const atkraster_error& error) {
    failure = error.what();
  }
  if (!flush_output(standard_output) && failure.empty())
    failure = std::string("error writing standard output: ") + std::strerror(standard_output.error);
  if (!failure.empty()) report(failure);
  return failure.empty() && all_well ? 0 : 1;
}
