/*
 * Allocates aligned rows and frees them with the matching aligned delete.
 */
#include "common/row_buffer.h"

#include <new>

void row_deleter::operator()(unsigned char* row) const {
  ::operator delete[](row, std::align_val_t{ROW_ALIGNMENT});
}

row_buffer allocate_row(std::size_t bytes) {
  if (bytes == SIZE_MAX) return row_buffer();
  // Zero bytes become one, and nothrow makes a failure an empty buffer.
  return row_buffer(static_cast<unsigned char*>(
      ::operator new[](bytes == 0 ? 1 : bytes, std::align_val_t{ROW_ALIGNMENT}, std::nothrow)));
}
