# Cross-building for i686 Linux; see cross-linux-gnu.cmake.
set(CROSS_ARCH i686)
set(QEMU_ARCH i386)
set(DEBIAN_TRIPLET i386-linux-gnu)
# SSE2, as every x86 processor of this century has.
set(CMAKE_CXX_FLAGS_INIT -msse2)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
