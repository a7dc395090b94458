#include "tests/safety/safety_operations.h"

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

#include "backup/backup_store.h"
#include "backup/photo_repair.h"
#include "editor/photo_save.h"
#include "metadata/jpeg_file.h"
#include "tests/support/temp_dir.h"

namespace safety {

namespace {

using namespace std::string_literals;

// An old time with nanoseconds, so that a time not put back shows.
constexpr timespec kPhotoTime{1433160000, 123456789};
// The save is asked for another time (the window's, from when it loaded the
// photo), so that taking the old file's time instead of the wanted one shows.
constexpr timespec kSaveTime{1433163600, 0};
constexpr mode_t kPhotoMode = 0640;

void PutPhoto(const std::string& path, const std::string& bytes) {
    testing_support::WriteFile(path, bytes);
    timespec times[2] = {kPhotoTime, kPhotoTime};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    chmod(path.c_str(), kPhotoMode);
}

// The file without its EXIF segment, as a program that strips blocks leaves it.
std::string WithoutExif(const std::string& jpeg) {
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == '\xFF') {
        std::size_t length = (std::size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8) |
                             static_cast<unsigned char>(jpeg[at + 3]);
        if (jpeg[at + 1] == '\xE1' && jpeg.compare(at + 4, 6, "Exif\0\0"s) == 0)
            return jpeg.substr(0, at) + jpeg.substr(at + 2 + length);
        at += 2 + length;
    }
    return jpeg;
}

std::string Sample() { return testing_support::ReadFile(testing_support::TestDataPath("cameras/Canon_40D.jpg")); }

// A photo saved before: its block holds its first name, so a turn alone writes no block.
std::string SavedBefore(const std::string& path) {
    testing_support::WriteFile(path, Sample());
    metadata::ExifData exif;
    metadata::ReadPhotoExif(path, exif);
    exif.SetOriginalFileName("IMG_0001.JPG");
    metadata::WritePhotoExif(path, exif);
    return testing_support::ReadFile(path);
}

// The folder's backup file, holding the photo's block as its first scan took it.
void BackUp(const std::string& path, const std::string& cameraPhoto) {
    std::string scratch = path + ".scan";
    testing_support::WriteFile(scratch, cameraPhoto);
    metadata::ExifData exif;
    metadata::ReadPhotoExif(scratch, exif);
    std::filesystem::remove(scratch);
    backup::BackupStore store;
    store.SetExif(path, exif);
    store.SetModTime(path, kPhotoTime.tv_sec);
    store.Save();
}

}  // namespace

std::string_view OperationName(Operation operation) {
    switch (operation) {
        case Operation::Save: return "save";
        case Operation::Turn: return "turn";
        case Operation::Repair: return "repair";
        case Operation::BackupSave: return "backup";
    }
    return {};
}

bool OperationByName(std::string_view name, Operation& out) {
    for (Operation operation : kOperations)
        if (OperationName(operation) == name) {
            out = operation;
            return true;
        }
    return false;
}

std::string OldName(Operation operation) { return operation == Operation::Repair ? "IMG_0002.JPG" : "IMG_0001.JPG"; }

std::string NewName(Operation operation) { return operation == Operation::Save ? "Harbour at dusk.jpg" : OldName(operation); }

timespec WantedTime(Operation operation) { return operation == Operation::Save ? kSaveTime : kPhotoTime; }

void Prepare(Operation operation, const std::string& folder) {
    std::string path = folder + OldName(operation);
    std::string photo = operation == Operation::Turn ? SavedBefore(path) : Sample();
    PutPhoto(path, operation == Operation::Repair ? WithoutExif(photo) : photo);
    BackUp(path, photo);
}

bool Run(Operation operation, const std::string& folder, std::string& report) {
    backup::BackupStore backups;
    std::string path = folder + OldName(operation);
    bool ok = false;
    switch (operation) {
        case Operation::Save: {
            editor::SaveRequest request;
            request.folder = folder;
            request.loadedName = OldName(operation);
            request.renameEnabled = true;
            request.typedName = NewName(operation);
            request.rotateBy = 90;
            request.fieldsChanged = true;
            request.keywords = "Harbour;Boats";
            request.caption = "Evening tide";
            request.grade = "3";
            request.modified = kSaveTime.tv_sec;
            editor::SaveResult result = editor::SavePhoto(request, backups, [] { return true; });
            ok = result.Ok();
            if (!ok) report = "save failed at step " + std::to_string(static_cast<int>(result.failure));
            break;
        }
        case Operation::Turn: {
            editor::SaveRequest request;
            request.folder = folder;
            request.loadedName = OldName(operation);
            request.rotateBy = 90;
            request.modified = kPhotoTime.tv_sec;
            editor::SaveResult result = editor::SavePhoto(request, backups, [] { return true; });
            ok = result.Ok() && result.rotated && !result.fieldsWritten;
            if (!ok) report = "turn failed at step " + std::to_string(static_cast<int>(result.failure));
            break;
        }
        case Operation::Repair: {
            metadata::ExifData block;
            backups.GetExif(path, block);
            ok = backup::RepairPhoto(path, block, backups) == backup::RepairOutcome::Repaired;
            if (!ok) report = "repair failed";
            backups.SaveIfDirty();
            break;
        }
        case Operation::BackupSave: {
            metadata::ExifData block;
            backups.GetExif(path, block);
            block.SetCaption("Backed up again");
            backups.SetExif(path, block);
            ok = backups.Save();
            break;
        }
    }
    for (const auto& failure : backups.TakeWriteFailures()) report += "backup not written: " + failure.reason + "\n";
    return ok;
}

FolderState ReadFolder(const std::string& folder) {
    FolderState state;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        state[entry.path().filename()] = testing_support::ReadFile(entry.path());
    return state;
}

}  // namespace safety
