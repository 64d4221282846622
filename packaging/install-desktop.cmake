# Writes the menu entries into a folder of the prefix's applications folder, each with the
# absolute path of its program. TAVRIN_DESKTOP_ENTRIES holds "template|program" pairs.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install-common.cmake)

tavrin_install_path("${TAVRIN_DESKTOP_DIR}" _tavrin_desktop_dir)
tavrin_install_path("${TAVRIN_BIN_DIR}" _tavrin_bin_dir)

foreach(_entry IN LISTS TAVRIN_DESKTOP_ENTRIES)
  string(REPLACE "|" ";" _entry "${_entry}")
  list(GET _entry 0 _template)
  list(GET _entry 1 _program)
  # Exec takes a quoted argument; the desktop entry rules escape these characters.
  set(TAVRIN_EXEC "${_tavrin_bin_dir}/${_program}")
  string(REPLACE [[\]] [[\\\\]] TAVRIN_EXEC "${TAVRIN_EXEC}")
  string(REPLACE [["]] [[\\"]] TAVRIN_EXEC "${TAVRIN_EXEC}")
  string(REPLACE [[`]] [[\\`]] TAVRIN_EXEC "${TAVRIN_EXEC}")
  string(REPLACE [[$]] [[\\$]] TAVRIN_EXEC "${TAVRIN_EXEC}")
  string(REPLACE [[%]] [[%%]] TAVRIN_EXEC "${TAVRIN_EXEC}")

  file(READ "${_template}" _tavrin_desktop)
  set(_tavrin_desktop_file "${_tavrin_desktop_dir}/${_program}.desktop")
  message(STATUS "Installing: $ENV{DESTDIR}${_tavrin_desktop_file}")
  file(CONFIGURE OUTPUT "$ENV{DESTDIR}${_tavrin_desktop_file}" CONTENT "${_tavrin_desktop}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_tavrin_desktop_file}")
endforeach()
