#pragma once
// One folder's backup of its photos' EXIF blocks, and its hidden file. The
// store follows whatever folder the current operation touches: every
// operation given a full path switches to that path's folder first (saving
// the folder it leaves when changed); a bare file name means the current one.
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "backup/backup_preload.h"
#include "backup/backup_record.h"
#include "platform/directory.h"
#include "platform/file_status.h"
#include "metadata/exif_data.h"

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

class BackupStore {
public:
    // Loads the folder's file and merges other backup files found there;
    // nothing happens when the folder is already the current one. `listing`,
    // when given, is the folder's listing as just taken, which the search for
    // other backup files then need not take again.
    void SetFolder(std::string path, const std::vector<platform::DirEntry>* listing = nullptr);
    // Starts reading the folder's file ahead, for a SetFolder to that folder
    // soon after; the store is not otherwise touched.
    void Preload(std::string folder);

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

    bool SaveIfDirty();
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
    bool IsDirty() const { return m_dirty; }
    // The folder has a backup file that could not be read: it is never
    // written over, so that what it holds is not lost.
    bool IsUnreadable() const { return m_unreadable; }
    std::size_t RecordCount() const { return m_records.size(); }

private:
    // The file name part of path, after switching to its folder.
    std::string NameOf(const std::string& path);
    BackupRecord* Find(const std::string& name);
    // The record's block parsed with `keep`. Both readers mark the record used
    // and are false when it has no block.
    bool ReadRecordBlock(BackupRecord& record, metadata::ExifData& out, metadata::ExifData::EntryFilter keep);
    // The photo's own fields: those taken on loading, else a walk of the block.
    bool ReadRecordFields(BackupRecord& record, metadata::ExifData& out);
    BackupRecord& Store(const std::string& name);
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
    bool m_dirty = false;
    bool m_unreadable = false;
    bool m_unreadableTold = false;
    // Every photo whose status changed before this time (nanoseconds since
    // the epoch) is as its record says. Saved as the file's modification
    // time, and so read back from it.
    std::int64_t m_currentAsOfNs = 0;
    // A record was found not to stand for its file since that time.
    bool m_staleSeen = false;
    std::vector<BackupWriteFailure> m_writeFailures;
};

}  // namespace backup
