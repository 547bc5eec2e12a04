# What every cross build here shares: Debian's CROSS_ARCH-linux-gnu
# compilers and libraries, and the tests run under qemu-QEMU_ARCH. Included
# by the toolchain file of each architecture, which sets those two first.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${CROSS_ARCH})
set(CMAKE_C_COMPILER ${CROSS_ARCH}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_ARCH}-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_ARCH}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${QEMU_ARCH};-L;/usr/${CROSS_ARCH}-linux-gnu)
