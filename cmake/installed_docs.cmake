# share/doc/pbm2bitgraph: the README and the pages it links to, the
# changelog and the licence, as a Debian package holds them. The build puts
# them in build/installed-doc/ first:
#   - the files of doc/ beside the README, their links and those of the
#     pages that link to them changed to match (flat_links.cmake);
#   - the changelog, debian/changelog in Debian's format, compressed where
#     gzip is at hand (PBM2BITGRAPH_GZIP, as for the manual pages);
#   - the licence, LICENSE, as a machine-readable copyright file
#     (copyright.cmake).

# The changelog's latest entry is of this version.
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^pbm2bitgraph \\(([^) ]+)\\) ")
  message(FATAL_ERROR "debian/changelog does not begin with an entry of pbm2bitgraph: \
'${latest}'")
elseif(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's latest entry is of version ${CMAKE_MATCH_1}, \
and this is version ${PROJECT_VERSION} (CMakeLists.txt): write its entry first.")
endif()

set(docs ${PROJECT_BINARY_DIR}/installed-doc)
set(made)
foreach(page README.md CONTRIBUTING.md doc/recipes.md bench/README.md)
  string(REGEX REPLACE "^doc/" "" copy ${page})
  add_custom_command(OUTPUT ${docs}/${copy}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DFILE=${page}
      -DOUTPUT=${docs}/${copy} -P ${PROJECT_SOURCE_DIR}/cmake/flat_links.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${page} ${PROJECT_SOURCE_DIR}/cmake/flat_links.cmake
    VERBATIM)
  list(APPEND made ${docs}/${copy})
endforeach()

add_custom_command(OUTPUT ${docs}/copyright
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
    -DOUTPUT=${docs}/copyright -P ${PROJECT_SOURCE_DIR}/cmake/copyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/copyright.cmake
  VERBATIM)
list(APPEND made ${docs}/copyright)

configure_file(${changelog} ${docs}/changelog COPYONLY)
set(changelog ${docs}/changelog)
if(PBM2BITGRAPH_GZIP)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${PBM2BITGRAPH_GZIP} -9 -n -k -f ${changelog}
    DEPENDS ${changelog} VERBATIM)
  set(changelog ${changelog}.gz)
  list(APPEND made ${changelog})
endif()
add_custom_target(installed_docs ALL DEPENDS ${made})

install(FILES ${docs}/README.md ${docs}/CONTRIBUTING.md ${docs}/recipes.md
  ${PROJECT_SOURCE_DIR}/doc/face-preview.png ${changelog} ${docs}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${docs}/bench/README.md ${PROJECT_SOURCE_DIR}/bench/tone-panel.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/bench)
