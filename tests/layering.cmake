# The layers hold: a probe compiled against one layer's library includes a
# header of a layer that is not below it, and must fail to build for want of
# that header; the same probe with a header of a layer below must build, so a
# failure is the include's and not the probe's. Probes are built only by their
# tests (tests/layering_test.sh).
set(KARTUVO_LAYER_PROBES
  # layer      header it may not see      header it may see
  "platform    console.h                  files.h"
  "system      console.h                  system_files.h"
  "posix       console.h                  scratch_names.h"
  "report      cp437.h                    terminal.h"
  "text        console.h                  failure.h"
  "console     command_interpreter.h      cp437.h"
  "interpreter console.h                  text_file.h"
  "names       console.h                  ascii.h"
  "database    inbox_images.h             name_rules.h"
  "softwaredb  rom_database.h             cp437.h"
  "inbox       database_sort.h            command_interpreter.h"
  "catalogue   name_editor.h              rom_catalogue.h"
  "editor      inbox_scan.h               line_input.h"
  "check       add_roms.h                 hash_file.h")
foreach(probe IN LISTS KARTUVO_LAYER_PROBES)
  string(REGEX REPLACE " +" ";" probe "${probe}")
  list(GET probe 0 layer)
  list(GET probe 1 forbidden)
  list(GET probe 2 allowed)
  foreach(kind forbidden allowed)
    set(source ${CMAKE_BINARY_DIR}/layer_probes/${layer}_${kind}.cpp)
    file(WRITE ${source} "#include \"${${kind}}\"\n")
    add_library(layer_probe_${layer}_${kind} OBJECT EXCLUDE_FROM_ALL ${source})
    target_link_libraries(layer_probe_${layer}_${kind} PRIVATE kartuvo_${layer})
  endforeach()
  add_test(NAME layering.${layer}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/layering_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR}
                   layer_probe_${layer} ${forbidden})
  # The probes share the build folder's make files: one build at a time.
  set_tests_properties(layering.${layer} PROPERTIES RESOURCE_LOCK layer_probes
                       TIMEOUT ${KARTUVO_TEST_TIMEOUT})
endforeach()
add_test(NAME layering.includes_name_no_folder
         COMMAND ${CMAKE_SOURCE_DIR}/tests/layering_test.sh --flat-includes ${CMAKE_SOURCE_DIR}/src)
set_tests_properties(layering.includes_name_no_folder PROPERTIES TIMEOUT ${KARTUVO_TEST_TIMEOUT})

# Each layer's library needs at link time nothing that only a layer above or
# beside it defines (nm over the built libraries).
get_property(KARTUVO_LAYER_MANIFEST GLOBAL PROPERTY KARTUVO_LAYER_MANIFEST)
list(JOIN KARTUVO_LAYER_MANIFEST "\n" KARTUVO_LAYER_MANIFEST)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_libraries.txt CONTENT "${KARTUVO_LAYER_MANIFEST}\n")
add_test(NAME layering.libraries_need_only_the_layers_below
         COMMAND ${CMAKE_SOURCE_DIR}/tests/layer_symbols_test.sh ${CMAKE_NM} ${CMAKE_BINARY_DIR}/layer_libraries.txt)
set_tests_properties(layering.libraries_need_only_the_layers_below PROPERTIES TIMEOUT ${KARTUVO_TEST_TIMEOUT})
