# cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake: fails, naming each one, when
# a source of a layer folder includes a header of a layer above it. The link
# catches a call upwards; this also catches an include that only uses a
# header's inline code or constants.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Emulator.cmake)

set(faults 0)
foreach(folder IN LISTS EMU_LAYERS)
  list(FIND EMU_LAYERS ${folder} rank)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(source IN LISTS sources)
    emu_included_layers(${source} layers)
    foreach(included IN LISTS layers)
      list(FIND EMU_LAYERS ${included} includedRank)
      if(includedRank GREATER rank)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
        message("${name} includes from ${included}/, above ${folder}/")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} includes point up the layers (${EMU_LAYERS})")
endif()
