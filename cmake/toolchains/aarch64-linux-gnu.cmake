# Cross-building for aarch64 Linux; see cross-linux-gnu.cmake.
set(CROSS_ARCH aarch64)
set(QEMU_ARCH aarch64)
set(DEBIAN_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
