#include "folder/photo_recheck.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "folder/photo_list.h"
#include "metadata/jpeg_file.h"
#include "platform/file_status.h"
#include "platform/path_parts.h"

namespace folder {

namespace {

// False when the entry is to leave the list.
bool RecheckPhoto(const std::string& path, backup::BackupStore& backups, backup::RepairQueue& queue) {
    platform::FileStatus status;
    if (!platform::GetFileStatus(path, status)) return false;
    std::time_t stored = 0;
    if (backups.IsUnchanged(path, status, stored)) return true;
    metadata::ExifData block;
    if (!metadata::ReadPhotoExif(path, block)) {
        backups.SetModTime(path, status.modified);
        return false;
    }
    metadata::ExifData backedUp;
    if (backup::HoldsNoExifBlock(block)) backups.GetExif(path, backedUp);
    // A stripped photo keeps its old stored time, so that it is read again
    // next time, repaired or not. Fields in older places are backed up as
    // read; only the user's save of the photo moves them.
    bool stripped = backup::LostItsBlock(block, backedUp);
    if (stripped) {
        backups.SetModTime(path, stored);
        queue.QueueForRepair(path, backedUp);
        return true;
    }
    backups.SetModTime(path, status.modified, status.changedNs);
    if (!block.IsEmpty()) backups.SetExif(path, block);
    return true;
}

// The list's indices grouped by folder, the store's current folder first and
// then in the order the folders first appear; list order within a folder.
std::vector<int> FolderByFolder(const PhotoList& list, const std::string& currentFolder) {
    std::vector<std::string> folders;
    std::unordered_map<std::string, std::vector<int>> entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string folder;
        platform::SplitPath(list.GetPath(i), &folder, nullptr);
        auto [it, added] = entries.try_emplace(folder);
        if (added) folders.push_back(folder);
        it->second.push_back(i);
    }
    std::stable_partition(folders.begin(), folders.end(),
                          [&](const std::string& folder) { return folder == currentFolder; });
    std::vector<int> order;
    order.reserve(list.GetCount());
    for (const std::string& folder : folders) order.insert(order.end(), entries[folder].begin(), entries[folder].end());
    return order;
}

}  // namespace

int RecheckListedPhotos(PhotoList& list, backup::BackupStore& backups, backup::RepairQueue& queue) {
    std::vector<int> gone;
    for (int index : FolderByFolder(list, backups.Folder()))
        if (!RecheckPhoto(list.GetPath(index), backups, queue)) gone.push_back(index);
    backups.SaveIfDirty();
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    for (int index : gone) list.RemoveAt(index);
    return static_cast<int>(gone.size());
}

}  // namespace folder
