#pragma once
// What must hold of a folder after one of its writes was cut short or failed:
// the photo under its old or its new name exactly once, holding its old or
// its new content whole; the backup file old or new; the backup's journal,
// if any, whole; and nothing left that the program could take for a photo or
// a backup file. And what the user meets at the next start: every photo
// listed and found by a search with the fields it holds, and a later save
// that keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>

#include "backup/backup_file_name.h"
#include "backup/backup_journal.h"
#include "backup/backup_store.h"
#include "backup/backup_text.h"
#include "backup/repair_queue.h"
#include "editor/photo_save.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "folder/photo_search.h"
#include "metadata/jpeg_file.h"
#include "platform/text_encoding.h"
#include "tests/folder/scan_fixtures.h"
#include "tests/safety/safety_operations.h"

namespace safety {

inline bool IsWriterTemporary(const std::string& name) {
    std::size_t at = name.rfind(".tmp");
    return at != std::string::npos && name.find_first_not_of("0123456789", at + 4) == std::string::npos;
}

inline std::string JournalName(const std::string& folder) {
    return backup::JournalPathOf(folder + backup::BackupFileName(folder)).substr(folder.size());
}

// The header and whole entries: what a write of a backup file or an append to
// a journal leaves, and never a part of either.
inline bool IsWholeBackupText(const std::string& text) {
    return text.starts_with(backup::kBackupHeader) &&
           (text.size() == backup::kBackupHeader.size() || text.ends_with("</entry>\n\n\n"));
}

// A journal left in the folder holds whole entries. Empty, it is a file left
// behind, which no start removes: a failed append must leave none. A kill
// between its creation and its first write may (the next start passes over it).
enum class EmptyJournal { Refused, Allowed };
inline void ExpectJournalWhole(const std::string& folder, const FolderState& now, EmptyJournal empty) {
    auto journal = now.find(JournalName(folder));
    if (journal == now.end()) return;
    if (empty == EmptyJournal::Refused) {
        EXPECT_FALSE(journal->second.empty()) << "an empty journal was left behind";
    }
    if (!journal->second.empty()) {
        EXPECT_TRUE(IsWholeBackupText(journal->second)) << "the journal is cut short";
    }
}

// Which files a write may leave beside the photos: the backup file, its
// journal, and temporary files the program never takes for anything.
inline void ExpectNoStrayFiles(const std::string& folder, const FolderState& now,
                               const std::set<std::string>& photos) {
    const std::string backupName = backup::BackupFileName(folder), journalName = JournalName(folder);
    for (const auto& [name, bytes] : now) {
        if (photos.count(name) || name == backupName || name == journalName) continue;
        EXPECT_TRUE(IsWriterTemporary(name)) << "stray file " << name;
        EXPECT_FALSE(folder::IsPhotoFileName(name)) << name << " would be listed as a photo";
        EXPECT_FALSE(name.starts_with("Captions")) << name << " would be merged as a backup file";
    }
}

struct FolderVersions {
    std::string folder;
    FolderState before;  // as prepared
    FolderState after;   // after the operation ran undisturbed
};

// The folder prepared for the operation, and what it holds then.
inline FolderVersions PreparedVersions(Operation operation, const std::string& folder) {
    Prepare(operation, folder);
    return {folder, ReadFolder(folder), {}};
}

// The folder emptied and prepared again, for the next disturbed run.
inline void Refill(Operation operation, const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    Prepare(operation, folder);
}

// Which photo version (0 old, 1 new) the folder holds now; -1 after a failed expectation.
// `anyWholeBackup`: the store may have merged its journal into a backup file
// that is neither (a save that failed half way leaves a photo renamed but
// unchanged, which the backup then says): it must only be whole.
inline int ExpectOldOrNew(Operation operation, const FolderVersions& versions, const FolderState& now,
                          bool anyWholeBackup, EmptyJournal empty) {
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
        bool oldOrNew = backupNow->second == versions.before.at(backupName) ||
                        backupNow->second == versions.after.at(backupName);
        if (anyWholeBackup) {
            EXPECT_TRUE(oldOrNew || IsWholeBackupText(backupNow->second)) << "the backup file is cut short";
        } else {
            EXPECT_TRUE(oldOrNew) << "the backup file is neither the old nor the new one";
        }
    }
    ExpectJournalWhole(versions.folder, now, empty);
    ExpectNoStrayFiles(versions.folder, now, {oldName, newName});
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
    // The journal is there to be taken into the backup file and dropped.
    const std::string backupName = backup::BackupFileName(folder), journalName = JournalName(folder);
    FolderState later = ReadFolder(folder);
    for (const auto& [name, bytes] : now) {
        if (name == list.GetName(0) || name == backupName || name == journalName) continue;
        EXPECT_TRUE(later.count(name) && later.at(name) == bytes) << name << " was taken for a backup file";
    }
}

// The mode and modification time of every photo of a folder, by name.
inline std::map<std::string, struct stat> PhotoStatus(const std::string& folder) {
    std::map<std::string, struct stat> status;
    for (const auto& [name, bytes] : ReadFolder(folder)) {
        if (!folder::IsPhotoFileName(name)) continue;
        EXPECT_EQ(stat((folder + name).c_str(), &status[name]), 0) << name;
    }
    return status;
}

// For the operations of several photos: each photo there, whole, its old or
// its new content, with its mode and modification time kept; the backup file
// whole (a batch may merge part way); nothing else. Returns how many photos
// hold their new content, or -1 after a failed expectation.
inline int ExpectEachPhotoOldOrNew(const FolderVersions& versions, const FolderState& now,
                                   const std::map<std::string, struct stat>& statusBefore, EmptyJournal empty) {
    const std::string backupName = backup::BackupFileName(versions.folder);
    std::set<std::string> photos;
    int changed = 0;
    bool failed = false;
    for (const auto& [name, before] : statusBefore) {
        photos.insert(name);
        auto found = now.find(name);
        if (found == now.end()) {
            ADD_FAILURE() << name << " is gone";
            failed = true;
            continue;
        }
        const std::string &old = versions.before.at(name), &wanted = versions.after.at(name);
        if (found->second != old && found->second != wanted) {
            ADD_FAILURE() << name << " is neither its old nor its new version";
            failed = true;
        }
        changed += found->second != old && found->second == wanted;
        struct stat st{};
        if (stat((versions.folder + name).c_str(), &st) != 0) {
            ADD_FAILURE() << name << " has no status";
            continue;
        }
        EXPECT_EQ(st.st_mode & 07777, before.st_mode & 07777) << name << "'s mode changed";
        EXPECT_TRUE(st.st_mtim.tv_sec == before.st_mtim.tv_sec && st.st_mtim.tv_nsec == before.st_mtim.tv_nsec)
            << name << "'s modification time changed";
    }
    for (const auto& [name, bytes] : now)
        if (folder::IsPhotoFileName(name) && !photos.count(name)) ADD_FAILURE() << "a new photo " << name;
    auto backupNow = now.find(backupName);
    if (backupNow == now.end())
        ADD_FAILURE() << "the backup file is gone";
    else
        EXPECT_TRUE(IsWholeBackupText(backupNow->second)) << "the backup file is cut short";
    ExpectJournalWhole(versions.folder, now, empty);
    ExpectNoStrayFiles(versions.folder, now, photos);
    return failed ? -1 : changed;
}

// Everything the window shows of a photo's own fields, and sorts it by.
inline std::string ShownFields(const metadata::ExifData& exif) {
    auto needsWork = exif.GetNeedsWork();
    auto date = exif.GetDateTaken();
    return Describe(FieldsOf(exif)) + ", needs work " + (needsWork ? (*needsWork ? "yes" : "no") : "none") +
           ", first name " + exif.GetOriginalFileName().value_or("none") + ", taken " +
           (date ? std::to_string(*date) : "none");
}

inline bool HoldsKeyword(const std::optional<std::string>& keywords, const std::string& keyword) {
    return keywords && folder::ContainsLowered(platform::LowerCase(*keywords), platform::LowerCase(keyword));
}

// The names a search of the folder for photos with `keyword` keeps, as
// `vantelo-cli search` runs it: the walk asked to restore, into a queue that
// takes nothing.
inline std::set<std::string> Searched(const std::string& folder, const std::string& keyword) {
    struct Search : folder::ScanObserver {
        folder::PhotoMatcher matcher;
        explicit Search(const folder::SearchCriteria& criteria) : matcher(criteria) {}
        bool AcceptPhoto(const folder::FoundFile& found, const metadata::ExifData& exif) override {
            return matcher.MatchesPhoto(found.path, found.name, exif);
        }
    };
    folder::SearchCriteria criteria;
    criteria.keywords = keyword;
    Search search(criteria);
    folder::PhotoList list;
    std::string never = "Never";
    backup::RepairQueue queue(never);
    {
        backup::BackupStore backups;
        folder::ScanTarget target{list, backups, queue, 0};
        folder::ScanFolder(target, folder, false, true, search);
    }
    std::set<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.insert(list.GetName(i));
    return names;
}

// A scan as the window's, each in a fresh store as the next start would read
// it: every photo of the folder listed once, a photo with a block of its own
// with exactly the fields that block holds, a stripped photo with the fields
// its backup rightly gives it back, queued for repair with them. Returns the
// listed blocks by name.
inline std::map<std::string, metadata::ExifData> ExpectListedAsThePhotosHold(Operation operation,
                                                                          const std::string& folder) {
    scan_fixtures::Scanner scanner;
    scan_fixtures::Recorder recorder;
    scanner.Scan(folder, recorder);
    std::set<std::string> photos, listed;
    for (const auto& [name, bytes] : ReadFolder(folder))
        if (folder::IsPhotoFileName(name)) photos.insert(name);
    for (const std::string& name : scanner.Names()) EXPECT_TRUE(listed.insert(name).second) << name << " listed twice";
    EXPECT_EQ(listed, photos) << "the scan lists every photo, and only photos";

    const auto stripped = StrippedPhotos(operation);
    std::map<std::string, metadata::ExifData> shown;
    for (const std::string& name : listed) {
        const metadata::ExifData& exif = shown[name] = std::move(recorder.accepted[name]);
        metadata::ExifData own;
        EXPECT_TRUE(metadata::ReadPhotoExif(folder + name, own, nullptr, false)) << name;
        if (!backup::HoldsNoExifBlock(own)) {
            EXPECT_EQ(ShownFields(exif), ShownFields(own)) << name << " is listed with fields it does not hold";
            continue;
        }
        auto allowed = stripped.find(name);
        if (allowed == stripped.end()) {
            ADD_FAILURE() << name << " lost its block";
            continue;
        }
        bool rightful = std::count(allowed->second.begin(), allowed->second.end(), FieldsOf(exif)) > 0;
        EXPECT_TRUE(rightful) << name << " lost its block and is listed with " << Describe(FieldsOf(exif));
        const auto& queued = scanner.repairQueue.Photos();
        auto repair = std::find_if(queued.begin(), queued.end(), [&](const auto& photo) { return photo.name == name; });
        if (repair == queued.end())
            ADD_FAILURE() << name << " lost its block and is not offered for repair";
        else
            EXPECT_EQ(ShownFields(repair->exif), ShownFields(exif)) << name << " would be repaired with other fields";
    }
    return shown;
}

// The next start on the folder as the write left it: a search for each
// keyword first (its store is the first to read the journal), then the
// window's listing, then a later save of the grade alone, made as
// `vantelo-cli set --grade` makes it, from the photo's block or, for a
// stripped photo, from its backup: the keywords and caption it keeps are the
// ones the user saw, never older ones. The folder changes; it is prepared
// afresh for the next run.
inline void ExpectNextStartShowsWhatThePhotosHold(Operation operation, const std::string& folder) {
    std::map<std::string, std::set<std::string>> searched;
    for (const std::string& keyword : Keywords(operation)) searched[keyword] = Searched(folder, keyword);
    std::map<std::string, metadata::ExifData> shown = ExpectListedAsThePhotosHold(operation, folder);
    for (const auto& [keyword, found] : searched) {
        std::set<std::string> holding;
        for (const auto& [name, exif] : shown) {
            metadata::ExifData own;  // with the XMP and IPTC copies a search also looks in
            metadata::ReadPhotoExif(folder + name, own);
            if (HoldsKeyword(backup::HoldsNoExifBlock(own) ? exif.GetKeywords() : own.GetKeywords(), keyword))
                holding.insert(name);
        }
        EXPECT_EQ(found, holding) << "a search for " << keyword;
    }

    const std::string kLaterGrade = "9";
    {
        backup::BackupStore backups;
        for (const std::string& name : TouchedPhotos(operation)) {
            if (!shown.count(name)) continue;
            std::string path = folder + name;
            metadata::ExifData read;
            ASSERT_TRUE(metadata::ReadPhotoExif(path, read)) << name;
            metadata::ExifData start = editor::StartingBlock(backups, path, std::move(read));
            editor::SaveRequest request;
            request.folder = folder;
            request.loadedName = name;
            request.fieldsChanged = true;
            request.keywords = start.GetKeywords().value_or("");
            request.caption = start.GetCaption().value_or("");
            request.needsWork = start.GetNeedsWork().value_or(false);
            request.grade = kLaterGrade;
            EXPECT_TRUE(editor::SavePhoto(request, backups, [] { return true; }).Ok()) << name;
            metadata::ExifData saved;
            EXPECT_TRUE(metadata::ReadPhotoExif(path, saved)) << name;
            PhotoFields expected = FieldsOf(shown[name]);
            expected.grade = kLaterGrade;
            EXPECT_EQ(Describe(FieldsOf(saved)), Describe(expected))
                << "a later save of the grade changed other fields of " << name;
        }
    }
    // And the backup follows that save too.
    ExpectListedAsThePhotosHold(operation, folder);
}

}  // namespace safety
