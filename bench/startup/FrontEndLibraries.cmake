# Writes the linker options that make the yardstick load the shared libraries
# the front end links, no more and no fewer: -Wl,--no-as-needed and -l: for
# each library the front end's executable names.
#   cmake -DREADELF=<readelf> -DFRONT_END=<emulator> -DOUTPUT=<file> -P FrontEndLibraries.cmake
execute_process(COMMAND ${READELF} -d ${FRONT_END} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the libraries of ${FRONT_END}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]+\\]" needed "${dynamic}")
set(options "-Wl,--no-as-needed")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${entry}")
  # The loader itself is no library to link.
  if(NOT library MATCHES "^ld-linux")
    string(APPEND options " -l:${library}")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${options}\n")
