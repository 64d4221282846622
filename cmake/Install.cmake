# The install: every program of the package, menu entries, file types, icons, the manual,
# man pages and bundled quests, and an uninstall information file beside the programs that
# lists all of it, so that
#   uninstall --quiet <prefix>/bin/tavrin-uninstall.dat
# leaves the prefix as it was before the install.

get_property(_tavrin_programs GLOBAL PROPERTY TAVRIN_PROGRAMS)
get_property(_tavrin_modules GLOBAL PROPERTY TAVRIN_MODULES)
set(TAVRIN_UNINSTALL_INFO_NAME "tavrin-uninstall.dat")
set(TAVRIN_MENU_FOLDER "Tavrin")
# The player's per-user settings folder below the config folder, removed by the uninstaller.
set(TAVRIN_SETTINGS_KEY "tavrin" CACHE STRING "Player's settings folder inside $XDG_CONFIG_HOME")

set(_tavrin_packaging "${CMAKE_CURRENT_LIST_DIR}/../packaging")
set(_tavrin_menu_dir "${CMAKE_INSTALL_DATADIR}/applications/${TAVRIN_MENU_FOLDER}")
set(_tavrin_icon_dir "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable")
# Data the programs find at run time: <bindir>/../share/tavrin/{manual,quests}.
set(TAVRIN_DATA_DIR "${CMAKE_INSTALL_DATADIR}/tavrin")
set(_tavrin_manual_dir "${TAVRIN_DATA_DIR}/manual")
set(_tavrin_quests_dir "${TAVRIN_DATA_DIR}/quests")
set(_tavrin_doc "${CMAKE_CURRENT_LIST_DIR}/../doc")
# Where KDE's syntax engine (Kate, KWrite, KDevelop, Qt Creator) finds highlighting definitions.
set(_tavrin_syntax_dir "${CMAKE_INSTALL_DATADIR}/org.kde.syntax-highlighting/syntax")

# Bundled quests besides the demo, each "source folder|its folder below quests".
set(_tavrin_quests
  "${CMAKE_CURRENT_LIST_DIR}/../samples/quests/html|Страница"
  "${CMAKE_CURRENT_LIST_DIR}/../samples/quests/pictures|Картинки"
  "${CMAKE_CURRENT_LIST_DIR}/../samples/quests/inventory|Инвентарь")

# Every folder the rules below install into, deepest ones included, so that the snapshot
# knows which of them the install creates.
set(_tavrin_destinations
  "${CMAKE_INSTALL_BINDIR}"
  "${_tavrin_menu_dir}"
  "${CMAKE_INSTALL_DATADIR}/mime/packages"
  "${_tavrin_icon_dir}/apps"
  "${_tavrin_icon_dir}/mimetypes"
  "${CMAKE_INSTALL_DATADIR}/metainfo"
  "${_tavrin_syntax_dir}"
  "${CMAKE_INSTALL_MANDIR}/man1"
  "${_tavrin_manual_dir}"
  "${_tavrin_quests_dir}")
foreach(_quest IN LISTS _tavrin_quests)
  string(REPLACE "|" ";" _quest "${_quest}")
  list(GET _quest 1 _folder)
  list(APPEND _tavrin_destinations "${_tavrin_quests_dir}/${_folder}")
endforeach()
if(_tavrin_modules)
  list(APPEND _tavrin_destinations "${TAVRIN_MODULES_DIR}")
endif()

# Before anything is put in place: which folders exist already.
install(CODE "set(TAVRIN_INSTALL_DESTINATIONS \"${_tavrin_destinations}\")")
install(SCRIPT ${_tavrin_packaging}/install-snapshot.cmake)

if(_tavrin_programs)
  install(TARGETS ${_tavrin_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The player's browser engine and audio, loaded when a quest first needs them.
if(_tavrin_modules)
  install(TARGETS ${_tavrin_modules} LIBRARY DESTINATION ${TAVRIN_MODULES_DIR})
endif()

# Menu entries for the two window programs. The player's entry is installed even while the
# player is not part of the build, so that the package's file types have their handler.
set(_tavrin_entries "${_tavrin_packaging}/tavrin.desktop.in|tavrin")
if(TARGET orvane)
  list(APPEND _tavrin_entries "${_tavrin_packaging}/orvane.desktop.in|orvane")
endif()
install(CODE "
  set(TAVRIN_DESKTOP_ENTRIES \"${_tavrin_entries}\")
  set(TAVRIN_DESKTOP_DIR \"${_tavrin_menu_dir}\")
  set(TAVRIN_BIN_DIR \"${CMAKE_INSTALL_BINDIR}\")")
install(SCRIPT ${_tavrin_packaging}/install-desktop.cmake)

install(FILES ${_tavrin_packaging}/mime/tavrin.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${_tavrin_packaging}/icons/tavrin.svg ${_tavrin_packaging}/icons/orvane.svg
              ${_tavrin_packaging}/icons/tavrin-uninstall.svg
        DESTINATION ${_tavrin_icon_dir}/apps)
install(FILES ${_tavrin_packaging}/icons/text-x-urq-quest.svg
              ${_tavrin_packaging}/icons/application-x-urq-quest-coded.svg
              ${_tavrin_packaging}/icons/application-x-urq-saved-game.svg
        DESTINATION ${_tavrin_icon_dir}/mimetypes)
install(FILES ${_tavrin_packaging}/tavrin.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.tavrin.Tavrin.metainfo.xml)
install(FILES ${_tavrin_packaging}/syntax/urq.xml DESTINATION ${_tavrin_syntax_dir})

if(EXISTS "${_tavrin_doc}/manual/index.html")
  install(DIRECTORY "${_tavrin_doc}/manual/" DESTINATION ${_tavrin_manual_dir})
endif()
file(GLOB _tavrin_man_pages "${_tavrin_doc}/man/*.1")
if(_tavrin_man_pages)
  install(FILES ${_tavrin_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES "${CMAKE_CURRENT_LIST_DIR}/../samples/demo.qst" DESTINATION ${_tavrin_quests_dir})
foreach(_quest IN LISTS _tavrin_quests)
  string(REPLACE "|" ";" _quest "${_quest}")
  list(GET _quest 0 _source)
  list(GET _quest 1 _folder)
  if(EXISTS "${_source}")
    install(DIRECTORY "${_source}/" DESTINATION "${_tavrin_quests_dir}/${_folder}")
  endif()
endforeach()

if(TARGET uninstall_info_writer)
  install(CODE "
    set(TAVRIN_INFO_WRITER \"$<TARGET_FILE:uninstall_info_writer>\")
    set(TAVRIN_INFO_FILE \"${CMAKE_INSTALL_BINDIR}/${TAVRIN_UNINSTALL_INFO_NAME}\")
    set(TAVRIN_SETTINGS_KEY \"${TAVRIN_SETTINGS_KEY}\")" COMPONENT uninstall-info)
  # Its own component: the Debian package leaves removal to the package manager.
  install(SCRIPT ${_tavrin_packaging}/write-uninstall-info.cmake COMPONENT uninstall-info)
endif()
