#pragma once
// Small blocks and file helpers shared by the backup and folder tests.
#include <ctime>
#include <string>

#include "metadata/exif_data.h"
#include "platform/file_status.h"

namespace backup_fixtures {

// A block holding only the camera maker (IFD0 tag 0x010F); built, it makes
// the 56-byte block of the writer's worked example for "Canon".
inline metadata::ExifData MakeBlock(const std::string& make) {
    metadata::ExifData exif;
    exif.Append({metadata::kIfd0, 0x010F, metadata::kAscii, std::uint32_t(make.size() + 1), make + '\0'});
    return exif;
}

inline std::string MakeOf(const metadata::ExifData& exif) {
    auto make = exif.GetAscii(metadata::kIfd0, 0x010F);
    return make ? *make : std::string("<none>");
}

inline std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

inline void SetModified(const std::string& path, std::time_t time) {
    platform::FileStatus status;
    platform::GetFileStatus(path, status);
    status.modified = time;
    status.modifiedNs = 0;
    platform::SetFileTimes(path, status);
}

inline std::time_t Modified(const std::string& path) {
    platform::FileStatus status;
    platform::GetFileStatus(path, status);
    return status.modified;
}

}  // namespace backup_fixtures
