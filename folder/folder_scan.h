#pragma once
// The one folder walk of the program: it picks out the photos of a folder
// (and, when asked, of its sub-folders, breadth first), keeps each folder's
// backup up to date, queues photos whose blocks need writing back, lets the
// caller keep or drop each photo, and appends the kept ones to the list in
// the current order.
#include <string>
#include <string_view>

#include "metadata/exif_data.h"
#include "platform/file_status.h"

namespace backup {
class BackupStore;
class RepairQueue;
}  // namespace backup

namespace folder {

class ListingAhead;
class PhotoList;

struct FoundFile {
    std::string path;  // the folder's absolute path and the file name
    std::string name;
    platform::FileStatus status;
};

// How a caller sees the walk. The defaults keep every photo and never cancel.
class ScanObserver {
public:
    virtual ~ScanObserver() = default;
    // `exif` answers the getters of the photo's own fields; of a photo
    // unchanged since its backup it holds only those entries.
    virtual bool AcceptPhoto(const FoundFile& found, const metadata::ExifData& exif);
    // Called for every file that is not hidden; true cancels the scan.
    virtual bool OnProgress(const std::string& text);
    // A folder was listed: `files` of its entries (not hidden, no folders) are
    // visited next, one OnProgress each. Only when sub-folders are not walked,
    // so that it is the whole scan's count.
    virtual void OnFolderListed(int files);
    virtual void OnBackupUpdated(const std::string& path);
    virtual void OnRepairQueued(const std::string& path);
    virtual void OnPhotoRepaired(const std::string& path);
    virtual void OnRepairFailed(const std::string& path);
};

// What a scan works on; the main window owns all of it.
struct ScanTarget {
    PhotoList& list;
    backup::BackupStore& backups;
    backup::RepairQueue& repairQueue;
    int sortOrder = 0;
    // A listing taken ahead, which the scan takes up instead of listing when
    // it still stands for the folder (the last folder at start-up).
    ListingAhead* listingAhead = nullptr;
};

// The folder as a scan names it: absolute and ending in a separator.
std::string ScannedFolderPath(const std::string& folder);

// ".jpg" and ".jpeg" in any letter case, after the name's last dot.
bool IsPhotoFileName(std::string_view name);

// Walks, backs up, sorts and appends (the list is not emptied first); the
// repair queue is emptied at the start and filled by the walk. Returns the
// number of entries in the list.
int ScanFolder(ScanTarget& target, const std::string& folder, bool includeSubfolders, bool restoreStripped,
               ScanObserver& observer);

}  // namespace folder
