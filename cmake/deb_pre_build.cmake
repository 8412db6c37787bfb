# Run by cpack -G DEB after it has installed the files into its staging
# folder, CPACK_TEMPORARY_DIRECTORY, and before it makes the package.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# cpack has stripped the programs of their symbols (CPACK_STRIP_FILES); as
# Debian strips them, the .comment and .note sections go too, which nothing
# reads at run time.
if(CPACK_PBM2BITGRAPH_STRIP)
  file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
  foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_PBM2BITGRAPH_STRIP}"
      --remove-section=.comment --remove-section=.note "${program}"
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()

# img2bitgraph needs libvips CPACK_PBM2BITGRAPH_VIPS_MINIMUM or later, and
# the libvips42 package's shlibs file allows any version since 8.0.2.
# dpkg-shlibdeps, which cpack runs in the staging folder, reads
# debian/shlibs.local there before the packages' shlibs files, so the
# dependency is the one written here; cpack removes debian/ from the staging
# folder once dpkg-shlibdeps is done.
if(CPACK_PBM2BITGRAPH_VIPS_MINIMUM)
  file(WRITE "${CPACK_TEMPORARY_DIRECTORY}/debian/shlibs.local"
    "libvips 42 libvips42 (>= ${CPACK_PBM2BITGRAPH_VIPS_MINIMUM})\n")
endif()
