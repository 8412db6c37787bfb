# cmake -DLICENSE=... -DOUTPUT=... -P copyright.cmake
#
# Writes the licence in LICENSE (the MIT licence, whose text Debian names
# Expat) as a machine-readable Debian copyright file: one paragraph for all
# files, the licence's text indented, its blank lines a lone dot.
file(READ "${LICENSE}" text)
if(NOT text MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "${LICENSE}: no line 'Copyright (c) ...' followed by the licence's text")
endif()
set(holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE "${OUTPUT}" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pbm2bitgraph

Files: *
Copyright: ${holders}
License: Expat
 ${terms}
")
