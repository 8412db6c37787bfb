# cmake -DSOURCE_DIR=... -DFILE=... -DOUTPUT=... -P flat_links.cmake
#
# Copies the Markdown file FILE (a path under SOURCE_DIR) for
# share/doc/pbm2bitgraph/, where the files of doc/ sit beside the README
# (a doc/ inside share/doc/ would name doc twice): its relative links are
# changed to match. The other folders keep their place.
file(READ "${SOURCE_DIR}/${FILE}" text)
if(FILE MATCHES "^doc/")
  string(REPLACE "](../" "](" text "${text}")          # up from doc/: the top
elseif(FILE MATCHES "/")
  string(REPLACE "](../doc/" "](../" text "${text}")   # from another folder into doc/
else()
  string(REPLACE "](doc/" "](" text "${text}")         # from the top into doc/
endif()
file(WRITE "${OUTPUT}" "${text}")
