/*
 * Picks a picture's reader by a switch whose cases are settled at build time: ATKRASTER_WITH_WIC
 * puts one reader behind seven formats, and otherwise each format's own macro adds its case.
 */
#include "pictures/picture_readers.h"

#include "pictures/reader_makers.h"

std::unique_ptr<row_source> open_picture(byte_input input, const file_kind& kind) {
  switch (kind.format) {
#if ATKRASTER_WITH_WIC
    case file_format::png:
    case file_format::jpeg:
    case file_format::gif:
    case file_format::tiff:
    case file_format::bmp:
    case file_format::webp:
    case file_format::avif:
      // One maker serves all seven formats here, so it is given the kind too.
      return make_wic_reader(std::move(input), kind);
#else
#if ATKRASTER_WITH_PNG
    case file_format::png:
      return make_png_reader(std::move(input));
#endif
#if ATKRASTER_WITH_JPEG
    case file_format::jpeg:
      return make_jpeg_reader(std::move(input));
#endif
#if ATKRASTER_WITH_GIF
    case file_format::gif:
      return make_gif_reader(std::move(input));
#endif
#if ATKRASTER_WITH_TIFF
    case file_format::tiff:
      return make_tiff_reader(std::move(input));
#endif
#if ATKRASTER_WITH_WEBP
    case file_format::webp:
      return make_webp_reader(std::move(input));
#endif
#if ATKRASTER_WITH_BMP
    case file_format::bmp:
      return make_bmp_reader(std::move(input));
#endif
#endif
    // AVIF comes here in a build without WIC, as does a format whose macro is off; callers must
    // test for nullptr.
    default:
      (void)input;  // a build with no reader for this kind leaves it unread
      return nullptr;
  }
}
