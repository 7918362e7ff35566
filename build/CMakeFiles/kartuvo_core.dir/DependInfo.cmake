
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/src/database/database_listing.cpp" "CMakeFiles/kartuvo_core.dir/src/database/database_listing.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/database/database_listing.cpp.o.d"
  "/work/main/src/database/database_sort.cpp" "CMakeFiles/kartuvo_core.dir/src/database/database_sort.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/database/database_sort.cpp.o.d"
  "/work/main/src/database/rom_database.cpp" "CMakeFiles/kartuvo_core.dir/src/database/rom_database.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/database/rom_database.cpp.o.d"
  "/work/main/src/inbox/inbox.cpp" "CMakeFiles/kartuvo_core.dir/src/inbox/inbox.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/inbox/inbox.cpp.o.d"
  "/work/main/src/names/name_editor.cpp" "CMakeFiles/kartuvo_core.dir/src/names/name_editor.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/names/name_editor.cpp.o.d"
  "/work/main/src/names/name_rules.cpp" "CMakeFiles/kartuvo_core.dir/src/names/name_rules.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/names/name_rules.cpp.o.d"
  "/work/main/src/posix/files.cpp" "CMakeFiles/kartuvo_core.dir/src/posix/files.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/posix/files.cpp.o.d"
  "/work/main/src/posix/terminal.cpp" "CMakeFiles/kartuvo_core.dir/src/posix/terminal.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/posix/terminal.cpp.o.d"
  "/work/main/src/shell/closing_summary.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/closing_summary.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/closing_summary.cpp.o.d"
  "/work/main/src/shell/command_interpreter.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/command_interpreter.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/command_interpreter.cpp.o.d"
  "/work/main/src/shell/command_mode.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/command_mode.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/command_mode.cpp.o.d"
  "/work/main/src/shell/console.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/console.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/console.cpp.o.d"
  "/work/main/src/shell/cp437.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/cp437.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/cp437.cpp.o.d"
  "/work/main/src/shell/failure.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/failure.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/failure.cpp.o.d"
  "/work/main/src/shell/language.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/language.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/language.cpp.o.d"
  "/work/main/src/shell/line_editor.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/line_editor.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/line_editor.cpp.o.d"
  "/work/main/src/shell/line_input.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/line_input.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/line_input.cpp.o.d"
  "/work/main/src/shell/run.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/run.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/run.cpp.o.d"
  "/work/main/src/shell/text_file.cpp" "CMakeFiles/kartuvo_core.dir/src/shell/text_file.cpp.o" "gcc" "CMakeFiles/kartuvo_core.dir/src/shell/text_file.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
