# Crash and fault safety of the program's writes: killed after every system
# call they make, and each of those calls failing in turn. Label: safety.
add_library(vantelo_safety_operations STATIC
  safety/safety_operations.cpp safety/safety_photos.cpp safety/transfer_operations.cpp)
target_link_libraries(vantelo_safety_operations PUBLIC vantelo_editor_core vantelo_folder vantelo_backup vantelo_test_support)
add_executable(crash_driver safety/crash_driver.cpp)
target_link_libraries(crash_driver PRIVATE vantelo_safety_operations)

vantelo_test(crash_safety_tests
  SOURCES safety/crash_safety_test.cpp
  LIBS vantelo_safety_operations vantelo_folder)
target_compile_definitions(crash_safety_tests PRIVATE VANTELO_CRASH_DRIVER="$<TARGET_FILE:crash_driver>")
add_dependencies(crash_safety_tests crash_driver)
vantelo_test(fault_safety_tests
  SOURCES safety/fault_safety_test.cpp
  LIBS vantelo_safety_operations vantelo_folder)
set_tests_properties(crash_safety_tests fault_safety_tests PROPERTIES LABELS safety)

# Hostile file names through the scan, the search, the save and the editor start.
vantelo_test(hostile_names_tests
  SOURCES safety/hostile_names_test.cpp
  LIBS vantelo_editor_core vantelo_folder vantelo_platform_qt)
