# Runs last in the install: writes the uninstall information file beside the programs,
# listing every installed file (itself included), the folders the install created, deepest
# first, and the player's per-user settings folder.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/install-common.cmake)

tavrin_install_path("${TAVRIN_INFO_FILE}" _tavrin_info)
tavrin_installed_files(_tavrin_files)
list(APPEND _tavrin_files "${_tavrin_info}")
list(REMOVE_DUPLICATES _tavrin_files)

set(_tavrin_keyed "")
foreach(_file IN LISTS _tavrin_files)
  tavrin_folders_below_prefix("${_file}" _folders)
  foreach(_folder IN LISTS _folders)
    if(_folder IN_LIST TAVRIN_CREATED_FOLDERS)
      # Sort key: deeper folders first.
      string(REGEX MATCHALL "/" _slashes "${_folder}")
      list(LENGTH _slashes _depth)
      math(EXPR _key "100000 - ${_depth}")
      list(APPEND _tavrin_keyed "${_key}|${_folder}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _tavrin_keyed)
list(SORT _tavrin_keyed)

set(_tavrin_args --name Tavrin)
foreach(_file IN LISTS _tavrin_files)
  list(APPEND _tavrin_args --file "${_file}")
endforeach()
foreach(_keyed IN LISTS _tavrin_keyed)
  string(REGEX REPLACE "^[0-9]+\\|" "" _folder "${_keyed}")
  list(APPEND _tavrin_args --dir "${_folder}")
endforeach()
list(APPEND _tavrin_args --key 0x80000001 "${TAVRIN_SETTINGS_KEY}")

message(STATUS "Installing: $ENV{DESTDIR}${_tavrin_info}")
execute_process(COMMAND "${TAVRIN_INFO_WRITER}" "$ENV{DESTDIR}${_tavrin_info}" ${_tavrin_args}
                RESULT_VARIABLE _tavrin_result)
if(NOT _tavrin_result EQUAL 0)
  message(FATAL_ERROR "Cannot write the uninstall information file ${_tavrin_info}")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_tavrin_info}")
