vantelo_test(main_window_placement_tests GUI
  SOURCES editor/main_window_placement_test.cpp
  LIBS vantelo_ui)
# The editing core without a window: automatic names, sequence numbers and the
# file steps of a save, on real files.
vantelo_test(auto_name_tests
  SOURCES editor/auto_name_test.cpp
  LIBS vantelo_editor_core)
vantelo_test(photo_save_tests
  SOURCES editor/photo_save_test.cpp
  LIBS vantelo_editor_core vantelo_jpeg_fixture)
# The main window's editing state and save, driven through its controls.
find_package(Qt6 REQUIRED COMPONENTS Test)
vantelo_test(editing_window_tests GUI
  SOURCES editor/editing_window_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture Qt6::Test)
