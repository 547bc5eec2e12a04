// Room for a filter's row, or a one_bit_error naming the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/row_buffer.h"
#include "onebit/one_bit_settings.h"
#include "pipeline/image_rows.h"

// `bytes` for a row of `cols` pixels of the picture `from` reads.
inline row_buffer filter_row(const row_source& from, std::size_t bytes, std::int32_t cols) {
  row_buffer row = allocate_row(bytes);
  if (!row)
    throw one_bit_error(from.name() + ": out of memory for a row of " + std::to_string(cols) +
                        " pixels");
  return row;
}
