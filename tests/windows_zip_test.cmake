# cmake -DZIP=... -P windows_zip_test.cmake: the Windows zip holds the
# program, the README and the licence, and nothing else.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read ${ZIP}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" names "${listing}")
list(FILTER names EXCLUDE REGEX "/$")
list(SORT names)
set(expected kartuvo/LICENSE.txt kartuvo/README.txt kartuvo/kartuvo.exe)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${ZIP} holds ${names}, not ${expected}")
endif()
