# Cross-building for s390x Linux; see cross-linux-gnu.cmake.
set(CROSS_ARCH s390x)
set(QEMU_ARCH s390x)
set(DEBIAN_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
