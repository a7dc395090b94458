#include "backup/backup_store.h"

#include <algorithm>
#include <vector>

#include "backup/backup_file_name.h"
#include "backup/backup_file_read.h"
#include "backup/backup_text.h"
#include "folder/split_path.h"
#include "metadata/jpeg_error.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/directory.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/positional_file.h"

namespace backup {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

// Something by the backup's name that is not a file it can read: no permission,
// an I/O error, a folder. A file that reads but is too old or no backup is
// another matter: it holds nothing to keep, and is written over.
bool IsUnreadableFile(const std::string& path) {
    std::string start;
    return platform::PathExists(path) && !platform::ReadFileStart(path, start, 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// Backup files of other copies and of earlier versions: "Captions*" ending in .dat or .tdb.
bool MayBeOtherBackupFile(std::string_view name) { return StartsWithNoCase(name, "captions"); }

bool IsOtherBackupFile(const platform::DirEntry& entry) {
    if (entry.hidden || entry.isDirectory || !MayBeOtherBackupFile(entry.name)) return false;
    std::size_t dot = entry.name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view extension = std::string_view(entry.name).substr(dot);
    return EqualNoCase(extension, ".dat") || EqualNoCase(extension, ".tdb");
}

}  // namespace

std::time_t OldestAcceptedBackupTime() {
    std::tm tm{};
    tm.tm_year = 2002 - 1900;
    tm.tm_mon = 10;
    tm.tm_mday = 5;
    tm.tm_hour = 20;
    tm.tm_min = 5;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

namespace {

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

void BackupStore::Preload(std::string folder) {
    folder = WithSeparator(std::move(folder));
    if (!folder.empty() && folder != m_folder) m_preload.Start(folder + BackupFileName(folder));
}

void BackupStore::SetFolder(std::string path, const std::vector<platform::DirEntry>* listing) {
    path = WithSeparator(std::move(path));
    if (path == m_folder) return;
    SaveIfDirty();
    m_records.clear();
    m_unreadable = m_unreadableTold = false;
    m_folder = std::move(path);
    m_filePath = m_folder.empty() ? std::string() : m_folder + BackupFileName(m_folder);
    // Records taken from now on are current; those loaded, as of their file.
    m_currentAsOfNs = platform::FileClockNowNs();
    m_staleSeen = false;
    std::int64_t loadedNs = 0;
    if (!m_filePath.empty()) {
        if (m_preload.Take(m_filePath, m_records, loadedNs))
            m_currentAsOfNs = std::min(m_currentAsOfNs, loadedNs);
        else if (!Load(m_filePath))
            m_unreadable = IsUnreadableFile(m_filePath);
    }
    m_dirty = false;
    if (!m_folder.empty()) MergeOtherFiles(listing);
}

std::string BackupStore::NameOf(const std::string& path) {
    if (path.find('/') == std::string::npos) return path;
    std::string folderPart, name;
    folder::SplitPath(path, &folderPart, &name);
    SetFolder(std::move(folderPart));
    return name;
}

BackupRecord* BackupStore::Find(const std::string& name) {
    auto it = m_records.find(name);
    return it == m_records.end() ? nullptr : &it->second;
}

BackupRecord& BackupStore::Store(const std::string& name) {
    m_dirty = true;
    BackupRecord& record = m_records[name];
    record.fileName = name;
    record.used = true;
    return record;
}

bool BackupStore::ReadRecordBlock(BackupRecord& record, metadata::ExifData& out, metadata::ExifData::EntryFilter keep) {
    if (record.exifBlock.empty()) return false;
    record.used = true;
    try {
        // Every stored block was walked once on its way in.
        out.ParseSome(record.exifBlock, keep);
    } catch (const metadata::JpegError&) {
        out.Clear();
    }
    return true;
}

bool BackupStore::ReadRecordFields(BackupRecord& record, metadata::ExifData& out) {
    if (record.exifBlock.empty() || !record.fields) return ReadRecordBlock(record, out, metadata::IsPhotoFieldEntry);
    record.used = true;
    out.Reserve(out.Entries().size() + record.fields->Entries().size());
    for (const metadata::ExifEntry& entry : record.fields->Entries()) out.Append(entry);
    out.bigEndian = record.fields->bigEndian;
    if (!record.fields->lastError.empty()) out.lastError = record.fields->lastError;
    return true;
}

bool BackupStore::GetExif(const std::string& path, metadata::ExifData& out) {
    out.Clear();
    BackupRecord* record = Find(NameOf(path));
    return record && ReadRecordBlock(*record, out, nullptr) && !out.IsEmpty();
}

bool BackupStore::GetFields(const std::string& path, metadata::ExifData& out) {
    out.Clear();
    BackupRecord* record = Find(NameOf(path));
    return record && ReadRecordFields(*record, out);
}

bool BackupStore::SetExif(const std::string& path, const metadata::ExifData& exif) {
    if (exif.IsEmpty()) return SetExifBlock(path, {});
    metadata::ExifData copy;  // building normalises, which is not the caller's to see
    copy.CopyFrom(exif);
    return SetExifBlock(path, copy.BuildBlock(false));
}

bool BackupStore::SetExifBlock(const std::string& path, std::string block) {
    return PutBlock(NameOf(path), BlockBytes(std::move(block)));
}

bool BackupStore::PutBlock(const std::string& name, BlockBytes block) {
    BackupRecord* record = Find(name);
    if (record && record->exifBlock == block) {
        record->used = true;
        return false;
    }
    BackupRecord& stored = Store(name);
    stored.exifBlock = std::move(block);
    stored.fields.reset();
    return true;
}

bool BackupStore::GetModTime(const std::string& path, std::time_t& out) {
    out = 0;
    BackupRecord* record = Find(NameOf(path));
    if (!record || record->modTime == 0) return false;
    out = record->modTime;
    record->used = true;
    return true;
}

// The status comes with every listing, so this costs no call of its own.
bool BackupStore::StandsFor(BackupRecord& record, const platform::FileStatus& status) {
    if (record.modTime != status.modified) return false;
    if (status.changedNs < m_currentAsOfNs || status.changedNs == record.seenChangedNs) return true;
    m_staleSeen = true;
    return false;
}

bool BackupStore::GetFieldsIfUnchanged(const std::string& path, const platform::FileStatus& status,
                                       std::time_t& stored, metadata::ExifData& out) {
    out.Clear();
    stored = 0;
    BackupRecord* record = Find(NameOf(path));
    if (!record || record->modTime == 0) return false;
    stored = record->modTime;
    record->used = true;
    if (!StandsFor(*record, status)) return false;
    ReadRecordFields(*record, out);
    return true;
}

bool BackupStore::IsUnchanged(const std::string& path, const platform::FileStatus& status, std::time_t& stored) {
    stored = 0;
    BackupRecord* record = Find(NameOf(path));
    if (!record || record->modTime == 0) return false;
    stored = record->modTime;
    record->used = true;
    return StandsFor(*record, status);
}

void BackupStore::SetModTime(const std::string& path, std::time_t time, std::int64_t changedNs) {
    std::string name = NameOf(path);
    BackupRecord* record = Find(name);
    if (record && record->modTime == time) {
        record->used = true;
        record->seenChangedNs = changedNs;
        return;
    }
    BackupRecord& stored = Store(name);
    stored.modTime = time;
    stored.seenChangedNs = changedNs;
}

// The file keeps its time until a record is found stale: only then does
// saving a later time spare the next run reading that photo again.
void BackupStore::MarkCurrentAsOf(std::int64_t ns) {
    if (ns <= m_currentAsOfNs) return;
    m_currentAsOfNs = ns;
    if (std::exchange(m_staleSeen, false)) m_dirty = true;
}

bool BackupStore::Remove(const std::string& path) {
    if (m_records.erase(NameOf(path)) == 0) return false;
    m_dirty = true;
    return true;
}

bool BackupStore::Rename(const std::string& oldPath, const std::string& newPath) {
    std::string oldName = NameOf(oldPath);
    std::string newName = NameOf(newPath);
    auto it = m_records.find(oldName);
    if (it == m_records.end()) return false;
    // The block moves as it is: one still in the backup file is not read for it.
    BlockBytes block = std::move(it->second.exifBlock);
    m_records.erase(it);
    m_dirty = true;
    PutBlock(newName, std::move(block));
    return true;
}

void BackupStore::PurgeStale() {
    if (std::erase_if(m_records, [](const auto& item) { return !item.second.used; }) > 0) m_dirty = true;
}

bool BackupStore::SaveIfDirty() {
    if (m_folder.empty() || m_filePath.empty() || !m_dirty) return true;
    return Save();
}

bool BackupStore::Load(const std::string& path) {
    std::int64_t modifiedNs = 0;
    if (!ReadBackupFile(path, m_records, kSplitReadingAbove, &modifiedNs)) return false;
    m_currentAsOfNs = std::min(m_currentAsOfNs, modifiedNs);
    return true;
}

bool BackupStore::Save() {
    if (m_filePath.empty()) return false;
    if (!WriteFile()) return false;
    m_dirty = false;
    return true;
}

bool BackupStore::Failed(const std::string& reason) {
    platform::DiagnosticOutput("Can't write the EXIF backup " + m_filePath + ": " + reason + "\n");
    m_writeFailures.push_back({m_folder, reason});
    return false;
}

bool BackupStore::WriteFile() {
    // Said once: every later save of the folder meets the same file.
    if (m_unreadable && std::exchange(m_unreadableTold, true)) return false;
    if (m_unreadable) return Failed("the backup file " + m_filePath + " cannot be read; it is left as it is");
    if (platform::IsReadOnly(m_filePath) && !platform::ClearReadOnlyNoFollow(m_filePath))
        return Failed("the file is read-only");
    std::vector<BackupRecord*> sorted;
    sorted.reserve(m_records.size());
    for (auto& item : m_records) sorted.push_back(&item.second);
    std::sort(sorted.begin(), sorted.end(),
              [](const BackupRecord* a, const BackupRecord* b) { return a->fileName < b->fileName; });
    // Written beside the old file and renamed over it: the backup is the one
    // copy of a stripped photo's captions, so it must never be left cut short.
    platform::AtomicFile file;
    if (!file.Open(m_filePath) || !file.Write(kBackupHeader)) return Failed(file.LastError());
    // Records of photos changed since, kept by a save of another photo, must
    // not pass for current in the next run.
    file.SetModifiedTime(m_currentAsOfNs);
    // Entries go out through one reused buffer: a file of a few hundred
    // photos runs to tens of megabytes, which need never be in memory at once.
    constexpr std::size_t kChunk = 1 << 20;
    std::string chunk;
    EntryBuffers buffers;
    chunk.reserve(2 * kChunk);
    std::vector<WrittenBlock> written;
    written.reserve(sorted.size());
    std::uint64_t flushed = kBackupHeader.size();
    for (BackupRecord* record : sorted) {
        // A block that the file it was loaded from no longer holds would be
        // lost from the new file: the old one is left as it is.
        BlockTextPlace place;
        if (!AppendEntry(chunk, *record, buffers, &place))
            return Failed("the backup file was changed by another program");
        if (place.size != 0) written.push_back({record, flushed + place.offset, place.size});
        if (chunk.size() < kChunk) continue;
        if (!file.Write(chunk)) return Failed(file.LastError());
        flushed += chunk.size();
        chunk.clear();
    }
    if (!file.Write(chunk) || !file.Commit()) return Failed(file.LastError());
    LeaveBlocksIn(written, file.Committed());
    return true;
}

// The blocks are read from the new file from now on: the one it replaced can
// go, and blocks read since need not stay in memory. Where the new file is
// not the one just written (another program replaced it at once), the
// blocks stay where they were.
void BackupStore::LeaveBlocksIn(const std::vector<WrittenBlock>& written, const platform::FileIdentity& committed) {
    auto file = std::make_shared<platform::PositionalFile>();
    if (!file->Open(m_filePath)) return;
    const platform::FileIdentity& opened = file->Identity();
    // Not the whole identity: the rename moved the change time.
    if (opened.device != committed.device || opened.inode != committed.inode || opened.size != committed.size ||
        opened.modifiedNs != committed.modifiedNs)
        return;
    for (const WrittenBlock& block : written) {
        BackupRecord& record = *block.record;
        record.exifBlock = BlockBytes(
            std::make_shared<const StoredBlock>(file, block.textOffset, block.textSize, record.exifBlock.size(), true));
    }
}

int BackupStore::MergeOtherFiles(const std::vector<platform::DirEntry>* listing) {
    std::vector<platform::DirEntry> entries;
    if (!listing) {
        if (!platform::ListDirectoryNamed(m_folder, entries, MayBeOtherBackupFile)) return 0;
        listing = &entries;
    }
    std::vector<std::string> merged;
    for (const platform::DirEntry& entry : *listing) {
        std::string path = m_folder + entry.name;
        if (IsOtherBackupFile(entry) && !EqualNoCase(path, m_filePath) && Load(path)) merged.push_back(path);
    }
    if (merged.empty()) return 0;
    // A merged file goes only once the folder's own file holds its records.
    m_dirty = true;
    if (!Save()) return 0;
    for (const std::string& path : merged) {
        platform::ClearReadOnly(path);
        platform::DeleteFile(path);
    }
    return static_cast<int>(merged.size());
}

}  // namespace backup
