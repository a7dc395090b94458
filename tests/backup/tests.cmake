# The per-folder backup: its file name, its text, and the store on real files.
vantelo_test(backup_tests
  SOURCES backup/backup_text_test.cpp backup/backup_store_test.cpp backup/backup_file_read_test.cpp
  LIBS vantelo_backup)
