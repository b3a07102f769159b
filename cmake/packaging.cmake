# The Debian package, zolt_VERSION_amd64.deb, made by cpack from this build
# (tools/package.sh runs it): the program in /usr/bin, its man page
# compressed, and in /usr/share/doc/zolt/ the README, the changelog in
# Debian's form and the copyright in Debian's machine-readable form. Its
# bytes depend only on the sources and SOURCE_DATE_EPOCH.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(ZOLT_GZIP gzip REQUIRED)
set(ZOLT_MAINTAINER "the zolt authors <maintainers@users.noreply.c-seed-bb19096b.example>"
    CACHE STRING "The Maintainer of the Debian package")

set(debian ${CMAKE_BINARY_DIR}/debian)
add_custom_command(
  OUTPUT ${debian}/copyright ${debian}/changelog
  COMMAND ${CMAKE_COMMAND} -E make_directory ${debian}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/debian_docs.py ${CMAKE_SOURCE_DIR}/LICENSE
          ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${ZOLT_MAINTAINER} ${debian}/copyright ${debian}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/debian_docs.py ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
  VERBATIM)
# gzip -n: no name or time in the compressed file.
foreach(file zolt.1 debian/changelog)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${file}.gz
    COMMAND ${ZOLT_GZIP} -9 -n -f -k ${CMAKE_BINARY_DIR}/${file}
    DEPENDS ${CMAKE_BINARY_DIR}/${file}
    VERBATIM)
endforeach()
add_custom_target(debian_files ALL DEPENDS ${CMAKE_BINARY_DIR}/zolt.1.gz ${debian}/changelog.gz ${debian}/copyright)

set(docs ${CMAKE_INSTALL_DATAROOTDIR}/doc/zolt)
install(FILES ${CMAKE_BINARY_DIR}/zolt.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md doc/manual.md ${debian}/changelog.gz ${debian}/copyright DESTINATION ${docs})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${ZOLT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZOLT_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # zolt_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from dpkg-shlibdeps
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Top N popular files bulletin for a Renegade BBS")
# The long description, which cpack indents under the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "zolt reads the data files of a Renegade BBS (run under DOSBox or dosemu,
or from a copy of its directory), ranks every file that has been downloaded
at least once by its download count, and writes the most popular ones as a
coloured display file into the board's bulletin directory, for the board to
show to its callers. It only ever reads the board's files, so it is safe to
run beside a live board from a nightly cron job.")
include(CPack)
