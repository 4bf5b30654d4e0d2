# toolchain-mingw-w64.cmake: Windows x86-64 from Linux with the MinGW-w64
# cross compiler (Debian g++-mingw-w64-x86-64-posix: the posix thread model,
# which std::thread needs).  scripts/cross-build windows uses it.
#
# Every executable and DLL carries its own copy of the compiler's run-time
# support (libgcc, libstdc++, winpthread), so a module or mexrun.exe needs
# no MinGW DLL beside it; the C run-time is the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GIBBS_CROSS_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${GIBBS_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GIBBS_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GIBBS_CROSS_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${GIBBS_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(_gibbs_static_runtime "-static-libgcc -static-libstdc++ -static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_gibbs_static_runtime}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_gibbs_static_runtime}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_gibbs_static_runtime}")
