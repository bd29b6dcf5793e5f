# One static library per subsystem folder; the top of the tree is the include root.
function(emu_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/obj/lib/grpc)
  target_link_libraries(${name} PUBLIC
    Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Concurrent Qt5::Svg Threads::Threads)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()
