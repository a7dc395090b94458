#pragma once
// The photos the safety operations start from: the sample camera photo with
// fields of its own, put in place with an old time and a narrow mode,
// stripped as other programs strip photos, and backed up as a folder's first
// scan backs it up.
#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

#include "metadata/exif_data.h"
#include "tests/safety/safety_operations.h"

namespace safety {

// An old time with nanoseconds, so that a time not put back shows.
inline constexpr timespec kPhotoTime{1433160000, 123456789};
// The save is asked for another time (the window's, from when it loaded the
// photo), so that taking the old file's time instead of the wanted one shows.
inline constexpr timespec kSaveTime{1433163600, 0};
inline constexpr mode_t kPhotoMode = 0640;

std::string Sample();
void PutPhoto(const std::string& path, const std::string& bytes, timespec time = kPhotoTime, mode_t mode = kPhotoMode);
void SetFields(metadata::ExifData& exif, const PhotoFields& fields);
// The sample captioned long ago with `fields`: the same bytes each time.
const std::string& PhotoWith(const PhotoFields& fields);
// The photo with no metadata at all, as a program that strips everything leaves
// it: no EXIF block, no XMP packet, no IPTC record to find the fields in.
void StripPhoto(const std::string& path);
// A backup written from now on vouches for the photo as it is: it is dated
// after the photo's last change, once the coarse clock that stamps file times
// has moved on.
void AfterLastChangeOf(const std::string& path);
// The folder's backup file as its first scan leaves it, with each photo's
// block and modification time.
void BackUpPhotos(const std::string& folder, const std::vector<std::string>& names);

}  // namespace safety
