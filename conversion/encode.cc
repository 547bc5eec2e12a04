/*
 * Turns one image into rows and those rows into a datastream. open_image picks a row source by the
 * first bytes, convert_rows pulls it through one_bit_filters into a sink, and encode_image joins
 * the two with a raster_writer as that sink.
 */
#include "conversion/encode.h"

#include "imagelib/pbm_reader.h"
#include "imagelib/pnm_reader.h"
#include "onebit/one_bit_filters.h"
#include "pictures/picture_readers.h"
#include "pipeline/copy_rows.h"
#include "raster/raster_writer.h"

std::unique_ptr<row_source> open_image(byte_input input, const kernel_set& kernels) {
  const file_kind* kind = peek_file_kind(input);
  if (kind == nullptr) {
    // An input of no bytes is told apart from one whose bytes match no known kind.
    if (input.next == input.end)
      throw conversion_error(input.name + ": " + short_read(input, "empty input, no image"),
                             nullptr);
    throw conversion_error(input.name + ": not an image atkraster reads (unknown magic number)",
                           nullptr);
  }
  // Copied because the input is moved into a reader before the last errors below are made.
  const std::string name = input.name;
  switch (kind->family) {
    case file_family::pbm:
      return std::make_unique<pbm_reader>(std::move(input), kernels);
    case file_family::picture:
      if (kind->format == file_format::pgm || kind->format == file_format::ppm ||
          kind->format == file_format::pam)
        return std::make_unique<pnm_reader>(std::move(input));
      // A null picture means there is no reader for this kind. Control then falls to the error
      // marked unreadable, so that a driver can answer it differently from an input of the wrong
      // kind.
      if (std::unique_ptr<row_source> picture = open_picture(std::move(input), *kind))
        return picture;
      throw conversion_error(name + ": it is " + kind->name + ", which this build cannot read",
                             kind, true);
    case file_family::datastream:
      throw conversion_error(name + ": not an image: it looks like " + kind->name, kind);
    default:
      throw conversion_error(name + ": not an image: it is " + kind->name, kind);
  }
}

std::string convert_rows(row_source& source, const one_bit_settings& settings,
                         const kernel_set& kernels, row_sink& sink) {
  one_bit_filters filters(source, settings, kernels);
  copy_rows(filters.packed(), sink);
  // Asked for only once the copy has drawn the rows through.
  return filters.packed().note();
}

std::string encode_image(byte_input input, const one_bit_settings& settings,
                         const kernel_set& kernels, output_stream& out) {
  const std::unique_ptr<row_source> source = open_image(std::move(input), kernels);
  raster_writer writer(out, kernels);
  return convert_rows(*source, settings, kernels, writer);
}
