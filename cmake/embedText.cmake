# embedText.cmake -- a text file of the source tree as a C++ definition of its characters,
# for a Tcl script that the library evaluates: run at build time as
#
#   cmake -DINPUT=file.tcl -DOUTPUT=file.cpp -DHEADER=file.h -DNAMESPACE=ns -DNAME=name
#         -P embedText.cmake
#
# OUTPUT defines "const char ns::name[]" (declared in HEADER) as a raw string literal
# holding INPUT's text exactly.

file(READ ${INPUT} text)
# A raw string ends at the first )tcl" of its text.
string(FIND "${text}" ")tcl\"" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the text )tcl\", which ends the raw string that embeds it")
endif()
get_filename_component(input_name ${INPUT} NAME)
set(definition
"// Written by cmake/embedText.cmake from ${input_name}; edit that file, not this one.

#include \"${HEADER}\"

namespace ${NAMESPACE} {

extern const char ${NAME}[] = R\"tcl(${text})tcl\";

}  // namespace ${NAMESPACE}
")
file(WRITE ${OUTPUT} "${definition}")
