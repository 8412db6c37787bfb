// What the x86-64 processor running the program can do. The release build
// targets every x86-64, which all have SSE2; wider code is compiled for its
// own instruction set and taken only when the processor reports it.
#ifndef KERNELS_X86_CPU_H
#define KERNELS_X86_CPU_H

// Marks a function compiled for one instruction set, e.g. X86_TARGET("avx2").
#define X86_TARGET(isa) __attribute__((target(isa)))

bool cpu_has_avx2();

#endif
