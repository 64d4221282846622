# The Debian package (`scripts/package`, or `cpack -G DEB` in a build folder): everything
# the install puts in place below /usr except the uninstall information file. Library
# dependencies are computed from the programs by dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrin)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Tavrin developers <tavrin@localhost>" CACHE STRING "Maintainer of the package")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Players for Russian text quests (URQ) and Lua interactive fiction")
set(CPACK_PACKAGE_DESCRIPTION
  "tavrin plays quests of the URQ quest language (.qst, compressed .qs3, enciphered .qs1,
saved games .qsv) and carries tools for quest authors; tavrin-cli plays them in a
terminal. orvane runs interactive fiction written as Lua scripts, orvane-cli in a
terminal. Comes with a manual in Russian and a few bundled quests.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own Russian texts for the standard dialogs, loaded from files at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# Found at run time rather than linked, so dpkg-shlibdeps cannot see them: the window
# system plugin, MIDI instruments, fonts, and libcurl, loaded for a network include.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-qpa-plugins, timgm6mb-soundfont, fonts-liberation2, libcurl4")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
# Install with DESTDIR so that paths written into installed files (menu entries) are final.
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified)
include(CPack)
