# What `cmake --install` puts where, under the conventional directories of
# GNUInstallDirs: the program, its manual page (compressed, as man-db and
# Debian expect it) and the example configuration among its documents.
include(GNUInstallDirs)

install(TARGETS murvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

find_program(MURVEX_GZIP gzip REQUIRED)
set(MURVEX_MAN_GZ ${CMAKE_BINARY_DIR}/doc/murvex.1.gz)
# -n leaves the name and time out, so that the same page gives the same bytes.
add_custom_command(OUTPUT ${MURVEX_MAN_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/doc/murvex.1 ${CMAKE_BINARY_DIR}/doc/murvex.1
  COMMAND ${MURVEX_GZIP} -9nf ${CMAKE_BINARY_DIR}/doc/murvex.1
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/murvex.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(murvex_man ALL DEPENDS ${MURVEX_MAN_GZ})
install(FILES ${MURVEX_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file (every library and table linked into the static
# program, with its licence), the changelog signed by the package's
# maintainer, and the lintian overrides, each with its reason, where Debian
# looks for them.
set(MURVEX_DEB_MAINTAINER_DEFAULT "murvex developers <murvex@localhost>")
set(MURVEX_DEB_MAINTAINER "${MURVEX_DEB_MAINTAINER_DEFAULT}" CACHE STRING
  "Maintainer field of the Debian package: who builds and answers for it")
configure_file(${CMAKE_SOURCE_DIR}/cmake/changelog.in ${CMAKE_BINARY_DIR}/changelog @ONLY)
set(MURVEX_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${MURVEX_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/changelog ${CMAKE_BINARY_DIR}/doc/changelog
  COMMAND ${MURVEX_GZIP} -9nf ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(murvex_changelog ALL DEPENDS ${MURVEX_CHANGELOG_GZ})
install(FILES ${CMAKE_SOURCE_DIR}/cmake/copyright ${MURVEX_CHANGELOG_GZ}
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(MURVEX_MAIL_OVERRIDES "")
if(MURVEX_DEB_MAINTAINER STREQUAL MURVEX_DEB_MAINTAINER_DEFAULT)
  set(MURVEX_MAIL_OVERRIDES "# No real mailbox: set MURVEX_DEB_MAINTAINER to the builder's address.
murvex: bogus-mail-host Maintainer murvex@localhost
murvex: bogus-mail-host-in-debian-changelog murvex@localhost (for version ${PROJECT_VERSION}) [usr/share/doc/murvex/changelog.gz:1]")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/lintian-overrides.in ${CMAKE_BINARY_DIR}/lintian/murvex @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/lintian/murvex DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)

# The example configuration and the file-manager setups that README shows.
# The setups name the program by its path, written in them as the default
# /usr/local/bin/murvex and replaced at install time by where this install
# puts it (`--prefix`, CPack's /usr): lf, for one, shows nothing at all when
# the previewer is not there.
install(FILES ${CMAKE_SOURCE_DIR}/examples/murvex.conf ${CMAKE_SOURCE_DIR}/examples/ranger-rc.conf
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(CODE "set(MURVEX_EXAMPLES_SOURCE \"${CMAKE_SOURCE_DIR}/examples\")
  set(MURVEX_EXAMPLES_STAGE \"${CMAKE_BINARY_DIR}/examples-installed\")
  set(MURVEX_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(MURVEX_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/install_examples.cmake)
