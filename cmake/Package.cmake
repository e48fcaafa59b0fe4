# `cpack -G DEB` (or the `package` target): a Debian package of the program folder,
# installed as /opt/zeq742x with its links in /usr. The run-time dependencies (libpci, libsystemd,
# the C++ run time, and whatever else the programs link) are taken from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeq742x)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZEQ742X/R firmware tool maintainers <zeq742x-tools@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firmware maintenance tool for ZEQ742X/R SATA host controllers")
set(CPACK_PACKAGE_DESCRIPTION
  "Reads, erases, updates, verifies and reports the SPI flash firmware of ZEQ742X/R PCI Express SATA host controllers, from the command line or a production dialog. Includes libzeqio.so, zeqimage and zeqscan; everything also runs on a simulated machine (ZEQIO_SIM).")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/zeq742x)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libzeqio.so is the package's own library, found beside the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_PACKAGING_INSTALL_PREFIX})
include(CPack)
