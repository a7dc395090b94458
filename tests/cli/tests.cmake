# vantelo-cli run as scripts run it, on copies of the camera samples, with
# exiftool, jpegtran and perl's JSON reader as outside witnesses.
vantelo_test(cli_tests
  SOURCES cli/cli_test.cpp
  LIBS vantelo_app_core vantelo_backup)
target_compile_definitions(cli_tests PRIVATE VANTELO_CLI="$<TARGET_FILE:vantelo-cli>")
add_dependencies(cli_tests vantelo-cli)
