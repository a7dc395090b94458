/*
 * Sets up and runs the copy and move of three photos between two folders. PrepareTransfer fills
 * both folders, backs them up and strips one photo afterwards, and RunTransfer hands the source
 * paths to the transfer with every replacement agreed to. The move across takes its source from a
 * folder under /dev/shm, which only CleanUpTransfer removes; HasOtherFileSystem tells whether that
 * folder lies on another device.
 */
#include "tests/safety/transfer_operations.h"

#include <filesystem>
#include <sys/stat.h>

#include "backup/backup_store.h"
#include "folder/photo_transfer.h"
#include "tests/safety/safety_photos.h"

namespace safety {

namespace {

const std::string kKept = "DSC_0001.JPG", kReplacing = "DSC_0002.JPG", kStripped = "DSC_0003.JPG";
const PhotoFields kKeptFields{"Orchard", "Blossom in May", "2"};
const PhotoFields kReplacingFields{"Quay;Nets", "Nets drying", "4"};
const PhotoFields kReplacedFields{"Ferry", "Last crossing", "1"};
const PhotoFields kStrippedFields{"Glacier", "Blue ice", "5"};
// The photo replaced has another time and mode than the one replacing it, so
// that a copy taking either from the file it replaces shows.
constexpr mode_t kReplacedMode = 0600;

// Named after the folder itself: "/tmp/a/run/" has the parent path "/tmp/a/run", whose name gives
// "/dev/shm/run-from/".
std::string OtherFileSystemFolder(const std::string& folder) {
    return "/dev/shm/" + std::filesystem::path(folder).parent_path().filename().string() + "-from/";
}

// Clears whatever an earlier run left in the folder.
void MakeEmpty(const std::string& folder) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
}

}  // namespace

bool IsTransfer(Operation operation) {
    for (Operation transfer : kTransferOperations)
        if (operation == transfer) return true;
    return false;
}

std::string SourceFolder(Operation operation, const std::string& folder) {
    return operation == Operation::MoveAcross ? OtherFileSystemFolder(folder) : folder + "From/";
}

std::string DestinationFolder(const std::string& folder) { return folder + "To/"; }

bool HasOtherFileSystem(Operation operation, const std::string& folder) {
    if (operation != Operation::MoveAcross) return true;
    struct stat shm{}, here{};
    // False when either stat fails or both lie on the same device.
    return stat("/dev/shm", &shm) == 0 && stat(folder.c_str(), &here) == 0 && shm.st_dev != here.st_dev;
}

void CleanUpTransfer(Operation operation, const std::string& folder) {
    if (operation == Operation::MoveAcross) std::filesystem::remove_all(OtherFileSystemFolder(folder));
}

std::vector<std::string> TransferredPhotos() { return {kKept, kReplacing, kStripped}; }

PhotoFields TransferredFields(const std::string& name, bool replaced) {
    if (replaced) return kReplacedFields;
    // Any name other than the first two gets the stripped photo's fields.
    return name == kKept ? kKeptFields : name == kReplacing ? kReplacingFields : kStrippedFields;
}

void PrepareTransfer(Operation operation, const std::string& folder) {
    const std::string from = SourceFolder(operation, folder), to = DestinationFolder(folder);
    MakeEmpty(from);
    MakeEmpty(to);
    for (const std::string& name : TransferredPhotos()) PutPhoto(from + name, PhotoWith(TransferredFields(name)));
    PutPhoto(to + kReplacing, PhotoWith(kReplacedFields), kSaveTime, kReplacedMode);
    BackUpPhotos(from, TransferredPhotos());
    BackUpPhotos(to, {kReplacing});
    // Stripped after the backups, so its fields are left in its folder's backup alone; its time
    // goes back to kPhotoTime.
    StripPhoto(from + kStripped);
}

bool RunTransfer(Operation operation, const std::string& folder, backup::BackupStore& backups, std::string& report) {
    std::vector<std::string> sources;
    for (const std::string& name : TransferredPhotos()) sources.push_back(SourceFolder(operation, folder) + name);
    folder::TransferCallbacks callbacks;
    callbacks.askReplace = [](const std::string&) { return folder::ReplaceAnswer::Yes; };
    // Move and MoveAcross both run as a move; only their source folders differ.
    auto kind = operation == Operation::Copy ? folder::TransferKind::Copy : folder::TransferKind::Move;
    folder::TransferResult result = folder::TransferPhotos(kind, sources, DestinationFolder(folder), backups, callbacks);
    if (!result.failedPath.empty()) report = "could not transfer " + result.failedPath + ": " + result.reason + "\n";
    // A complete result is not enough: all three photos must be counted as transferred.
    return result.Complete() && result.transferred == static_cast<int>(sources.size());
}

}  // namespace safety
