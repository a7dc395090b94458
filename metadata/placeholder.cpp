// replaced by the EXIF code
