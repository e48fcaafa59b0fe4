# Run by cmake --install: writes lib/pkgconfig/zeqio.pc for the folder's real prefix.
# A program that uses the library builds with `pkg-config --cflags --libs zeqio` and
# finds libzeqio.so at run time through the rpath it gets from there.
set(_pc "${CMAKE_INSTALL_PREFIX}/lib/pkgconfig/zeqio.pc")
message(STATUS "Installing: $ENV{DESTDIR}${_pc}")
file(WRITE "$ENV{DESTDIR}${_pc}" "prefix=${CMAKE_INSTALL_PREFIX}
includedir=\${prefix}/include
libdir=\${prefix}

Name: zeqio
Description: PCI configuration and physical memory access for the ZEQ742X/R firmware tool (real or simulated machine)
Version: ${ZEQ_VERSION}
Cflags: -I\${includedir}
Libs: -L\${libdir} -Wl,-rpath,\${libdir} -lzeqio
")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_pc}")
