# Decoding photos for display and the facts told about them.
vantelo_test(imaging_tests
  SOURCES imaging/jpeg_decoder_test.cpp imaging/photo_info_test.cpp
  LIBS vantelo_imaging vantelo_jpeg_fixture)
# Lossless rotation, with jpegtran as the outside reference.
vantelo_test(rotation_tests
  SOURCES imaging/lossless_rotation_test.cpp
  LIBS vantelo_imaging vantelo_jpeg_fixture)
