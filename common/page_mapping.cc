#include "common/page_mapping.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void map_pages_now(void* bytes, std::size_t size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  constexpr std::uintptr_t PAGE = 4096;
  const auto first = reinterpret_cast<std::uintptr_t>(bytes);
  const std::uintptr_t start = (first + PAGE - 1) & ~(PAGE - 1);
  const std::uintptr_t end = (first + size) & ~(PAGE - 1);
  // Failing (an older kernel) changes nothing: the pages come in as used.
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  (void)bytes;
  (void)size;
#endif
}
