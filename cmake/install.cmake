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

# The example configuration and the file-manager setups that README shows.
install(FILES
    ${CMAKE_SOURCE_DIR}/examples/murvex.conf
    ${CMAKE_SOURCE_DIR}/examples/lfrc
    ${CMAKE_SOURCE_DIR}/examples/ranger-rc.conf
    ${CMAKE_SOURCE_DIR}/examples/vifmrc
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS
    ${CMAKE_SOURCE_DIR}/examples/ranger-preview
    ${CMAKE_SOURCE_DIR}/examples/nnn-preview
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
