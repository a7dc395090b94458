# Files, directories, paths and text encodings; one running copy per user and the
# desktop's services.
vantelo_test(platform_tests
  SOURCES platform/file_ops_test.cpp platform/path_parts_test.cpp platform/text_encoding_test.cpp
  LIBS vantelo_platform)
vantelo_test(platform_qt_tests GUI
  SOURCES platform/single_instance_test.cpp platform/desktop_test.cpp
  LIBS vantelo_platform_qt)
