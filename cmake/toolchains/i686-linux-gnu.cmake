# 32-bit x86 Linux without SSE or SSE2, so that only the portable code paths
# are built, cross-built with Debian's g++-i686-linux-gnu. The programs are
# linked statically: qemu-i386 hangs after fork in dynamically linked ones.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_C_FLAGS_INIT "-march=i686 -mno-sse -mno-sse2 -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mno-sse -mno-sse2 -mfpmath=387")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
