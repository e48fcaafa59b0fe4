# Run by cmake --install after InstallLinks.cmake: the files a Debian system expects
# of the package, in /usr (under DESTDIR when staged), where the links went to /usr.
# Nothing for another link prefix: /usr/local/share is no place for polkit actions,
# a package's documentation or lintian overrides, and a desktop entry that starts
# the tool through pkexec needs the action.
if(NOT ZEQ_RESOLVED_LINK_PREFIX STREQUAL "/usr")
  return()
endif()
set(_root "$ENV{DESTDIR}")
set(ZEQ_PROGRAM "${CMAKE_INSTALL_PREFIX}/742XRTORVELIN")
set(ZEQ_LAUNCHER /usr/libexec/zeq742x/zeq742x-launch)

function(_zeq_put source destination)
  message(STATUS "Installing: ${_root}${destination}")
  get_filename_component(_dir "${_root}${destination}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  configure_file("${source}" "${_root}${destination}" @ONLY)
  file(CHMOD "${_root}${destination}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

_zeq_put("${ZEQ_PACKAGING_DIR}/copyright" /usr/share/doc/zeq742x/copyright)
_zeq_put("${ZEQ_PACKAGING_DIR}/lintian-overrides" /usr/share/lintian/overrides/zeq742x)
_zeq_put("${ZEQ_PACKAGING_DIR}/zeq742x.desktop.in" /usr/share/applications/zeq742x.desktop)
_zeq_put("${ZEQ_PACKAGING_DIR}/zeq742x.svg" /usr/share/icons/hicolor/scalable/apps/zeq742x.svg)
_zeq_put("${ZEQ_PACKAGING_DIR}/zeq742x.policy.in" /usr/share/polkit-1/actions/org.zeq742x.firmware-tool.policy)
_zeq_put("${ZEQ_PACKAGING_DIR}/zeq742x-launch.in" ${ZEQ_LAUNCHER})
file(CHMOD "${_root}${ZEQ_LAUNCHER}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)

# A native package's changelog: changelog.gz, compressed reproducibly.
set(_changelog /usr/share/doc/zeq742x/changelog.gz)
message(STATUS "Installing: ${_root}${_changelog}")
execute_process(COMMAND gzip -9 -n -c "${ZEQ_CHANGELOG}" OUTPUT_FILE "${_root}${_changelog}" RESULT_VARIABLE _gz)
if(NOT _gz EQUAL 0)
  message(FATAL_ERROR "gzip of ${ZEQ_CHANGELOG} failed")
endif()
file(CHMOD "${_root}${_changelog}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_changelog}")
