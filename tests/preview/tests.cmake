vantelo_test(preview_tests
  SOURCES preview/display_image_test.cpp preview/docking_test.cpp preview/layout_rules_test.cpp
          preview/preview_view_test.cpp preview/stretch_test.cpp
  LIBS vantelo_preview vantelo_jpeg_fixture)

vantelo_test(preview_window_tests GUI
  SOURCES preview/preview_window_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture)
# The main window and the preview on an X server with a window manager
# (Xvfb and openbox): docking, minimising, stacking, placement by frames.
find_package(Qt6 REQUIRED COMPONENTS Test)
vantelo_test(desktop_docking_tests DESKTOP
  SOURCES preview/desktop_docking_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture Qt6::Test)
# The preview on a screen of two device pixels per pixel.
vantelo_test(preview_hidpi_tests GUI
  SOURCES preview/hidpi_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture)
set_tests_properties(preview_hidpi_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2")
