# `cpack -G DEB` (or the `package` target): a Debian package of the program folder,
# installed as /opt/zeq742x with its links in /usr. The run-time dependencies (libpci, libsystemd,
# the C++ run time, and whatever else the programs link) are taken from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeq742x)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZEQ_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware maintenance tool for ZEQ742X/R SATA host controllers")
# The long description: lines of at most 80 characters, as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION "\
Reads, erases, updates, verifies and reports the SPI flash firmware of
ZEQ742X/R PCI Express SATA host controllers, from the command line (automatic
update, version listing and comparison) or from a production dialog for a
manufacturing line, started from the desktop through pkexec.

The package installs the program folder /opt/zeq742x: the tool 742XRTORVELIN,
its I/O library libzeqio.so with its C header and pkg-config file, zeqscan
(lists the controllers) and zeqimage (checks and makes image files). The tool
keeps its settings, images and result logs in that folder. Everything also runs
on a simulated machine (ZEQIO_SIM), without touching hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/zeq742x)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop entry's launcher starts the window through pkexec and says in a window
# (xmessage, x11-utils) why when it cannot.
# The window's icon is an SVG: Qt draws it with its SVG plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "pkexec, x11-utils, libqt6svg6")
# libzeqio.so is the package's own library, found beside the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_PACKAGING_INSTALL_PREFIX})
include(CPack)
