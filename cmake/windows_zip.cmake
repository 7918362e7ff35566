# cmake -DEXE=... -DSOURCE_DIR=... -DSTAGE=... -DOUTPUT=... -P windows_zip.cmake
# Packs kartuvo.exe, README.txt and LICENSE.txt (CR LF line ends) into a zip.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/kartuvo)
file(COPY ${EXE} DESTINATION ${STAGE}/kartuvo)
foreach(pair "README.md;README.txt" "LICENSE;LICENSE.txt")
  list(GET pair 0 from)
  list(GET pair 1 to)
  file(READ ${SOURCE_DIR}/${from} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${STAGE}/kartuvo/${to} "${text}")
endforeach()
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip kartuvo
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not make ${OUTPUT}")
endif()
