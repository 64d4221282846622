# The player's menus as data, its modal dialogs, the tool and information windows, the
# About box and the external programs; no browser pane, so it compiles quickly.
add_library(player_ui_menus STATIC
  about_box.cpp about_box.h dialogs.cpp dialogs.h menu_commands.cpp menu_commands.h external_programs.cpp external_programs.h
  info_window.cpp info_window.h menu_table.cpp menu_table.h message_box.cpp message_box.h modal_dialogs.cpp
  network_wait.cpp network_wait.h tool_dialogs.cpp tool_dialogs.h)
set_target_properties(player_ui_menus PROPERTIES AUTOMOC ON)
target_include_directories(player_ui_menus PUBLIC ${TAVRIN_PUBLIC_INCLUDE})
target_link_libraries(player_ui_menus PUBLIC player_engine player_formats player_tools player_values Qt6::Widgets)
