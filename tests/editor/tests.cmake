vantelo_test(main_window_placement_tests GUI
  SOURCES editor/main_window_placement_test.cpp
  LIBS vantelo_ui)
# The editing core without a window: automatic names, sequence numbers and the
# file steps of a save, on real files.
vantelo_test(auto_name_tests
  SOURCES editor/auto_name_test.cpp
  LIBS vantelo_editor_core)
vantelo_test(editing_state_tests
  SOURCES editor/editing_state_test.cpp
  LIBS vantelo_editor_core)
vantelo_test(photo_save_tests
  SOURCES editor/photo_save_test.cpp
  LIBS vantelo_editor_core vantelo_jpeg_fixture)
# The main window's editing state and save, driven through its controls.
find_package(Qt6 REQUIRED COMPONENTS Test)
vantelo_test(editing_window_tests GUI
  SOURCES editor/editing_window_test.cpp editor/exif_info_window_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture Qt6::Test)
# The same window on an X server with a window manager (Xvfb and openbox).
vantelo_test(editing_desktop_tests DESKTOP
  SOURCES editor/editing_desktop_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture Qt6::Test)
# Photos as the main window loads them: the date shown, damaged and CMYK
# photos, orientation and rotation, and stepping through the list.
vantelo_test(photo_loading_tests GUI
  SOURCES editor/photo_loading_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture)
# Photos stripped by another program, as the main window meets them.
vantelo_test(exif_repair_window_tests GUI
  SOURCES editor/exif_repair_window_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture Qt6::Test)
# Copy, move and trash of the list, the external editor, the rights notice.
vantelo_test(file_commands_window_tests GUI
  SOURCES editor/file_commands_window_test.cpp
  LIBS vantelo_ui Qt6::Test)
# The main window's menu, keys and tool tips.
vantelo_test(main_window_keys_tests GUI
  SOURCES editor/main_window_keys_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture Qt6::Test)
