# Installing: the tool keeps its settings, images, saved flash contents and logs beside
# its executable, so everything it runs with goes into one self-contained program
# folder, the install prefix (/opt/zeq742x unless another is given):
#
#   742XRTORVELIN  libzeqio.so  zeqimage  zeqscan       the programs, side by side
#   include/zeqio.h  lib/pkgconfig/zeqio.pc            for programs that use libzeqio.so
#   share/man/man1/{742XRTORVELIN,zeqscan,zeqimage}.1.gz  the manual pages
#
# Links on the PATH (and for the header, the pkg-config file and the manual page) point
# into the folder; the tool takes its folder from the resolved executable, so it still
# finds its files when started through a link.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/zeq742x CACHE PATH "The program folder" FORCE)
endif()
set(ZEQ_LINK_PREFIX "auto" CACHE STRING
  "Where the links into the program folder go: a prefix such as /usr or /usr/local, 'none', or 'auto' (/usr when installing into a staging directory (DESTDIR) as package builds do; /usr/local for a folder under /opt or /usr/local; none otherwise)")

set(_zeq_programs)
foreach(t zeq_tool zeqimage zeqscan)
  if(TARGET ${t})
    list(APPEND _zeq_programs ${t})
  endif()
endforeach()
# The programs find libzeqio.so beside themselves.
set_target_properties(${_zeq_programs} zeqio PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${_zeq_programs} zeqio RUNTIME DESTINATION . LIBRARY DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/zeqio/include/zeqio.h DESTINATION include)

# The manual pages carry the program's version; installed compressed.
set(ZEQ_MAN_PAGE ${CMAKE_BINARY_DIR}/man/742XRTORVELIN.1)
set(_zeq_man_pages)
foreach(page 742XRTORVELIN zeqscan zeqimage)
  set(_page ${CMAKE_BINARY_DIR}/man/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/docs/${page}.1.in ${_page} @ONLY)
  add_custom_command(OUTPUT ${_page}.gz
    COMMAND sh -c "gzip -9 -n -c '${_page}' > '${_page}.gz'"
    DEPENDS ${_page} VERBATIM)
  list(APPEND _zeq_man_pages ${_page}.gz)
endforeach()
add_custom_target(zeq_man_page ALL DEPENDS ${_zeq_man_pages})
install(FILES ${_zeq_man_pages} DESTINATION share/man/man1)

# The pkg-config file names the prefix the folder is really installed under, so it
# is written at install time (cmake --install --prefix may move it).
install(CODE "set(ZEQ_VERSION \"${PROJECT_VERSION}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallPkgConfig.cmake)

set(_zeq_links include/zeqio.h=include/zeqio.h
               lib/pkgconfig/zeqio.pc=lib/pkgconfig/zeqio.pc)
foreach(page 742XRTORVELIN zeqscan zeqimage)
  list(APPEND _zeq_links share/man/man1/${page}.1.gz=share/man/man1/${page}.1.gz)
endforeach()
foreach(t ${_zeq_programs})
  get_target_property(_name ${t} OUTPUT_NAME)
  if(NOT _name)
    set(_name ${t})
  endif()
  list(APPEND _zeq_links bin/${_name}=${_name})
endforeach()
install(CODE "set(ZEQ_LINK_PREFIX \"${ZEQ_LINK_PREFIX}\")\nset(ZEQ_LINKS \"${_zeq_links}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallLinks.cmake)

# What a Debian system expects of a package, installed where the links go to /usr
# (the package, or a prefix named so): the copyright file, the changelog, the lintian
# override for the program folder under /opt, and the desktop entry, its icon and the
# polkit action that start the window as root through pkexec (polkit reads actions
# from /usr/share only).
set(ZEQ_PACKAGE_MAINTAINER "ZEQ742X/R firmware tool maintainers <zeq742x-maintainers@example.org>"
    CACHE STRING "The package's maintainer: name <address>")
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
install(CODE "set(ZEQ_PACKAGING_DIR \"${PROJECT_SOURCE_DIR}/packaging\")\nset(ZEQ_CHANGELOG \"${CMAKE_BINARY_DIR}/packaging/changelog\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallSystemFiles.cmake)
