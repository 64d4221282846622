# Writes the player's menu entry, a folder with a shortcut in the prefix's applications folder.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install-common.cmake)

tavrin_install_path("${TAVRIN_DESKTOP_DIR}" _tavrin_desktop_dir)
tavrin_install_path("${TAVRIN_BIN_DIR}" _tavrin_bin_dir)

# Exec takes a quoted argument; the desktop entry rules escape these characters.
set(TAVRIN_EXEC "${_tavrin_bin_dir}/tavrin")
string(REPLACE [[\]] [[\\\\]] TAVRIN_EXEC "${TAVRIN_EXEC}")
string(REPLACE [["]] [[\\"]] TAVRIN_EXEC "${TAVRIN_EXEC}")
string(REPLACE [[`]] [[\\`]] TAVRIN_EXEC "${TAVRIN_EXEC}")
string(REPLACE [[$]] [[\\$]] TAVRIN_EXEC "${TAVRIN_EXEC}")
string(REPLACE [[%]] [[%%]] TAVRIN_EXEC "${TAVRIN_EXEC}")

file(READ "${TAVRIN_DESKTOP_TEMPLATE}" _tavrin_desktop)
set(_tavrin_desktop_file "${_tavrin_desktop_dir}/tavrin.desktop")
message(STATUS "Installing: $ENV{DESTDIR}${_tavrin_desktop_file}")
file(CONFIGURE OUTPUT "$ENV{DESTDIR}${_tavrin_desktop_file}" CONTENT "${_tavrin_desktop}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_tavrin_desktop_file}")
