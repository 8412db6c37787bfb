# Run by cpack after it has installed the files into its staging folder: a
# Debian package names its licence in /usr/share/doc/<package>/copyright.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(COPY_FILE ${CPACK_PBM2BITGRAPH_LICENSE}
    ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/pbm2bitgraph/copyright)
endif()
