# Cross build for 32-bit Windows (Windows 7 and later on x86) with Debian's
# MinGW-w64 toolchain (g++-mingw-w64-i686): the boards that run DOS natively
# run on a 32-bit Windows, where a 64-bit program does not start.
#
#   cmake -S . -B build-windows32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZOLT_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
