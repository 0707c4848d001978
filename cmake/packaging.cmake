# What `cmake --install` puts where, and the packages CPack makes of it: a
# Debian package on Linux, a ZIP of the program with its README and licence
# on Windows.
include(GNUInstallDirs)

# Directories come out 0755 whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

if(WIN32)
  install(TARGETS matice DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS matice)
  install(FILES ${PROJECT_BINARY_DIR}/matice.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/matice.cs.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/cs/man1 RENAME matice.1)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  install(FILES ${PROJECT_BINARY_DIR}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # For the package, as Debian's own tools leave a program and its pages:
  # stripped of symbols and of the .comment and .note sections that the
  # compiler and the start files bring, the manual page and the changelog
  # compressed without a time stamp in the gzip header.
  set(compressed ${CMAKE_INSTALL_MANDIR}/man1/matice.1 ${CMAKE_INSTALL_MANDIR}/cs/man1/matice.1
                 ${CMAKE_INSTALL_DOCDIR}/changelog)
  install(CODE "set(compressed \"${compressed}\")
    set(program \"${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:matice>\")
    set(strip \"${CMAKE_STRIP}\")")
  install(CODE [[
    if(MATICE_DEBIAN_LAYOUT)
      execute_process(COMMAND "${strip}" --remove-section=.comment --remove-section=.note
                              "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${program}"
                      COMMAND_ERROR_IS_FATAL ANY)
      foreach(file IN LISTS compressed)
        execute_process(COMMAND gzip -9nf "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${file}"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()
  ]])
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_CUSTOM_INSTALL_VARIABLES MATICE_DEBIAN_LAYOUT=ON)

  # The archive's times: the builder's SOURCE_DATE_EPOCH when cpack runs, or
  # else the time of the commit built, read by git as cpack runs (so that it
  # is never a commit older than the tree), or where there is no git or no
  # commit, the newest release's date in NEWS at 00:00 UTC, as the changelog
  # dates it. Two builds of one tree are then byte for byte the same.
  file(CONFIGURE OUTPUT CPackProjectConfig.cmake CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct
                  WORKING_DIRECTORY "@PROJECT_SOURCE_DIR@"
                  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE no_commit)
  if(no_commit OR NOT commit_time MATCHES "^[0-9]+$")
    set(commit_time @MATICE_RELEASE_TIME@)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
endif()
]] @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-members.cmake)
endif()

set(CPACK_PACKAGE_VENDOR "the matice authors")
set(CPACK_PACKAGE_CONTACT "${MATICE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "integer matrix on the heap as separately allocated rows")
set(CPACK_PACKAGE_DESCRIPTION
  "A small console program that shows how to hold an integer matrix on the
heap as an array of separately allocated rows, a row-pointer matrix. Each run
allocates a 5 x 7 matrix, fills element (i, j) with 10 * i + j, prints it row
by row, releases every block and exits; when the heap refuses a request it
says so, gives back what it had obtained and exits with status 255.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
