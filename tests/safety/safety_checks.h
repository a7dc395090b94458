#pragma once
// What must hold of a folder after one of its writes was cut short or failed:
// the photo under its old or its new name exactly once, holding its old or
// its new content whole; the backup file old or new; and nothing left that
// the program could take for a photo or a backup file.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "backup/backup_file_name.h"
#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "tests/safety/safety_operations.h"

namespace safety {

struct FolderVersions {
    std::string folder;
    FolderState before;  // as prepared
    FolderState after;   // after the operation ran undisturbed
};

inline bool IsWriterTemporary(const std::string& name) {
    std::size_t at = name.rfind(".tmp");
    return at != std::string::npos && name.find_first_not_of("0123456789", at + 4) == std::string::npos;
}

// Which photo version (0 old, 1 new) the folder holds now; -1 after a failed expectation.
inline int ExpectOldOrNew(Operation operation, const FolderVersions& versions, const FolderState& now) {
    const std::string oldName = OldName(operation), newName = NewName(operation);
    const std::string backupName = backup::BackupFileName(versions.folder);
    int found = (now.count(oldName) ? 1 : 0) + (oldName != newName && now.count(newName) ? 1 : 0);
    EXPECT_EQ(found, 1) << "the photo must be there under its old or its new name exactly once";
    if (found != 1) return -1;
    const std::string& photo = now.count(newName) ? now.at(newName) : now.at(oldName);
    int version = photo == versions.before.at(oldName) ? 0 : photo == versions.after.at(newName) ? 1 : -1;
    EXPECT_NE(version, -1) << "the photo is neither its old nor its new version";

    auto backupNow = now.find(backupName);
    EXPECT_TRUE(backupNow != now.end()) << "the backup file is gone";
    if (backupNow != now.end()) {
        EXPECT_TRUE(backupNow->second == versions.before.at(backupName) ||
                    backupNow->second == versions.after.at(backupName))
            << "the backup file is neither the old nor the new one";
    }

    for (const auto& [name, bytes] : now) {
        if (name == oldName || name == newName || name == backupName) continue;
        EXPECT_TRUE(IsWriterTemporary(name)) << "stray file " << name;
        EXPECT_FALSE(folder::IsPhotoFileName(name)) << name << " would be listed as a photo";
        EXPECT_FALSE(name.starts_with("Captions")) << name << " would be merged as a backup file";
    }
    return version;
}

// The photo (under whichever name it has now) keeps its mode. Its new content
// has the wanted modification time, to the nanosecond; its old content the old
// time or the wanted one (a rename before the rewrite puts that back too).
// `version`: 0 old content, 1 new, as ExpectOldOrNew found.
inline void ExpectTimesAndMode(Operation operation, const std::string& folder, const struct stat& before, int version) {
    struct stat st{};
    if (stat((folder + NewName(operation)).c_str(), &st) != 0) {
        ASSERT_EQ(stat((folder + OldName(operation)).c_str(), &st), 0) << "no photo";
    }
    EXPECT_EQ(st.st_mode & 07777, before.st_mode & 07777) << "the photo's mode changed";
    const timespec wanted = WantedTime(operation), now = st.st_mtim, old = before.st_mtim;
    auto same = [](timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    EXPECT_TRUE(same(now, wanted) || (version == 0 && same(now, old)))
        << "the photo's modification time is " << now.tv_sec << "." << now.tv_nsec << ", wanted " << wanted.tv_sec
        << "." << wanted.tv_nsec << (version == 0 ? " or the old one" : "");
}

// What a write left in the folder as the program meets it next: a scan lists
// the one photo and nothing else, and no leftover is merged as a backup file
// (a merged file would be gone afterwards). The scan may rewrite the backup
// file; the folder is prepared afresh for the next run.
inline void ExpectLeftoversIgnored(const std::string& folder, const FolderState& now) {
    folder::PhotoList list;
    std::string restore = "Never";
    backup::RepairQueue queue(restore);
    {
        backup::BackupStore backups;
        folder::ScanTarget target{list, backups, queue, 0};
        folder::ScanObserver observer;
        folder::ScanFolder(target, folder, false, false, observer);
    }
    ASSERT_EQ(list.GetCount(), 1) << "a leftover was listed as a photo";
    EXPECT_TRUE(now.count(list.GetName(0))) << list.GetName(0);
    const std::string backupName = backup::BackupFileName(folder);
    FolderState later = ReadFolder(folder);
    for (const auto& [name, bytes] : now) {
        if (name == list.GetName(0) || name == backupName) continue;
        EXPECT_TRUE(later.count(name) && later.at(name) == bytes) << name << " was taken for a backup file";
    }
}

}  // namespace safety
