vantelo_test(preview_tests
  SOURCES preview/display_image_test.cpp preview/docking_test.cpp preview/jpeg_decoder_test.cpp
          preview/layout_rules_test.cpp preview/photo_info_test.cpp preview/preview_view_test.cpp
          preview/stretch_test.cpp
  LIBS vantelo_preview vantelo_jpeg_fixture)

vantelo_test(preview_window_tests GUI
  SOURCES preview/preview_window_test.cpp preview/photo_loading_test.cpp
  LIBS vantelo_ui vantelo_jpeg_fixture)
# Lossless rotation, with jpegtran as the outside reference.
vantelo_test(rotation_tests
  SOURCES preview/lossless_rotation_test.cpp
  LIBS vantelo_preview vantelo_jpeg_fixture)
