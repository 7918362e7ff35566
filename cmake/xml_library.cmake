# The XML parser behind the software database: expat on POSIX systems, as
# the interface target kartuvo_xml_library. Windows has its own (XmlLite,
# loaded from xmllite.dll at run time), so nothing is linked there.
add_library(kartuvo_xml_library INTERFACE)
if(NOT WIN32)
  find_path(KARTUVO_EXPAT_INCLUDE_DIR expat.h)
  find_library(KARTUVO_EXPAT_LIBRARY NAMES expat)
  if(NOT KARTUVO_EXPAT_INCLUDE_DIR OR NOT KARTUVO_EXPAT_LIBRARY)
    message(FATAL_ERROR "Kartuvo reads the MSX software database with expat, which was not found: "
                        "install libexpat1-dev (Debian, Ubuntu; tools/prerequisites.sh installs it) "
                        "or your system's development package of expat.")
  endif()
  target_include_directories(kartuvo_xml_library SYSTEM INTERFACE ${KARTUVO_EXPAT_INCLUDE_DIR})
  target_link_libraries(kartuvo_xml_library INTERFACE ${KARTUVO_EXPAT_LIBRARY})
endif()
