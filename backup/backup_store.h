#pragma once
// One folder's backup of its photos' EXIF blocks, and its hidden file. The
// store follows whatever folder the current operation touches: every
// operation given a full path switches to that path's folder first (saving
// the folder it leaves when changed); a bare file name means the current one.
#include <atomic>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "backup/backup_journal.h"
#include "backup/backup_preload.h"
#include "backup/backup_record.h"
#include "platform/directory.h"
#include "platform/file_status.h"
#include "metadata/exif_data.h"

namespace platform {
class FolderSyncBatch;
}

namespace backup {

// Files older than this were written by a version whose blocks cannot be trusted.
std::time_t OldestAcceptedBackupTime();

// Far beyond any real folder: a file this program wrote must always load.
inline constexpr std::uint64_t kMaxBackupFileSize = std::uint64_t(1) << 30;

// A backup file that could not be written: its folder is not protected.
struct BackupWriteFailure {
    std::string folder;
    std::string reason;
};

// Changes reach the disk first as entries of a journal beside the backup
// file (see BackupJournal), each synced; the backup file itself is written
// whole only when the folder is left, when the store goes, on Merge, and when
// the journal outgrows a quarter of it. So a save costs the same in a folder
// of twenty thousand photos as in a folder of one.
class BackupStore {
public:
    BackupStore() = default;
    // A store that saves beside another one on a thread of its own: it puts
    // its records into the journals of the folders it touches as the other
    // does, but leaves merging, and telling of an unreadable file, to the
    // other, which takes what it saw written with TakeWrittenFrom. The other
    // must not have its folder loaded meanwhile: its table would miss these
    // writes.
    struct Beside {};
    explicit BackupStore(Beside) : m_mergeOnLeave(false), m_beside(true) {}
    BackupStore(const BackupStore&) = delete;
    BackupStore& operator=(const BackupStore&) = delete;
    ~BackupStore();  // merges the journal of the folder it is on

    // Switches to the folder, merging the journal of the folder it leaves.
    // The folder's file, its journal and the other backup files found there
    // are read when first needed; nothing happens when the folder is already
    // the current one. `listing`, when given, is the folder's listing as just
    // taken: the folder is then read at once, and the search for other backup
    // files need not list it again.
    void SetFolder(std::string path, const std::vector<platform::DirEntry>* listing = nullptr);
    // Starts reading the folder's file ahead, for a SetFolder to that folder
    // soon after; the store is not otherwise touched.
    void Preload(std::string folder);
    // Starts reading the current folder's file ahead when leaving the folder
    // will merge its journal, so that the merge need not wait for the
    // reading; meanwhile only the journal may change.
    void PreloadForMerge();

    // False (and `out` empty) when the photo has no backed-up block.
    bool GetExif(const std::string& path, metadata::ExifData& out);
    // Only the photo's own fields of the block (see IsPhotoFieldEntry), which
    // is all a scan needs of an unchanged photo; true when it has a block.
    bool GetFields(const std::string& path, metadata::ExifData& out);
    // True when the stored block changed (a block equal to it only marks the record used).
    bool SetExif(const std::string& path, const metadata::ExifData& exif);
    // The same for a block already built (BuildBlock); an empty one removes the block.
    bool SetExifBlock(const std::string& path, std::string block);
    // False (and `out` 0) when no time is stored for the photo.
    bool GetModTime(const std::string& path, std::time_t& out);
    // A scan's visit of a photo whose file has the status `status`: the
    // stored time as GetModTime gives it and, when the record still stands
    // for the file (see IsUnchanged), the photo's fields as GetFields gives
    // them, with one lookup. True when it stands.
    bool GetFieldsIfUnchanged(const std::string& path, const platform::FileStatus& status, std::time_t& stored,
                              metadata::ExifData& out);
    // The stored time as GetModTime gives it; true when the record still
    // stands for the file: the same modification time, and no status change
    // since the backup was last known to be current, or since this run last
    // read the file. Another program may rewrite a photo and keep its time.
    bool IsUnchanged(const std::string& path, const platform::FileStatus& status, std::time_t& stored);
    // `changedNs`: the file's status-change time when its time was taken, if known.
    void SetModTime(const std::string& path, std::time_t time, std::int64_t changedNs = 0);
    // Every record of the folder was checked against a status of its photo
    // taken after `ns` (a complete scan): the backup is current as of then.
    void MarkCurrentAsOf(std::int64_t ns);
    bool Remove(const std::string& path);
    // Moves the block to the new name; the time stays behind, so the renamed
    // file is read again by the next scan.
    bool Rename(const std::string& oldPath, const std::string& newPath);
    // Drops every record not met since it was read from the file.
    void PurgeStale();

    // Before a photo is replaced: its record as the write will leave it (the
    // block, and the modification time the photo is to keep), synced into
    // the journal, so that whenever the program stops, the backup either
    // knows what the photo holds or finds out on loading. Reads no backup
    // file. False when the journal could not take it.
    bool Intend(const std::string& path, const metadata::ExifData& exif, std::time_t modTime);
    // The same for several photos of one folder, with one sync.
    struct Intent {
        std::string path;
        metadata::ExifData exif;
        std::time_t modTime = 0;
    };
    bool Intend(const std::vector<Intent>& intents);
    // The write Intend announced went through: the table takes the block as
    // written, and the photo's time and status-change time. `journaled`:
    // Intend put the record into the journal; otherwise the next SaveIfDirty
    // tries again.
    void Written(const std::string& path, const metadata::ExifData& exif, std::time_t modTime,
                 std::int64_t changedNs, bool journaled = true);
    // The write Intend announced failed: the photo is as it was.
    void Abandon(const std::string& path);
    // The photos a store beside this one (see Beside) saw written, as if
    // written here; that store forgets them.
    void TakeWrittenFrom(BackupStore& beside);
    // The current folder's file and journal have been read into the table.
    bool IsLoaded() const { return m_loaded; }
    // While set, the files the store replaces (its backup file, its journal
    // rewritten) leave the sync of their folder to `batch`, as the photo
    // saved beside them does; null: each folder is synced at once. Gives back
    // the batch set before.
    platform::FolderSyncBatch* DeferFolderSyncsTo(platform::FolderSyncBatch* batch) {
        return std::exchange(m_folderSync, batch);
    }

    // Puts the changes not yet on the disk into the journal (or, when the
    // journal has outgrown a quarter of the backup file, into the file).
    bool SaveIfDirty();
    // Writes the backup file whole with everything the journal held, and
    // drops the journal: nothing to do when there is nothing new.
    bool Merge();
    // Whether the folder has changes that only its journal holds.
    bool HasJournal();
    // The same merge on a thread of its own, from the files alone, so that a
    // large folder's file is written while the user goes on: the table
    // already holds what the merge writes. Every later write of the file
    // waits for it.
    void MergeInBackground();
    // Merges the file's records into the table; false when it was not taken.
    bool Load(const std::string& path);
    bool Save();
    // Merges the visible "Captions*" files of the folder into the table, saves
    // it, and then deletes them; returns how many were merged.
    int MergeOtherFiles(const std::vector<platform::DirEntry>* listing);

    // The failed writes since the last call, oldest first; each is also
    // written to the diagnostic output when it happens.
    std::vector<BackupWriteFailure> TakeWriteFailures() { return std::exchange(m_writeFailures, {}); }

    const std::string& Folder() const { return m_folder; }
    const std::string& FilePath() const { return m_filePath; }
    const std::string& JournalPath() const { return m_journal.Path(); }
    bool IsDirty() const { return m_dirty || !m_unjournaled.empty(); }
    // The folder has a backup file that could not be read: it is never
    // written over, so that what it holds is not lost.
    bool IsUnreadable() const { return m_unreadable; }
    std::size_t RecordCount() {
        EnsureLoaded();
        return m_records.size();
    }

private:
    // Makes the folder the current one without reading anything yet.
    void SwitchTo(std::string path);
    // Said once per folder: every later save meets the same file. Always false.
    bool TellUnreadable();
    // A photo's record as Intend writes it.
    BackupRecord IntendedRecord(const std::string& path, const metadata::ExifData& exif, std::time_t modTime);
    // Reads the folder's file and journal, and merges other backup files, once.
    void EnsureLoaded(const std::vector<platform::DirEntry>* listing = nullptr);
    // The merge, or what can be done without reading the backup file, of the folder left.
    void Leave();
    // The journal, with `adding` more bytes, is over a quarter of the backup file.
    bool JournalOutgrown(std::uint64_t adding = 0);
    // Appends and syncs; a failure is kept as a write failure.
    bool JournalAppend(std::string_view entries);
    // The same for the unjournaled records, which then count as journaled.
    bool AppendToJournal(std::string entries);
    // The unjournaled records as journal entries.
    std::string PendingEntries();
    // The file name part of path, after switching to its folder.
    std::string NameOf(const std::string& path);
    BackupRecord* Find(const std::string& name);
    // The record's block parsed with `keep`. Both readers mark the record used
    // and are false when it has no block.
    bool ReadRecordBlock(BackupRecord& record, metadata::ExifData& out, metadata::ExifData::EntryFilter keep);
    // The photo's own fields: those taken on loading, else a walk of the block.
    bool ReadRecordFields(BackupRecord& record, metadata::ExifData& out);
    BackupRecord& Store(const std::string& name);
    void WaitForBackgroundMerge();
    void Touched(const std::string& name) {
        ++m_changes;
        m_dirty = true;
        m_unjournaled.insert(name);
    }
    // Stores `block` for `name`; false when it already held that block.
    bool PutBlock(const std::string& name, BlockBytes block);
    bool WriteFile();
    struct WrittenBlock {
        BackupRecord* record;
        std::uint64_t textOffset;
        std::size_t textSize;
    };
    void LeaveBlocksIn(const std::vector<WrittenBlock>& written, const platform::FileIdentity& committed);
    bool Failed(const std::string& reason);
    bool StandsFor(BackupRecord& record, const platform::FileStatus& status);

    std::string m_folder;
    std::string m_filePath;
    RecordTable m_records;
    BackupPreload m_preload;
    BackupJournal m_journal;
    bool m_loaded = false;
    // The table differs from the backup file.
    bool m_dirty = false;
    // Names whose record changed since it last went into the journal.
    std::unordered_set<std::string> m_unjournaled;
    // Photos (by full path) whose latest journal entry this store wrote and
    // saw written into the photo: loading takes them without reading the photo.
    std::unordered_set<std::string> m_writtenHere;
    // Changes made to the table, counted, to tell whether a merge in the
    // background wrote all there was.
    std::uint64_t m_changes = 0, m_changesAtMerge = 0;
    std::thread m_merging;
    std::shared_ptr<std::atomic<bool>> m_mergedInBackground;
    bool m_mergeOnLeave = true;
    bool m_beside = false;
    bool m_unreadableChecked = false;
    // The photo whose entry alone made the journal (by full path), until another change.
    std::string m_journalCreatedBy;
    bool m_unreadable = false;
    bool m_unreadableTold = false;
    // Every photo whose status changed before this time (nanoseconds since
    // the epoch) is as its record says. Saved as the file's modification
    // time, and so read back from it.
    std::int64_t m_currentAsOfNs = 0;
    // A record was found not to stand for its file since that time.
    bool m_staleSeen = false;
    std::vector<BackupWriteFailure> m_writeFailures;
    platform::FolderSyncBatch* m_folderSync = nullptr;
};

}  // namespace backup
