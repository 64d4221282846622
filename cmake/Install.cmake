# The install: every program of the package, a menu entry for the player, and an uninstall
# information file beside the programs that lists all of it, so that
#   uninstall --quiet <prefix>/bin/tavrin-uninstall.dat
# leaves the prefix as it was before the install.

get_property(_tavrin_programs GLOBAL PROPERTY TAVRIN_PROGRAMS)
set(TAVRIN_UNINSTALL_INFO_NAME "tavrin-uninstall.dat")
set(TAVRIN_MENU_FOLDER "Tavrin")
# The player's per-user settings folder below the config folder, removed by the uninstaller.
set(TAVRIN_SETTINGS_KEY "tavrin" CACHE STRING "Player's settings folder inside $XDG_CONFIG_HOME")

set(_tavrin_destinations "${CMAKE_INSTALL_BINDIR}")
if(TARGET tavrin)
  list(APPEND _tavrin_destinations "${CMAKE_INSTALL_DATADIR}/applications/${TAVRIN_MENU_FOLDER}")
endif()

# Before anything is put in place: which folders exist already.
install(CODE "set(TAVRIN_INSTALL_DESTINATIONS \"${_tavrin_destinations}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../packaging/install-snapshot.cmake)

if(_tavrin_programs)
  install(TARGETS ${_tavrin_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The menu entry only when the player is built: an entry for a missing program is broken.
if(TARGET tavrin)
  install(CODE "
    set(TAVRIN_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/../packaging/tavrin.desktop.in\")
    set(TAVRIN_DESKTOP_DIR \"${CMAKE_INSTALL_DATADIR}/applications/${TAVRIN_MENU_FOLDER}\")
    set(TAVRIN_BIN_DIR \"${CMAKE_INSTALL_BINDIR}\")")
  install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../packaging/install-desktop.cmake)
endif()

if(TARGET uninstall_info_writer)
  install(CODE "
    set(TAVRIN_INFO_WRITER \"$<TARGET_FILE:uninstall_info_writer>\")
    set(TAVRIN_INFO_FILE \"${CMAKE_INSTALL_BINDIR}/${TAVRIN_UNINSTALL_INFO_NAME}\")
    set(TAVRIN_SETTINGS_KEY \"${TAVRIN_SETTINGS_KEY}\")")
  install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../packaging/write-uninstall-info.cmake)
endif()
