# toolchain-aarch64-linux.cmake: Linux on 64-bit ARM from Linux x86-64 with
# Debian's cross compiler (g++-aarch64-linux-gnu), whose libraries live in
# /usr/aarch64-linux-gnu.  The programs run here under qemu-aarch64-static
# with that folder as their root (-L).  scripts/cross-build arm64 uses it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GIBBS_CROSS_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${GIBBS_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${GIBBS_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${GIBBS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/${GIBBS_CROSS_TRIPLE})
