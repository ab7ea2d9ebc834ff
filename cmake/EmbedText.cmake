# Writes OUT, a C++ source defining one function per input file that returns the file's bytes:
#   cmake -DOUT=x.cpp -DNAMESPACE=ns -DFUNCTIONS=a,b -DFILES=a.json,b.json -P EmbedText.cmake
# The bytes go in as numbers, so no content can end a string literal early.
set(body "// Generated from the files below by cmake/EmbedText.cmake at build time; do not edit.\n")
string(APPEND body "#include <string_view>\n\nnamespace ${NAMESPACE} {\n")
string(REPLACE "," ";" FILES "${FILES}")
string(REPLACE "," ";" FUNCTIONS "${FUNCTIONS}")
list(LENGTH FILES count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET FILES ${i} file)
  list(GET FUNCTIONS ${i} function)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "\n// ${file}\nstd::string_view ${function}() {\n"
    "    static const char bytes[] = {\n    ${bytes}0};\n"
    "    return {bytes, ${size}};\n}\n")
endforeach()
string(APPEND body "\n}  // namespace ${NAMESPACE}\n")
file(WRITE ${OUT}.new "${body}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
