# What every cross build here shares: Debian's CROSS_ARCH-linux-gnu
# compilers and libraries, and the tests run under qemu-QEMU_ARCH. Included
# by the toolchain file of each architecture, which sets those two and
# DEBIAN_TRIPLET, the architecture's folder for libraries, first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_ARCH})
set(CMAKE_C_COMPILER ${CROSS_ARCH}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_ARCH}-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_ARCH}-linux-gnu)
# The architecture's picture libraries, where Debian's packages of them have
# been unpacked into a folder of their own (dpkg-deb -x, as .ci/run does):
# their headers and archives are found there.
set(CROSS_LIBRARIES "" CACHE PATH "A folder holding the architecture's unpacked -dev packages")
if(CROSS_LIBRARIES)
  list(APPEND CMAKE_FIND_ROOT_PATH ${CROSS_LIBRARIES})
  set(CMAKE_LIBRARY_ARCHITECTURE ${DEBIAN_TRIPLET})
  string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${CROSS_LIBRARIES}/usr/include/${DEBIAN_TRIPLET}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${QEMU_ARCH};-L;/usr/${CROSS_ARCH}-linux-gnu)
