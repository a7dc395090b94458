#include "folder/folder_scan.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <vector>

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "folder/listing_ahead.h"
#include "folder/photo_list.h"
#include "folder/photo_order.h"
#include "metadata/jpeg_file.h"
#include "metadata/local_time.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/path_parts.h"

namespace folder {

bool ScanObserver::AcceptPhoto(const FoundFile&, const metadata::ExifData&) { return true; }
bool ScanObserver::OnProgress(const std::string&) { return false; }
void ScanObserver::OnFolderListed(int) {}
void ScanObserver::OnBackupUpdated(const std::string&) {}
void ScanObserver::OnRepairQueued(const std::string&) {}
void ScanObserver::OnPhotoRepaired(const std::string&) {}
void ScanObserver::OnRepairFailed(const std::string&) {}

bool IsPhotoFileName(std::string_view name) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string extension;
    for (char c : name.substr(dot)) extension += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return extension == ".jpg" || extension == ".jpeg";
}

namespace {

std::string AbsoluteFolder(const std::string& folder) {
    if (folder.starts_with('/')) return folder;
    std::error_code error;
    auto absolute = std::filesystem::absolute(folder, error).lexically_normal();
    return platform::FolderWithSeparator(error ? folder : absolute.string());
}

class FolderWalk {
public:
    FolderWalk(ScanTarget& target, bool includeSubfolders, bool restoreStripped, ScanObserver& observer)
        : m_target(target), m_includeSubfolders(includeSubfolders), m_restoreStripped(restoreStripped),
          m_observer(observer) {}

    void Run(const std::string& start);
    std::vector<PhotoSortKey>& Found() { return m_found; }

private:
    void ScanOne(const std::string& folder);
    void VisitPhoto(std::string path, const platform::DirEntry& entry);
    // The photo's block, from its backup when the file is unchanged and from
    // the file otherwise, with the file's status; false when the photo is to be
    // left out.
    bool TakeBlock(const std::string& path, const platform::DirEntry& entry, platform::FileStatus& status,
                   metadata::ExifData& block);
    bool TakeBackedUpBlock(const std::string& path, std::time_t previous, metadata::ExifData& block);
    void QueueForRepair(const std::string& path, const metadata::ExifData& block);
    bool FirstVisit(const std::string& folder);

    ScanTarget& m_target;
    bool m_includeSubfolders;
    bool m_restoreStripped;
    ScanObserver& m_observer;
    std::deque<std::string> m_queue;
    std::set<std::string> m_visited;
    std::vector<PhotoSortKey> m_found;
    bool m_cancelled = false;
    bool m_staleKept = false;  // a record kept that does not stand for its photo, in this folder
};

void FolderWalk::Run(const std::string& start) {
    m_queue.push_back(start);
    while (!m_queue.empty() && !m_cancelled) {
        std::string folder = platform::FolderWithSeparator(std::move(m_queue.front()));
        m_queue.pop_front();
        if (FirstVisit(folder)) ScanOne(folder);
    }
}

// Sub-folders reached through links could lead back to a folder already queued.
bool FolderWalk::FirstVisit(const std::string& folder) {
    if (!m_includeSubfolders) return true;
    std::error_code error;
    auto real = std::filesystem::canonical(folder, error);
    return error || m_visited.insert(real.string()).second;
}

void FolderWalk::ScanOne(const std::string& folder) {
    std::string absolute = AbsoluteFolder(folder);
    std::vector<platform::DirEntry> entries;
    // A photo changed after this moment shows a later change time in any
    // listing taken since; one listed ahead was taken at most so long before.
    std::int64_t listedAt = platform::FileClockNowNs();
    // Listed before the backup is taken up, which may wait for its read-ahead;
    // the other files beside the photos (raw files, say) need no status.
    bool ahead = m_target.listingAhead && m_target.listingAhead->Take(absolute, entries);
    if (ahead) listedAt -= std::chrono::nanoseconds(ListingAhead::kFreshFor).count();
    bool listed = ahead || platform::ListDirectoryWithStatus(absolute, entries, IsPhotoFileName);
    m_target.backups.SetFolder(absolute, listed ? &entries : nullptr);
    if (std::size_t wanted = m_found.size() + entries.size(); wanted > m_found.capacity())
        m_found.reserve(std::max(wanted, 2 * m_found.capacity()));
    if (!m_includeSubfolders) {
        auto visited = [](const platform::DirEntry& e) { return !e.hidden && !e.isDirectory; };
        m_observer.OnFolderListed(int(std::count_if(entries.begin(), entries.end(), visited)));
    }
    for (const platform::DirEntry& entry : entries) {
        if (entry.hidden) continue;
        std::string path = absolute + entry.name;
        if (entry.isDirectory) {
            if (m_includeSubfolders) m_queue.push_back(path);
            continue;
        }
        bool photo = IsPhotoFileName(entry.name);
        if (m_observer.OnProgress(photo ? path : folder)) {
            m_cancelled = true;
            break;
        }
        if (photo) VisitPhoto(std::move(path), entry);
    }
    // Records of photos the pass did not reach are not records of vanished
    // photos: an interrupted or unreadable folder keeps them all.
    if (listed && !m_cancelled) {
        m_target.backups.PurgeStale();
        // A stripped or unreadable photo keeps a record that does not stand
        // for its file, to be read again: the backup is not yet current.
        if (!m_staleKept) m_target.backups.MarkCurrentAsOf(listedAt);
    }
    m_staleKept = false;
    m_target.backups.SaveIfDirty();
}

void FolderWalk::VisitPhoto(std::string path, const platform::DirEntry& entry) {
    // The path moves on from here to the sort key: copies of twenty thousand
    // paths cost a scan more than its sort.
    FoundFile found{std::move(path), entry.name, {}};
    metadata::ExifData block;
    if (!TakeBlock(found.path, entry, found.status, block)) return;
    if (!m_observer.AcceptPhoto(found, block)) return;
    // Only the sort key is kept: the block is freed here, so its memory serves the next photo.
    m_found.push_back(MakeSortKey(block, entry.name, std::move(found.path)));
}

bool FolderWalk::TakeBlock(const std::string& path, const platform::DirEntry& entry, platform::FileStatus& status,
                           metadata::ExifData& block) {
    backup::BackupStore& backups = m_target.backups;
    bool hasStatus = entry.hasStatus;
    if (hasStatus) status = entry.status;
    std::time_t previous = 0;
    // An unchanged photo is sorted and offered by its own fields alone; the
    // whole block is parsed only when it is to be written back. A file
    // without a status goes as time 0, which no stored time equals.
    bool unchanged = backups.GetFieldsIfUnchanged(path, hasStatus ? status : platform::FileStatus{}, previous, block);
    if (previous != 0) {
        // Anything but a regular file (a pipe named like a photo) would block the read.
        if (!hasStatus || !S_ISREG(status.mode)) return false;
        // Fields in older places are shown as they are and moved by the
        // user's next save of the photo: no scan rewrites a photo for them.
        if (unchanged) return true;
    }
    // A photo the backup does not know yet is read at once: its status comes
    // from the opened file, which refuses anything but a regular file.
    // The keywords and caption of XMP and IPTC are not backed up, and a search
    // reads them from the photo when it needs them.
    if (!metadata::ReadPhotoExif(path, block, &status, false)) {
        if (previous != 0) m_staleKept = true;
        return false;
    }
    if (backup::HoldsNoExifBlock(block) && TakeBackedUpBlock(path, previous, block)) return true;
    // The time is decided before it is stored: a record set and set back
    // would count as changed and rewrite the backup file on every visit.
    backups.SetModTime(path, status.modified, status.changedNs);
    // Built in the form a save would write, so that a search finds fields in
    // older places too; the photo file itself stays as it is.
    if (!block.IsEmpty() && backups.SetExifBlock(path, block.BuildBlock(false))) m_observer.OnBackupUpdated(path);
    return true;
}

// A photo stripped of its block is listed with its backed-up one, and keeps
// its old stored time even when this scan does not restore (a search):
// recorded as current, it would pass for unchanged, and no later visit would
// offer its repair. False when the photo lost nothing.
bool FolderWalk::TakeBackedUpBlock(const std::string& path, std::time_t previous, metadata::ExifData& block) {
    metadata::ExifData backedUp;
    m_target.backups.GetExif(path, backedUp);
    if (!backup::LostItsBlock(block, backedUp)) return false;
    m_target.backups.SetModTime(path, previous);
    m_staleKept = true;
    if (m_restoreStripped) QueueForRepair(path, backedUp);
    block = std::move(backedUp);
    return true;
}

void FolderWalk::QueueForRepair(const std::string& path, const metadata::ExifData& block) {
    m_observer.OnRepairQueued(path);
    m_target.repairQueue.QueueForRepair(path, block);
}

}  // namespace

std::string ScannedFolderPath(const std::string& folder) {
    return AbsoluteFolder(platform::FolderWithSeparator(folder));
}

int ScanFolder(ScanTarget& target, const std::string& folder, bool includeSubfolders, bool restoreStripped,
               ScanObserver& observer) {
    target.repairQueue.Clear();
    metadata::LocalTimeBatch takenTimes;
    {
        // The walk keeps no photo's block, only what the order needs.
        FolderWalk walk(target, includeSubfolders, restoreStripped, observer);
        walk.Run(folder);
        AppendInOrder(target.list, walk.Found(), target.sortOrder);
    }
    return target.list.GetCount();
}

}  // namespace folder
