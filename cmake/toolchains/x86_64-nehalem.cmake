# The ordinary x86-64 build, run on an emulated processor without AVX2
# (qemu-x86_64 -cpu Nehalem), so that the programs take their SSE2 paths.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-x86_64 -cpu Nehalem)
