#pragma once
// The changes to a folder's backup since its file was last written whole. A
// save appends its photo's record here, synced before the photo is replaced,
// where rewriting the backup file would cost as much as every photo of the
// folder. The entries are the backup file's own, plus removals; a later entry
// of a name stands over an earlier one and over the backup file's record.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_record.h"

namespace platform {
class FolderSyncBatch;
}

namespace backup {

// The journal beside the backup file at `backupPath`: hidden as that one is,
// and never taken for another copy's backup file.
std::string JournalPathOf(const std::string& backupPath);

class BackupJournal {
public:
    // Takes the journal at `path`; nothing is read yet.
    void Bind(std::string path);
    const std::string& Path() const { return m_path; }

    // Appends whole entries and syncs them. False, with the journal as it
    // was, when they could not be put on the disk. `folderSync`, here and
    // below: takes the sync of the folder when the journal is rewritten;
    // null: the folder is synced at once.
    bool Append(std::string_view entries, std::string& error, platform::FolderSyncBatch* folderSync = nullptr);
    // The journal's size when last seen; 0 when there is none.
    std::uint64_t Size();
    // Every entry, removals included, in the order written. False when there
    // is no journal (or nothing of one that can be read).
    bool Read(std::vector<BackupRecord>& out);
    // The backup file now holds what the first `size` bytes of the journal
    // said: they go, and only what was appended since stays.
    bool DropUpTo(std::uint64_t size, std::string& error, platform::FolderSyncBatch* folderSync = nullptr);

private:
    // A record cut short by a crash is cut off before anything follows it,
    // which would otherwise be read as part of it.
    bool MendTail(std::string& error, platform::FolderSyncBatch* folderSync);

    std::string m_path;
    std::uint64_t m_size = 0;
    bool m_sizeKnown = false;
    bool m_tailChecked = false;
};

}  // namespace backup
