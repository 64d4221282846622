tavrin_gtest(player_ui_menus_tests
  SOURCES menus_test_support.cpp about_box_test.cpp info_window_test.cpp menu_commands_test.cpp network_wait_test.cpp external_programs_test.cpp menu_table_test.cpp tool_dialogs_test.cpp
  LIBS player_ui_menus Qt6::Test)
# The menus inside the main window.
tavrin_gtest(player_ui_menus_window_tests
  SOURCES qt_environment.cpp menus_window_test.cpp
  LIBS player_ui Qt6::Test)
