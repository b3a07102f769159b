# The part of the MinGW-w64 cross builds that both Windows toolchain files
# share; each sets CMAKE_SYSTEM_PROCESSOR and ZOLT_MINGW_PREFIX first. The
# POSIX thread model is taken when it is there: GoogleTest needs std::mutex,
# which GCC 12's win32 model lacks. Its winpthread library is linked in
# statically like the rest of the runtime.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_CXX_COMPILER NAMES ${ZOLT_MINGW_PREFIX}-g++-posix ${ZOLT_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${ZOLT_MINGW_PREFIX}-gcc-posix ${ZOLT_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZOLT_MINGW_PREFIX}-windres REQUIRED)
find_program(ZOLT_OBJDUMP NAMES ${ZOLT_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${ZOLT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
