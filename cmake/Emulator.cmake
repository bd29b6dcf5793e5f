# One static library per subsystem folder, made of every source in the folder
# and its subfolders; the top of the tree is the include root
# ("app/DevicePaths.h", "window/toolbar/ToolBar.h").
function(emu_library name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources} ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # Any subsystem may include the generated protocol; it builds after it.
  target_link_libraries(${name} PUBLIC emu_grpc
    Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Concurrent Qt5::Svg Threads::Threads
    PkgConfig::MINIZIP PkgConfig::ALSA)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  # The subsystems parse the same Qt headers: the first library precompiles
  # them and the others reuse its header.
  get_property(pch_owner GLOBAL PROPERTY EMU_LIBRARY_PCH)
  if(pch_owner)
    target_precompile_headers(${name} REUSE_FROM ${pch_owner})
  else()
    target_precompile_headers(${name} PRIVATE <QtCore> <QtGui> <QtWidgets>)
    set_property(GLOBAL PROPERTY EMU_LIBRARY_PCH ${name})
  endif()
  # A header added to the folder must reach moc, whose step reruns only when a
  # file it already scans changes: a generated source naming every file of the
  # folder changes whenever the folder's list does.
  string(REPLACE ";" "\n// " listing "${sources}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.cpp)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "// ${listing}\n")
  target_sources(${name} PRIVATE ${list_file})
endfunction()
