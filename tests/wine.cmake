# The Windows build under Wine (KARTUVO_WINE_TESTS=ON): kartuvo.exe is
# cross-built with MinGW-w64 into windows/ of the build folder, and the
# end-to-end tests of redirected runs are run again on it, CTest label
# "wine", with the same expectations byte for byte.
include(ExternalProject)
find_program(KARTUVO_WINE64 NAMES wine64 wine
             PATHS /usr/lib/wine /usr/lib64/wine /usr/lib/x86_64-linux-gnu/wine /opt/wine-stable/bin)
find_program(KARTUVO_WINESERVER NAMES wineserver64 wineserver
             PATHS /usr/lib/wine /usr/lib64/wine /usr/lib/x86_64-linux-gnu/wine /opt/wine-stable/bin)
if(NOT KARTUVO_WINE64 OR NOT KARTUVO_WINESERVER)
  message(FATAL_ERROR "KARTUVO_WINE_TESTS needs Wine (Debian: apt-get install wine64; "
                      "tools/prerequisites.sh --windows installs it)")
endif()

set(KARTUVO_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows)
set(KARTUVO_WINDOWS_EXE ${KARTUVO_WINDOWS_BUILD}/src/kartuvo.exe)
ExternalProject_Add(kartuvo_windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${KARTUVO_WINDOWS_BUILD}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target kartuvo zip
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${KARTUVO_WINDOWS_EXE})

# One Wine prefix for the whole run, made before the first case; its server
# is stopped after the last.
set(KARTUVO_WINE_ENVIRONMENT
  KARTUVO_TEST_WINE=${KARTUVO_WINE64}
  KARTUVO_TEST_EXE=${KARTUVO_WINDOWS_EXE}
  WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=
  DISPLAY=)
add_test(NAME wine.prefix COMMAND ${KARTUVO_WINE64} wineboot --init)
add_test(NAME wine.server_stop COMMAND ${KARTUVO_WINESERVER} -k)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${KARTUVO_WINE_ENVIRONMENT}" LABELS wine)
set_tests_properties(wine.server_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${KARTUVO_WINE_ENVIRONMENT}"
                     LABELS wine WILL_FAIL OFF)
# The zip holds the .exe, the README and the licence.
add_test(NAME wine.zip
         COMMAND ${CMAKE_COMMAND} -DZIP=${KARTUVO_WINDOWS_BUILD}/kartuvo-${PROJECT_VERSION}-windows.zip
                 -P ${CMAKE_SOURCE_DIR}/tests/windows_zip_test.cmake)
set_tests_properties(wine.zip PROPERTIES LABELS wine)

# The suites of redirected runs. Left out, with their reasons:
#   at a terminal (PtySession): wine64 on a pseudo-terminal gives the program
#     no console it can read keys from;
#   as another user (asNobody, Ownership), closed standard streams, ulimit -f
#     and -v (FileSizeLimit, OutOfMemory): set on the Linux process that runs
#     Wine, they do not reach the Windows program as the cases expect;
#   symbolic links (Links, LinkedFiles, planted links): Wine shows a Linux
#     link as the file it leads to, so no Windows program can tell it is one;
#   the fault plan and kills at chosen moments (kartuvo_faulty): built for
#     POSIX only;
#   names with bytes a Windows file name cannot hold (< > : " \ | ? *),
#     which become "_" there.
set(KARTUVO_WINE_CASES
  AddRoms.* ImageNames.* RenameRoms.* InboxFiles.* InboxScan.* LanguageRun.* HelpScreen.*
  PipedAnswersFailing.* Listing.* NameEditor.* OddFiles.* ClosingSummary.* LanguageFile.* LanguageStep.*
  Database.* ScanFiles.* ScratchFiles.* DatabaseSort.* Diagnostics.* AbandonedReplacements.*
  CatalogueLock.* Cases/ReadOnlyMark.* Cases/OddFileInPlace.*)
set(KARTUVO_WINE_LEFT_OUT
  *ForARealUser* *PlantedLink* *PlantedWorkingCopy*
  RenameRoms.StoredNamesBecomeOneLiteralFileName InboxFiles.NothingElseIsCreatedOrChanged)
list(JOIN KARTUVO_WINE_CASES ":" KARTUVO_WINE_FILTER)
list(JOIN KARTUVO_WINE_LEFT_OUT ":" KARTUVO_WINE_EXCLUDED)
gtest_discover_tests(kartuvo_tests
  TEST_PREFIX wine.
  TEST_FILTER "${KARTUVO_WINE_FILTER}-${KARTUVO_WINE_EXCLUDED}"
  DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS wine FIXTURES_REQUIRED wine ENVIRONMENT "${KARTUVO_WINE_ENVIRONMENT}" TIMEOUT 300)
add_dependencies(kartuvo_tests kartuvo_windows)
