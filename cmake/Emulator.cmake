# Most of a source's compile time goes into parsing the same Qt and gRPC
# headers: a library's sources are compiled EMU_UNITY_BATCH_SIZE at a time in
# one unit. File-local names must therefore differ across a library's sources.
function(emu_unity_build target)
  if(EMU_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${EMU_UNITY_BATCH_SIZE})
  endif()
endfunction()

# One static library per subsystem folder, made of every source in the folder
# and its subfolders; the top of the tree is the include root
# ("app/DevicePaths.h", "window/toolbar/ToolBar.h"). The folder's CMakeLists
# names what the library links: the layer below it and the Qt modules and
# packages its own sources use, so that a module a layer does not use (Qt
# Widgets below uikit) does not reach it or its tests.
function(emu_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources} ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  emu_unity_build(${name})
  # A header added to the folder must reach moc, whose step reruns only when a
  # file it already scans changes: a generated source naming every file of the
  # folder changes whenever the folder's list does.
  string(REPLACE ";" "\n// " listing "${sources}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.cpp)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "// ${listing}\n")
  target_sources(${name} PRIVATE ${list_file})
endfunction()

# The layers, lowest first: a folder's sources include only from its own and
# lower ones, so that each library builds and links with the ones below it.
set(EMU_LAYERS platform app uikit engine panels window main)

# The layer folders that a source's includes name, once each.
function(emu_included_layers source out)
  file(STRINGS ${source} includes REGEX "^#include \"[a-z]+/")
  set(layers)
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([a-z]+)/.*" "\\1" folder "${line}")
    if(folder IN_LIST EMU_LAYERS)
      list(APPEND layers ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES layers)
  set(${out} ${layers} PARENT_SCOPE)
endfunction()

# Fails the configure step on a source of sources that listed does not hold:
# a test or benchmark left out of its list would silently never be built.
# what names them in the message ("Tests", "Benchmarks"), file the list.
function(emu_require_listed sources listed what file)
  if(sources AND listed)
    list(REMOVE_ITEM sources ${listed})
  endif()
  if(sources)
    string(REPLACE ";" "\n  " sources "${sources}")
    message(FATAL_ERROR "${what} that ${file} does not name:\n  ${sources}")
  endif()
endfunction()
