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
function(kartuvo_layer name)
  cmake_parse_arguments(LAYER "" "" "BELOW" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  add_library(kartuvo_${name} STATIC ${sources})
  target_include_directories(kartuvo_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(kartuvo_${name} PUBLIC ${LAYER_BELOW})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set_property(GLOBAL APPEND PROPERTY KARTUVO_LAYER_TESTS ${tests})
endfunction()
