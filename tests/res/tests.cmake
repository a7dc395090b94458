# The user's guide as shipped: its pages, links and pictures, and the topics
# the program opens there.
vantelo_test(help_pages_tests
  SOURCES res/help_pages_test.cpp)
