// The x86-64 kernel tables: each returns nullptr when the processor lacks
// its instruction set.
#ifndef KERNELS_X86_X86_KERNELS_H
#define KERNELS_X86_X86_KERNELS_H

#include "kernels/kernels.h"

const kernel_table *x86_sse2_kernels();
const kernel_table *x86_avx2_kernels();

#endif
