/*
 * Keeps a folder's backup journal on disk: a file that starts with kBackupHeader and holds entries
 * that each end in kEntryClose. Append first mends a torn tail left by a crash, then appends and
 * syncs. Read loads the whole text and parses it. DropUpTo removes the prefix the backup file has
 * taken in. One process-wide mutex serialises their file accesses. m_size with m_sizeKnown caches
 * the journal's length, and the cache is set to unknown when a write fails, so the next Size asks
 * the disk.
 */
#include "backup/backup_journal.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "backup/backup_store.h"
#include "backup/backup_text.h"
#include "platform/appended_file.h"
#include "platform/atomic_file.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/positional_file.h"

namespace backup {

namespace {

// Every entry, a removal's too, ends so.
constexpr std::string_view kEntryClose = "</entry>\n\n\n";

// A merge in the background rewrites the journal that saves append to.
std::mutex g_journalFiles;

}  // namespace

std::string JournalPathOf(const std::string& backupPath) { return backupPath + "-journal"; }

void BackupJournal::Bind(std::string path) {
    m_path = std::move(path);
    m_size = 0;
    // A new binding forgets the cached size and the tail check, so the next Append examines the
    // new file.
    m_sizeKnown = m_tailChecked = false;
}

std::uint64_t BackupJournal::Size() {
    if (m_sizeKnown) return m_size;
    platform::FileStatus status;
    // A missing journal reads as size 0.
    m_size = platform::GetFileStatus(m_path, status) ? static_cast<std::uint64_t>(status.size) : 0;
    m_sizeKnown = true;
    return m_size;
}

bool BackupJournal::MendTail(std::string& error, platform::FolderSyncBatch* folderSync) {
    if (m_tailChecked) return true;
    platform::PositionalFile file;
    // No journal, or an empty one, needs no mending.
    if (!file.Open(m_path) || file.Size() == 0) return m_tailChecked = true;
    std::string tail(kEntryClose.size(), '\0');
    std::uint64_t size = file.Size();
    // The tail is whole when the file is exactly the header, or when it is longer and ends in
    // kEntryClose.
    bool whole = size == kBackupHeader.size() ||
                 (size > kBackupHeader.size() &&
                  file.ReadAt(size - tail.size(), tail.data(), tail.size()) == tail.size() && tail == kEntryClose);
    if (whole && size >= kBackupHeader.size()) return m_tailChecked = true;
    std::string text;
    if (!platform::ReadWholeFile(m_path, text, kMaxBackupFileSize)) {
        error = "the journal " + m_path + " cannot be read";
        return false;
    }
    // What a torn write left: everything after the last whole entry, or the
    // whole file when even its header is not whole.
    std::size_t cut = text.starts_with(kBackupHeader) ? text.rfind(kEntryClose) : std::string::npos;
    std::string kept = cut == std::string::npos || cut < kBackupHeader.size()
                           ? std::string()
                           : text.substr(0, cut + kEntryClose.size());
    // With nothing worth keeping, the file is deleted rather than left empty or without its
    // header.
    bool mended = kept.empty() ? platform::DeleteFile(m_path)
                               : platform::WriteFileAtomically(m_path, kept, {.folderSync = folderSync});
    if (!mended) {
        error = "the journal " + m_path + " cannot be mended";
        return false;
    }
    m_size = kept.size();
    m_sizeKnown = true;
    return m_tailChecked = true;
}

bool BackupJournal::Append(std::string_view entries, std::string& error, platform::FolderSyncBatch* folderSync) {
    std::lock_guard lock(g_journalFiles);
    if (!MendTail(error, folderSync)) return false;
    std::uint64_t size = 0;
    if (!platform::AppendSynced(m_path, kBackupHeader, entries, size, error)) {
        // After a failed append the size on disk is unknown, so the next Size asks for it again.
        m_sizeKnown = false;
        return false;
    }
    m_size = size;
    m_sizeKnown = true;
    return true;
}

bool BackupJournal::Read(std::vector<BackupRecord>& out) {
    std::string text;
    std::unique_lock lock(g_journalFiles);
    if (!platform::ReadWholeFile(m_path, text, kMaxBackupFileSize)) return false;
    // The lock is released before parsing, so a slow parse does not hold up appends; parsing works
    // on the copy taken under it.
    lock.unlock();
    m_size = text.size();
    m_sizeKnown = true;
    return ReadBackupText(text, [&out](BackupRecord&& record) { out.push_back(std::move(record)); });
}

bool BackupJournal::DropUpTo(std::uint64_t size, std::string& error, platform::FolderSyncBatch* folderSync) {
    std::lock_guard lock(g_journalFiles);
    m_sizeKnown = false;
    std::string text;
    // Size() is fresh here because m_sizeKnown was just cleared. When the journal is no longer
    // than `size`, or cannot be read, it is deleted.
    if (Size() <= size || !platform::ReadWholeFile(m_path, text, kMaxBackupFileSize) || text.size() <= size) {
        // Nothing was appended since: the journal goes.
        m_size = 0;
        // A journal that is already gone counts as removed.
        if (platform::DeleteFile(m_path) || !platform::PathExists(m_path)) return true;
        m_sizeKnown = false;
        error = "the journal " + m_path + " cannot be removed";
        return false;
    }
    std::string kept(kBackupHeader);
    // Example: with size 500 and a 700-byte journal, its last 200 bytes follow a fresh header.
    kept.append(text, static_cast<std::size_t>(size));
    if (!platform::WriteFileAtomically(m_path, kept, {.folderSync = folderSync})) {
        m_sizeKnown = false;
        error = "the journal " + m_path + " cannot be written";
        return false;
    }
    m_size = kept.size();
    m_sizeKnown = true;
    return true;
}

}  // namespace backup
