# The folder scan, the photo list and the photo order; the progress window,
# the folder choice and the main window's folder commands.
vantelo_test(folder_tests
  SOURCES folder/folder_scan_test.cpp folder/photo_order_test.cpp folder/photo_search_test.cpp folder/photo_transfer_test.cpp
  LIBS vantelo_folder)
find_package(Qt6 REQUIRED COMPONENTS Test)
vantelo_test(folder_window_tests GUI
  SOURCES folder/folder_window_test.cpp folder/search_window_test.cpp
  LIBS vantelo_ui Qt6::Test)
