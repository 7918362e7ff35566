# Cross build for 64-bit Windows with MinGW-w64 from a Debian or Ubuntu host
# (package g++-mingw-w64-x86-64-posix):
#   cmake -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix threads flavour of the compiler (std::thread and friends work),
# and everything linked statically, so kartuvo.exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KARTUVO_MINGW_PREFIX x86_64-w64-mingw32)

find_program(CMAKE_CXX_COMPILER NAMES ${KARTUVO_MINGW_PREFIX}-g++-posix ${KARTUVO_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${KARTUVO_MINGW_PREFIX}-gcc-posix ${KARTUVO_MINGW_PREFIX}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${KARTUVO_MINGW_PREFIX}-windres)
# The Windows zip's .exe and cmake --install --strip use it.
find_program(CMAKE_STRIP NAMES ${KARTUVO_MINGW_PREFIX}-strip)

set(CMAKE_FIND_ROOT_PATH /usr/${KARTUVO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
