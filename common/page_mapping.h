// Mapping in a buffer's pages all at once, before they are first used.
#pragma once

#include <cstddef>

// Maps in the whole pages within bytes[0..size), where the system can; it is
// only a hint. The first store to each page would otherwise trap, and on
// some virtual machines each such trap costs more than the system call that
// maps them all.
void map_pages_now(void* bytes, std::size_t size);
