# The EXIF subsystem: the block model, parser and writer, text and photo
# fields; photo files read and rewritten; exiftool as an outside reader.
vantelo_test(metadata_tests
  SOURCES metadata/exif_parser_test.cpp metadata/exif_writer_test.cpp metadata/exif_text_test.cpp
    metadata/photo_metadata_test.cpp metadata/local_time_test.cpp metadata/exif_describe_test.cpp
    metadata/byte_order_test.cpp
  LIBS vantelo_metadata)
vantelo_test(jpeg_file_tests
  SOURCES metadata/jpeg_read_test.cpp metadata/jpeg_write_test.cpp
  LIBS vantelo_metadata)
vantelo_test(exiftool_oracle_tests
  SOURCES metadata/exiftool_oracle_test.cpp
  LIBS vantelo_metadata)
vantelo_test(shared_fields_tests
  SOURCES metadata/shared_fields_test.cpp
  LIBS vantelo_metadata vantelo_folder vantelo_jpeg_fixture)
