# The per-folder backup: its file name, its text, and the store on real files.
vantelo_test(backup_tests
  SOURCES backup/backup_text_test.cpp backup/backup_store_test.cpp backup/backup_file_read_test.cpp
  LIBS vantelo_backup)
# The backup's journal, and what loading a folder believes of it, asked of real photos and scans.
vantelo_test(backup_journal_tests
  SOURCES backup/backup_journal_test.cpp
  LIBS vantelo_backup vantelo_folder)
# Photos stripped by another program, on real files: the repair from the
# backup, its report and its queue, and what a folder's scan finds of them.
vantelo_test(exif_repair_tests
  SOURCES backup/exif_repair_test.cpp
  LIBS vantelo_backup vantelo_folder)
