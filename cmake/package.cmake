# The Debian package: `cpack -G DEB` in the build directory makes
# murvex_VERSION_ARCH.deb from what cmake/install.cmake installs, under /usr.
#
# Its Depends field is computed by dpkg-shlibdeps from the program's dynamic
# libraries, none for the static program. The libraries linked into the
# static program are named in its Built-Using field, so that a security fix
# in one of them (libmagic reads files from strangers) is known to need a
# rebuild: the link writes a map of the archive members it took, and a
# script run after CPack has built the package looks up the Debian source
# package and version of every static library in that map and adds the field.

set(MURVEX_LINK_MAP ${CMAKE_BINARY_DIR}/murvex.map)
target_link_options(murvex PRIVATE "LINKER:-Map=${MURVEX_LINK_MAP}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${MURVEX_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file previewer for terminal file managers")
set(CPACK_PACKAGE_DESCRIPTION
  "murvex prints a preview of a file for the preview pane of lf, ranger, nnn,\n\
vifm and other terminal file managers. It detects the file's MIME type with\n\
libmagic and runs the first rule of the user's configuration that applies,\n\
or prints a built-in preview: syntax-highlighted text, an archive listing or\n\
libmagic's description of the file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The tools that the example configuration calls.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
  "poppler-utils, chafa, mediainfo, jq, lowdown, tree, odt2txt, docx2txt, binutils, sqlite3, libarchive-tools, zstd")

if(MURVEX_STATIC)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/deb_built_using.cmake.in
    ${CMAKE_BINARY_DIR}/deb_built_using.cmake @ONLY)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/deb_built_using.cmake)
endif()

include(CPack)

# The package as lintian sees it, built into a scratch directory: the one
# that is shipped, with the static program (a sanitizer build links it
# dynamically, and its package is never shipped).
if(MURVEX_TESTS AND MURVEX_STATIC)
  add_test(NAME package_lintian
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package_lint_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_lintian PROPERTIES TIMEOUT 600)
endif()

# The package built, installed, used and removed (as root only). It
# installs into the machine, so a plain `ctest` leaves it out: CI asks for
# it with -DMURVEX_PACKAGE_TEST=ON.
option(MURVEX_PACKAGE_TEST "test the Debian package by installing it into this machine" OFF)
if(MURVEX_TESTS AND MURVEX_PACKAGE_TEST)
  add_test(NAME debian_package
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/package_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
      $<IF:$<BOOL:${MURVEX_STATIC}>,ON,OFF> "${MURVEX_ISAL_VERSION}")
  set_tests_properties(debian_package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
