#pragma once
// Small blocks and file helpers shared by the backup and folder tests.
#include <ctime>
#include <string>

#include "backup/backup_file_name.h"
#include "tests/support/local_time.h"
#include "metadata/exif_data.h"
#include "platform/file_status.h"

namespace backup_fixtures {

// The backup file of the folder `dir` (a TempDir, or anything with Path()).
template <typename Dir>
std::string BackupPathOf(const Dir& dir) {
    return dir.Path() + backup::BackupFileName(dir.Path());
}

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

// The maker in a built block, as a backup record holds it.
inline std::string MakeOf(std::string_view block) {
    metadata::ExifData exif;
    exif.Parse(block);
    return MakeOf(exif);
}

using testing_support::LocalTime;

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
