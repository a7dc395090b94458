#pragma once
// What must hold of the two folders of a copy or a move cut short or failed:
// each photo whole, its bytes as they were, in its old folder or its new one
// (a copy leaves the original where it was; a move within one file system
// leaves the photo in exactly one of the two, a move across may leave it in
// both), and in the new one with the original's mode and modification time;
// the photo it replaces there as it was until then; each folder's backup file
// and journal whole; and nothing left that the program takes for a photo or
// a backup file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>

#include "backup/backup_store.h"
#include "tests/safety/safety_checks.h"
#include "tests/safety/transfer_operations.h"
#include "tests/support/temp_dir.h"

namespace safety {

// The folder the operation runs on, and the one it may use elsewhere, both
// removed at the end.
class TransferPlace {
public:
    explicit TransferPlace(Operation operation) : m_operation(operation) {}
    ~TransferPlace() { CleanUpTransfer(m_operation, m_dir.Path()); }
    TransferPlace(const TransferPlace&) = delete;
    TransferPlace& operator=(const TransferPlace&) = delete;
    const std::string& Path() const { return m_dir.Path(); }

private:
    Operation m_operation;
    testing_support::TempDir m_dir;
};

struct TransferVersions {
    std::string from, to;
    FolderState fromBefore, toBefore;                 // as prepared
    std::map<std::string, struct stat> statusBefore;  // of the photos to transfer
};

inline TransferVersions PreparedTransfer(Operation operation, const std::string& folder) {
    Prepare(operation, folder);
    TransferVersions versions{SourceFolder(operation, folder), DestinationFolder(folder), {}, {}, {}};
    versions.fromBefore = ReadFolder(versions.from);
    versions.toBefore = ReadFolder(versions.to);
    versions.statusBefore = PhotoStatus(versions.from);
    return versions;
}

// Returns how many photos are whole in the new folder, or -1 after a failed expectation.
inline int ExpectEachPhotoWholeInItsOldOrNewFolder(Operation operation, const TransferVersions& versions,
                                                   const FolderState& fromNow, const FolderState& toNow,
                                                   EmptyJournal empty) {
    int arrived = 0;
    bool failed = false;
    auto expect = [&](bool holds, const std::string& what) {
        if (holds) return;
        ADD_FAILURE() << what;
        failed = true;
    };
    for (const std::string& name : TransferredPhotos()) {
        const std::string& photo = versions.fromBefore.at(name);
        auto left = fromNow.find(name), there = toNow.find(name);
        bool inFrom = left != fromNow.end(), inTo = there != toNow.end() && there->second == photo;
        expect(!inFrom || left->second == photo, name + " changed in its old folder");
        auto replaced = versions.toBefore.find(name);
        if (replaced != versions.toBefore.end())
            expect(inTo || (there != toNow.end() && there->second == replaced->second),
                   "the photo " + name + " replaces is neither there as it was nor replaced by it");
        else
            expect(inTo || there == toNow.end(), name + " is in the new folder, but not whole");
        if (operation == Operation::Copy)
            expect(inFrom, "the copy took " + name + " from its old folder");
        else if (operation == Operation::Move)
            expect(inFrom + inTo == 1, name + " must be in exactly one of the two folders");
        else
            expect(inFrom || inTo, name + " is lost");
        if (!inTo) continue;
        ++arrived;
        struct stat st{};
        if (stat((versions.to + name).c_str(), &st) != 0) continue;
        const struct stat& before = versions.statusBefore.at(name);
        EXPECT_EQ(st.st_mode & 07777, before.st_mode & 07777) << name << " arrived with another mode";
        EXPECT_TRUE(st.st_mtim.tv_sec == before.st_mtim.tv_sec && st.st_mtim.tv_nsec == before.st_mtim.tv_nsec)
            << name << " arrived with another modification time";
    }
    const std::vector<std::string> names = TransferredPhotos();
    const std::set<std::string> photos(names.begin(), names.end());
    for (const auto* place : {&versions.from, &versions.to}) {
        const std::string& folder = *place;
        const FolderState& now = place == &versions.from ? fromNow : toNow;
        auto backupNow = now.find(backup::BackupFileName(folder));
        expect(backupNow != now.end(), "the backup file of " + folder + " is gone");
        if (backupNow != now.end())
            expect(IsWholeBackupText(backupNow->second), "the backup file of " + folder + " is cut short");
        ExpectJournalWhole(folder, now, empty);
        ExpectNoStrayFiles(folder, now, photos);
    }
    return failed ? -1 : arrived;
}

// The undisturbed operation: each photo's record in its new folder, with the
// fields the photo holds or, stripped, held; a move takes it from the old one.
inline void ExpectRecordsFollowed(Operation operation, const TransferVersions& versions) {
    backup::BackupStore backups;
    for (const std::string& name : TransferredPhotos()) {
        metadata::ExifData exif;
        EXPECT_TRUE(backups.GetExif(versions.to + name, exif)) << name << " has no record in its new folder";
        EXPECT_EQ(Describe(FieldsOf(exif)), Describe(TransferredFields(name))) << name << "'s record in its new folder";
        bool stayed = backups.GetExif(versions.from + name, exif);
        EXPECT_EQ(stayed, operation == Operation::Copy) << name << "'s record in its old folder";
    }
}

// The next start in either folder.
inline void ExpectNextStartsShowWhatThePhotosHold(Operation operation, const TransferVersions& versions) {
    for (const std::string& folder : {versions.from, versions.to}) {
        SCOPED_TRACE(folder);
        ExpectNextStartShowsWhatThePhotosHold(operation, folder);
    }
}

}  // namespace safety
