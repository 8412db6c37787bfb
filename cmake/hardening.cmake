# Debian's hardening, as dpkg-buildflags gives it with hardening=+all, for
# every program and library of the build:
#   - fortified functions (_FORTIFY_SOURCE=2): a copy into a buffer whose size
#     the compiler knows is checked; it needs optimisation, so not in Debug;
#   - the stack protector for functions with arrays on the stack;
#   - format strings checked, a non-literal one without arguments an error;
#   - full RELRO: the tables the dynamic loader fills are made read-only
#     once every symbol is bound, which it does at the start (-z now);
#   - PIE: Debian's compilers make every program position independent by
#     default, and dpkg-buildflags adds nothing for it; neither does this.
# Only for ELF programs (Linux and the like): Windows has its own means.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  return()
endif()

# A compiler or CMAKE_CXX_FLAGS that fortifies already keeps its own level.
check_cxx_source_compiles("
#ifndef _FORTIFY_SOURCE
#error not fortified
#endif
int main() { return 0; }" PBM2BITGRAPH_FORTIFIED_ALREADY)
if(NOT PBM2BITGRAPH_FORTIFIED_ALREADY)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
check_linker_flag(CXX "LINKER:-z,relro,-z,now" PBM2BITGRAPH_CAN_BIND_NOW)
if(PBM2BITGRAPH_CAN_BIND_NOW)
  add_link_options("LINKER:-z,relro,-z,now")
endif()
