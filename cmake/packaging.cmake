# What `cmake --install` puts where, and the packages CPack makes of it: a
# Debian package on Linux, a ZIP of the program with its README and licence
# on Windows.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS matice DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  install(TARGETS matice)
  install(FILES man/matice.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  install(FILES cmake/debian-changelog DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog)
  # A Debian package holds its manual page and changelog compressed, with no
  # time stamp in the gzip header; cpack asks for that below.
  set(compressed ${CMAKE_INSTALL_MANDIR}/man1/matice.1 ${CMAKE_INSTALL_DOCDIR}/changelog)
  install(CODE "set(compressed \"${compressed}\")")
  install(CODE [[
    if(MATICE_COMPRESS_DOCS)
      foreach(file IN LISTS compressed)
        execute_process(COMMAND gzip -9nf "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${file}"
                        COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()
  ]])
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_CUSTOM_INSTALL_VARIABLES MATICE_COMPRESS_DOCS=ON)
endif()

set(CPACK_PACKAGE_VENDOR "the matice authors")
set(CPACK_PACKAGE_CONTACT "the matice authors <matice@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "integer matrix on the heap as separately allocated rows")
set(CPACK_PACKAGE_DESCRIPTION
  "A small console program that shows how to hold an integer matrix on the
heap as an array of separately allocated rows, a row-pointer matrix. Each run
allocates a 5 x 7 matrix, fills element (i, j) with 10 * i + j, prints it row
by row, releases every block and exits; when the heap refuses a request it
says so, gives back what it had obtained and exits with status 255.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
