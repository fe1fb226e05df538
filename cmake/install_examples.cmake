# Run by `cmake --install` (cmake/install.cmake sets MURVEX_EXAMPLES_SOURCE,
# MURVEX_EXAMPLES_STAGE, MURVEX_BINDIR and MURVEX_DOCDIR first): installs
# the file-manager setups with the program's installed path in place of
# /usr/local/bin/murvex. CMAKE_INSTALL_PREFIX is the one of this install, so
# `--prefix` and CPack's /usr are honoured; DESTDIR is not part of the path.

if(IS_ABSOLUTE "${MURVEX_BINDIR}")
  set(program "${MURVEX_BINDIR}/murvex")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${MURVEX_BINDIR}/murvex")
endif()
if(IS_ABSOLUTE "${MURVEX_DOCDIR}")
  set(docdir "${MURVEX_DOCDIR}")
else()
  set(docdir "${CMAKE_INSTALL_PREFIX}/${MURVEX_DOCDIR}")
endif()

# Installs to other places may run at once (CPack's and a test's): each
# has a staging directory of its own.
string(MD5 key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(stage "${MURVEX_EXAMPLES_STAGE}/${key}")
file(MAKE_DIRECTORY "${stage}")
foreach(name lfrc vifmrc ranger-preview nnn-preview)
  file(READ "${MURVEX_EXAMPLES_SOURCE}/${name}" text)
  string(FIND "${text}" "/usr/local/bin/murvex" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "examples/${name} does not name /usr/local/bin/murvex")
  endif()
  string(REPLACE "/usr/local/bin/murvex" "${program}" text "${text}")
  file(WRITE "${stage}/${name}" "${text}")
endforeach()
file(INSTALL DESTINATION "${docdir}/examples" TYPE FILE
  FILES "${stage}/lfrc" "${stage}/vifmrc")
file(INSTALL DESTINATION "${docdir}/examples" TYPE PROGRAM
  FILES "${stage}/ranger-preview" "${stage}/nnn-preview")
