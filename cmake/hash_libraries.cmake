# The libraries behind whole-image hashes: SHA-1 from libgcrypt, CRC-32 from
# zlib, as the interface target kartuvo_hash_libraries. On Linux the shared
# libraries of the system (a package then depends on them); for Windows the
# static archives built for MinGW-w64, asked for by their file names, since a
# search for "gcrypt" finds the import library libgcrypt.dll.a first and the
# .exe would then need libgcrypt-20.dll beside it. libgpg-error, which
# libgcrypt is built on, uses Winsock there.
if(WIN32)
  set(KARTUVO_GCRYPT_NAMES libgcrypt.a)
  set(KARTUVO_GPG_ERROR_NAMES libgpg-error.a)
  set(KARTUVO_ZLIB_NAMES libz.a)
  set(KARTUVO_HASH_PACKAGES "libgcrypt-mingw-w64-dev, libgpg-error-mingw-w64-dev and libz-mingw-w64-dev")
else()
  set(KARTUVO_GCRYPT_NAMES gcrypt)
  set(KARTUVO_ZLIB_NAMES z)
  set(KARTUVO_HASH_PACKAGES "libgcrypt20-dev and zlib1g-dev")
endif()
find_path(KARTUVO_GCRYPT_INCLUDE_DIR gcrypt.h)
find_library(KARTUVO_GCRYPT_LIBRARY NAMES ${KARTUVO_GCRYPT_NAMES})
find_path(KARTUVO_ZLIB_INCLUDE_DIR zlib.h)
find_library(KARTUVO_ZLIB_LIBRARY NAMES ${KARTUVO_ZLIB_NAMES})
set(KARTUVO_HASH_FOUND KARTUVO_GCRYPT_INCLUDE_DIR KARTUVO_GCRYPT_LIBRARY KARTUVO_ZLIB_INCLUDE_DIR KARTUVO_ZLIB_LIBRARY)
if(WIN32)
  find_library(KARTUVO_GPG_ERROR_LIBRARY NAMES ${KARTUVO_GPG_ERROR_NAMES})
  list(APPEND KARTUVO_HASH_FOUND KARTUVO_GPG_ERROR_LIBRARY)
endif()
foreach(found IN LISTS KARTUVO_HASH_FOUND)
  if(NOT ${found})
    message(FATAL_ERROR "Kartuvo hashes images with libgcrypt (SHA-1) and zlib (CRC-32), and ${found} "
                        "was not found: install ${KARTUVO_HASH_PACKAGES} (Debian, Ubuntu; "
                        "tools/prerequisites.sh installs them) or your system's development "
                        "packages of libgcrypt and zlib.")
  endif()
endforeach()
add_library(kartuvo_hash_libraries INTERFACE)
target_include_directories(kartuvo_hash_libraries SYSTEM INTERFACE
                           ${KARTUVO_GCRYPT_INCLUDE_DIR} ${KARTUVO_ZLIB_INCLUDE_DIR})
target_link_libraries(kartuvo_hash_libraries INTERFACE ${KARTUVO_GCRYPT_LIBRARY} ${KARTUVO_ZLIB_LIBRARY})
if(WIN32)
  target_link_libraries(kartuvo_hash_libraries INTERFACE ${KARTUVO_GPG_ERROR_LIBRARY} ws2_32)
endif()
