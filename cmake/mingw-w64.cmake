# Cross-compiling for 64-bit Windows with MinGW-w64 from Debian.
# The posix flavour of the compilers gives std::thread and std::mutex (through winpthreads,
# linked statically below).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CHAZHAO_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CHAZHAO_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CHAZHAO_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${CHAZHAO_MINGW_HOST}-windres)
set(CMAKE_AR ${CHAZHAO_MINGW_HOST}-gcc-ar-posix)
set(CMAKE_RANLIB ${CHAZHAO_MINGW_HOST}-gcc-ranlib-posix)

# Libraries built for the target by scripts/build-windows live under this prefix.
set(CHAZHAO_MINGW_PREFIX "" CACHE PATH "Prefix of the libraries built for MinGW")
set(CMAKE_FIND_ROOT_PATH /usr/${CHAZHAO_MINGW_HOST} ${CHAZHAO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file to copy: no libgcc, libstdc++ or winpthread DLLs beside the exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
