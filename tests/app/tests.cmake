# The options file and where help is found; start-up, the welcome and about
# boxes, the help window and the Options sheet.
vantelo_test(settings_tests
  SOURCES app/options_file_test.cpp app/help_location_test.cpp
  LIBS vantelo_app_core)
vantelo_test(app_tests GUI
  SOURCES app/startup_test.cpp app/welcome_about_test.cpp app/options_sheet_test.cpp
  LIBS vantelo_ui Qt6::Test)

# The program answers --help and --version on the terminal, with no display at all.
add_test(NAME program_answers_version COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $<TARGET_FILE:vantelo> --version)
set_tests_properties(program_answers_version PROPERTIES PASS_REGULAR_EXPRESSION "^vantelo ${PROJECT_VERSION}")
add_test(NAME program_answers_help COMMAND env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $<TARGET_FILE:vantelo> --help)
set_tests_properties(program_answers_help PROPERTIES PASS_REGULAR_EXPRESSION "PHOTO\\|FOLDER")
