# The options file and where help is found; start-up, the welcome and about
# boxes, the help window and the Options sheet.
vantelo_test(settings_tests
  SOURCES app/options_file_test.cpp app/help_location_test.cpp
  LIBS vantelo_app_core)
vantelo_test(app_tests GUI
  SOURCES app/startup_test.cpp app/welcome_about_test.cpp app/options_sheet_test.cpp
  LIBS vantelo_ui Qt6::Test)
