vantelo_test(main_window_placement_tests GUI
  SOURCES editor/main_window_placement_test.cpp
  LIBS vantelo_ui)
