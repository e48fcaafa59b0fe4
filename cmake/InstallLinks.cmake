# Run by cmake --install: the links into the program folder. ZEQ_LINKS holds
# "link path=path in the folder" pairs; the links are absolute (they cross from the
# system tree into the folder), so they point at the folder where it will live, also
# when a package build installs into a staging directory.
set(_prefix "${ZEQ_LINK_PREFIX}")
if(_prefix STREQUAL "auto")
  # /usr belongs to the package manager, /usr/local to the machine's administrator; a
  # folder installed anywhere else (a home folder, say) gets no links.
  if(NOT "$ENV{DESTDIR}" STREQUAL "")
    set(_prefix /usr)
  elseif(CMAKE_INSTALL_PREFIX MATCHES "^/(opt|usr/local)/")
    set(_prefix /usr/local)
  else()
    set(_prefix none)
  endif()
endif()
if(NOT _prefix STREQUAL "none" AND NOT _prefix STREQUAL "")
  foreach(_pair ${ZEQ_LINKS})
    string(REPLACE "=" ";" _pair "${_pair}")
    list(GET _pair 0 _link)
    list(GET _pair 1 _target)
    set(_link "${_prefix}/${_link}")
    set(_target "${CMAKE_INSTALL_PREFIX}/${_target}")
    if(_link STREQUAL _target)
      continue()  # the folder is the link prefix: the file is already in place
    endif()
    set(_at "$ENV{DESTDIR}${_link}")
    message(STATUS "Linking: ${_at} -> ${_target}")
    get_filename_component(_dir "${_at}" DIRECTORY)
    file(MAKE_DIRECTORY "${_dir}")
    file(REMOVE "${_at}")
    file(CREATE_LINK "${_target}" "${_at}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_link}")
  endforeach()
endif()
# For the scripts that follow (InstallSystemFiles.cmake).
set(ZEQ_RESOLVED_LINK_PREFIX "${_prefix}")
