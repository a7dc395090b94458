/*
 * Builds the photos the safety operations start from: the sample given fields once and cached, put
 * in place with a fixed time and mode, stripped of its APP1 and APP13 segments, and backed up.
 * BackUpPhotos waits out each photo's last change before opening the store, so its records
 * postdate the photos.
 */
#include "tests/safety/safety_photos.h"

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <thread>

#include "backup/backup_store.h"
#include "metadata/jpeg_file.h"
#include "platform/clock.h"
#include "platform/file_status.h"
#include "tests/support/temp_dir.h"

namespace safety {

namespace {

// Walks the segments after the start marker up to the start of scan, keeping all but APP1 and
// APP13; the length counts its own two bytes, so FF E1 00 10 skips 18 bytes, and the scan data is
// copied unchanged.
std::string WithoutMetadata(const std::string& jpeg) {
    std::string out = jpeg.substr(0, 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == '\xFF' && jpeg[at + 1] != '\xDA') {
        std::size_t length = (std::size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8) |
                             static_cast<unsigned char>(jpeg[at + 3]);
        if (jpeg[at + 1] != '\xE1' && jpeg[at + 1] != '\xED') out += jpeg.substr(at, 2 + length);
        at += 2 + length;
    }
    return out + jpeg.substr(at);
}

}  // namespace

std::string Sample() { return testing_support::ReadFile(testing_support::TestDataPath("cameras/Canon_40D.jpg")); }

void PutPhoto(const std::string& path, const std::string& bytes, timespec time, mode_t mode) {
    testing_support::WriteFile(path, bytes);
    // The times are set after the write, which would otherwise leave the current time on the file.
    timespec times[2] = {time, time};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    chmod(path.c_str(), mode);
}

void SetFields(metadata::ExifData& exif, const PhotoFields& fields) {
    exif.SetKeywords(fields.keywords);
    exif.SetCaption(fields.caption);
    exif.SetGrade(fields.grade);
}

const std::string& PhotoWith(const PhotoFields& fields) {
    static std::map<std::string, std::string> made;
    // Cached by description, so each set of fields is written once; an empty entry means not made
    // yet, and the reference stays valid as the map grows.
    std::string& bytes = made[Describe(fields)];
    if (!bytes.empty()) return bytes;
    testing_support::TempDir scratch;
    std::string path = scratch.File("prepared.jpg");
    testing_support::WriteFile(path, Sample());
    metadata::ExifData exif;
    metadata::ReadPhotoExif(path, exif);
    SetFields(exif, fields);
    metadata::WritePhotoExif(path, exif);
    return bytes = testing_support::ReadFile(path);
}

// Puts back kPhotoTime and kPhotoMode, so only the change time shows the strip.
void StripPhoto(const std::string& path) { PutPhoto(path, WithoutMetadata(testing_support::ReadFile(path))); }

void AfterLastChangeOf(const std::string& path) {
    platform::FileStatus status;
    if (!platform::GetFileStatus(path, status)) return;
    while (platform::FileClockNowNs() <= status.changedNs) std::this_thread::yield();
}

void BackUpPhotos(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) AfterLastChangeOf(folder + name);
    backup::BackupStore store;
    for (const std::string& name : names) {
        std::string path = folder + name;
        metadata::ExifData exif;
        platform::FileStatus status;
        metadata::ReadPhotoExif(path, exif, &status);
        store.SetExif(path, exif);
        store.SetModTime(path, status.modified);
    }
    store.Save();
}

}  // namespace safety
