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
# Its own build runs beside the make of this one, which lends it no jobs.
include(ProcessorCount)
ProcessorCount(KARTUVO_JOBS)
if(KARTUVO_JOBS EQUAL 0)
  set(KARTUVO_JOBS 1)
endif()
set(KARTUVO_WINDOWS_EXE ${KARTUVO_WINDOWS_BUILD}/kartuvo.exe)
ExternalProject_Add(kartuvo_windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${KARTUVO_WINDOWS_BUILD}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
             -DKARTUVO_WERROR=${KARTUVO_WERROR}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> -j${KARTUVO_JOBS} --target kartuvo kartuvo_faulty zip
                kartuvo_hash_speed kartuvo_softwaredb_speed
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${KARTUVO_WINDOWS_EXE} ${KARTUVO_WINDOWS_BUILD}/kartuvo_faulty.exe
                   ${KARTUVO_WINDOWS_BUILD}/kartuvo_hash_speed.exe ${KARTUVO_WINDOWS_BUILD}/kartuvo_softwaredb_speed.exe)

# The cases learn the loader, the .exe and the prefix from one variable,
# "<loader>|<exe>|<prefix>" (a test's property takes one list, so one item).
set(KARTUVO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(KARTUVO_WINE_SETUP "KARTUVO_TEST_WINE=${KARTUVO_WINE64}|${KARTUVO_WINDOWS_EXE}|${KARTUVO_WINE_PREFIX}")
# One Wine prefix for the whole run, made before the first case, and one
# Wine server kept running for all of them (a server started afresh for each
# run costs seconds); it is stopped after the last case.
set(KARTUVO_WINE_ENVIRONMENT
  WINEPREFIX=${KARTUVO_WINE_PREFIX}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=
  DISPLAY=)
# The server first, so that wineboot and every case use it; neither keeps
# the test's output open, which CTest would wait for. wineboot's
# status tells of the 32-bit half of Wine, which is not needed: the prefix is
# made when its Windows folder is there (the server writes the registry later).
add_test(NAME wine.prefix
         COMMAND sh -c "mkdir -p \"$WINEPREFIX\" && { \"$1\" -k 2>/dev/null; true; } && \"$1\" -p </dev/null >/dev/null 2>&1 && { \"$0\" wineboot --init </dev/null >/dev/null 2>&1; test -d \"$WINEPREFIX/drive_c/windows\"; }"
                 ${KARTUVO_WINE64} ${KARTUVO_WINESERVER})
add_test(NAME wine.server_stop COMMAND sh -c "\"$0\" -k || true" ${KARTUVO_WINESERVER})
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${KARTUVO_WINE_ENVIRONMENT}" LABELS wine)
set_tests_properties(wine.server_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${KARTUVO_WINE_ENVIRONMENT}"
                     LABELS wine)
# The zip holds the .exe, stripped, the README and the licence.
find_program(KARTUVO_MINGW_OBJDUMP NAMES x86_64-w64-mingw32-objdump)
add_test(NAME wine.zip
         COMMAND ${CMAKE_COMMAND} -DZIP=${KARTUVO_WINDOWS_BUILD}/kartuvo-${PROJECT_VERSION}-windows.zip
                 -DOBJDUMP=${KARTUVO_MINGW_OBJDUMP} -P ${CMAKE_SOURCE_DIR}/tests/windows_zip_test.cmake)
set_tests_properties(wine.zip PROPERTIES LABELS wine)
# The Windows build's SHA-1 and CRC-32 (libgcrypt and zlib built for
# MinGW-w64) give the digests of the standard test vectors.
add_test(NAME wine.image_hash
         COMMAND ${CMAKE_SOURCE_DIR}/tests/wine_image_hash_test.sh ${KARTUVO_WINE64}
                 ${KARTUVO_WINDOWS_BUILD}/kartuvo_hash_speed.exe)
set_tests_properties(wine.image_hash PROPERTIES LABELS wine FIXTURES_REQUIRED wine
                     ENVIRONMENT "${KARTUVO_WINE_ENVIRONMENT}" TIMEOUT ${KARTUVO_TEST_TIMEOUT})
# The Windows build reads the software database with XmlLite into the same
# table as expat gives.
add_test(NAME wine.softwaredb_table
         COMMAND ${CMAKE_SOURCE_DIR}/tests/softwaredb_table_test.sh ${KARTUVO_WINDOWS_BUILD}/kartuvo_softwaredb_speed.exe
                 ${KARTUVO_WINE64})
set_tests_properties(wine.softwaredb_table PROPERTIES LABELS wine FIXTURES_REQUIRED wine
                     ENVIRONMENT "${KARTUVO_WINE_ENVIRONMENT}" TIMEOUT ${KARTUVO_TEST_TIMEOUT})

# The suites of redirected runs, and the Windows console cases. Left out,
# with their reasons (the test helpers fail a case of the first three kinds
# that is let in by mistake, rather than run it on the POSIX build):
set(KARTUVO_WINE_CASES
  AddRoms.* AnswerReasons.* ImageNames.* RenameRoms.* InboxFiles.* InboxScan.* LanguageRun.* HelpScreen.*
  PipedAnswersFailing.* Listing.* NameEditor.* OddFiles.* ClosingSummary.* LanguageFile.* LanguageStep.*
  Database.* ScanFiles.* ScratchFiles.* DatabaseSort.* Diagnostics.* AbandonedReplacements.*
  CatalogueLock.* Cases/ReadOnlyMark.* Cases/OddFileInPlace.* TwoRunsAtOnce.StartedAtTheSameMomentNothingIsLost CheckKnow.*
  ImageIdentity.* WindowsConsole.* SuggestedNamesDatabase.*
  # The fault plan of the Windows build's faulty twin, every operation of a
  # run failing in turn: the plan is asked at the same front on every system.
  EveryWritingCommand/FaultInjection.EveryOperationFailingInTurn/LIST
  EveryWritingCommand/FaultInjection.EveryOperationFailingInTurn/RENAME
  # A folder that breaks off while it is read, a step that fails right after
  # making its scratch file, and the other failures a plan makes on purpose.
  FolderReads.AnInboxThatBreaksOffWhileListedIsAFailure)
set(KARTUVO_WINE_LEFT_OUT
  # At a terminal of the POSIX build: the Windows build's terminal is a
  # console that Wine draws in bytes of its own (WindowsConsole has its cases).
  *AtATerminal* *OnATerminal* RenameRoms.ImagesMovedBeforeABreakAreLogged
  OddFiles.ImageReplacedByAFifoDuringTheRunIsReported ImageNames.Utf8TerminalShowsTheCharacters
  ImageNames.FitRuleCountsTheCharactersOfTheRealName ImageNames.OtherTerminalsGetCodePage437
  AddRoms.AnImageThatWentAwayIsPassedOver
  # The fault plan's pause (POSIX only) and its cases that pin POSIX texts, runs as uid 65534,
  # closed standard streams, ulimit -f and -v, or symbolic links planted at
  # the start: none of them reaches a Windows program under Wine as the case
  # means it (and Wine shows a Linux link as the file it leads to).
  *ForARealUser* *PlantedLink* *PlantedWorkingCopy*
  Diagnostics.EveryFailureNamesWhatFailed ImageNames.AddNamesAliasedImagesByTheirRealNames
  ImageNames.RenameNamesAliasedImagesByTheirRealNames NameEditor.ReadOnlyDatabaseFailsBeforeTheFirstPrompt
  AnswerReasons.AReadOnlyDatabaseStopsAddBeforeItAsks
  LanguageFile.OnlyTheStartOfItsFirstLineIsRead DatabaseSort.AlreadySortedDatabaseIsNotWritten
  CatalogueLock.WithoutStandardErrorTheLineGoesNowhere ClosingSummary.LostOutputIsNoSuccess
  Listing.ReadOnlyDatabaseIsListed LanguageStep.ReadOnlyLanguageFileCannotBeWritten
  HelpScreen.VersionIntoAFullOutputIsNoSuccess
  Database.ReadOnlyDatabaseIsStillCounted Cases/ReadOnlyMark.RootIsRefusedLikeAnyUser/*
  # Windows has no permission bits to keep, and a Unix socket in a file's
  # place is an error of Wine's own there.
  DatabaseSort.ReplacedDatabaseKeepsItsPermissions Cases/OddFileInPlace.*Socket*
  # Catalogue names with bytes a Windows file name cannot hold (< > : " \ |
  # ? *), which become "_" there.
  RenameRoms.StoredNamesBecomeOneLiteralFileName InboxFiles.NothingElseIsCreatedOrChanged)
list(JOIN KARTUVO_WINE_CASES ":" KARTUVO_WINE_FILTER)
list(JOIN KARTUVO_WINE_LEFT_OUT ":" KARTUVO_WINE_EXCLUDED)
gtest_discover_tests(kartuvo_tests
  TEST_PREFIX wine.
  TEST_FILTER "${KARTUVO_WINE_FILTER}-${KARTUVO_WINE_EXCLUDED}"
  DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS wine FIXTURES_REQUIRED wine ENVIRONMENT "${KARTUVO_WINE_SETUP}" TIMEOUT ${KARTUVO_TEST_TIMEOUT})
add_dependencies(kartuvo_tests kartuvo_windows)
