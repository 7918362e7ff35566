# A layer of the program is one folder of src/ and one static library: the
# folder's .cpp files (its *_test.cpp aside), the folder itself as the include
# path of whoever links it, and links to the layers it sits on, named after
# BELOW. Includes are written without a folder ("files.h"), so a header of a
# layer that is not below is not found: an include against the layers does
# not build.
#
#   kartuvo_layer(database BELOW kartuvo_names kartuvo_console)
#
# The layer's tests are collected for the test program.
#
# With OBJECTS the layer is no library of its own: its objects are built
# into each library that links it directly (src/system, the part that every
# system's library holds alike).
function(kartuvo_layer name)
  cmake_parse_arguments(LAYER "OBJECTS" "" "BELOW" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  if(LAYER_OBJECTS)
    add_library(kartuvo_${name} OBJECT ${sources})
  else()
    add_library(kartuvo_${name} STATIC ${sources})
  endif()
  target_include_directories(kartuvo_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(kartuvo_${name} PUBLIC ${LAYER_BELOW})
  if(NOT LAYER_OBJECTS)
    # For the check that a library needs nothing of the layers above it
    # (tests/layering.cmake).
    string(REPLACE "kartuvo_" "" below "${LAYER_BELOW}")
    string(REPLACE ";" " " below "${below}")
    set_property(GLOBAL APPEND PROPERTY KARTUVO_LAYER_MANIFEST
                 "${name} $<TARGET_FILE:kartuvo_${name}> ${below}")
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set_property(GLOBAL APPEND PROPERTY KARTUVO_LAYER_TESTS ${tests})
endfunction()
