#include "folder/transfer_records.h"

#include <algorithm>
#include <set>

#include "backup/backup_store.h"
#include "platform/path_parts.h"
#include "platform/atomic_file.h"
#include "platform/file_status.h"

namespace folder {

namespace {

std::string FolderOf(const std::string& path) {
    std::string folder;
    platform::SplitPath(path, &folder, nullptr);
    return folder;
}

// Folder by folder, so that each backup file is read and written once.
std::vector<std::string> ByFolder(std::vector<std::string> paths) {
    std::stable_sort(paths.begin(), paths.end(),
                     [](const std::string& a, const std::string& b) { return FolderOf(a) < FolderOf(b); });
    return paths;
}

}  // namespace

void TransferRecords::Announce(const std::vector<std::pair<std::string, std::string>>& transfers) {
    std::vector<std::string> sources;
    for (const auto& [source, target] : transfers) sources.push_back(source);
    for (const std::string& source : ByFolder(std::move(sources))) {
        metadata::ExifData exif;
        if (m_backups.GetExif(source, exif)) m_blocks[source] = std::move(exif);
    }
    std::set<std::string> named;
    bool changed = false;
    for (const auto& [source, target] : transfers) {
        // A second photo of the name, and a name in use, replace a file: only
        // once the user agreed does the record change.
        if (!named.insert(target).second || platform::PathExists(target)) continue;
        changed = Point(source, target) || changed;
    }
    if (changed) m_backups.SaveIfDirty();
}

bool TransferRecords::Point(const std::string& source, const std::string& target) {
    auto block = m_blocks.find(source);
    if (block == m_blocks.end()) return false;
    Replaced& replaced = m_replaced[target] = Replaced{};
    replaced.source = source;
    replaced.hadBlock = m_backups.GetExif(target, replaced.block);
    m_backups.GetModTime(target, replaced.modTime);
    m_backups.SetExif(target, block->second);
    // No time: the next scan reads the file that has the name, which a
    // stripped photo needs to be offered for repair.
    m_backups.SetModTime(target, 0);
    return true;
}

void TransferRecords::PutBack(const std::string& target, const Replaced& replaced) {
    if (!replaced.hadBlock && replaced.modTime == 0) {
        m_backups.Remove(target);
        return;
    }
    if (replaced.hadBlock)
        m_backups.SetExif(target, replaced.block);
    else
        m_backups.SetExifBlock(target, {});
    m_backups.SetModTime(target, replaced.modTime);
}

void TransferRecords::Before(const std::string& source, const std::string& target) {
    auto announced = m_replaced.find(target);
    if (announced != m_replaced.end() && announced->second.source == source && !announced->second.settled) return;
    if (Point(source, target)) m_backups.SaveIfDirty();
}

void TransferRecords::After(const std::string& source, const std::string& target, bool arrived, bool left) {
    auto replaced = m_replaced.find(target);
    if (replaced != m_replaced.end() && replaced->second.source == source && !replaced->second.settled) {
        replaced->second.settled = true;
        if (!arrived) PutBack(target, replaced->second);
    }
    // A record the name had before stood for the file the photo replaced.
    if (arrived && !m_blocks.count(source)) m_backups.Remove(target);
    if (left) m_left.push_back(source);
}

void TransferRecords::Finish() {
    for (const auto& [target, replaced] : m_replaced)
        if (!replaced.settled) PutBack(target, replaced);
    m_backups.SaveIfDirty();
    if (m_left.empty()) return;
    // The photos' new names reach the disk before their old records go: a
    // stop in between must not find a photo back in its old folder, and its
    // record gone.
    platform::SyncFolderOf(m_destination + ".");
    std::string synced;
    for (const std::string& source : ByFolder(std::move(m_left))) {
        if (FolderOf(source) != synced) {
            synced = FolderOf(source);
            platform::SyncFolderOf(source);
        }
        m_backups.Remove(source);
    }
    m_left.clear();
    m_backups.SaveIfDirty();
}

}  // namespace folder
