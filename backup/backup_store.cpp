#include "backup/backup_store.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "backup/backup_file_name.h"
#include "backup/backup_file_read.h"
#include "backup/backup_text.h"
#include "backup/journal_replay.h"
#include "metadata/jpeg_error.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/directory.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/path_parts.h"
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

void BackupStore::Preload(std::string folder) {
    folder = platform::FolderWithSeparator(std::move(folder));
    if (!folder.empty() && folder != m_folder) m_preload.Start(folder + BackupFileName(folder));
}

void BackupStore::PreloadForMerge() {
    if (!m_loaded && !m_folder.empty() && !m_filePath.empty() && m_mergeOnLeave && JournalOutgrown())
        m_preload.Start(m_filePath);
}

BackupStore::~BackupStore() {
    try {
        WaitForBackgroundMerge();
        Leave();
    } catch (...) {
        // Out of memory while leaving: the journal keeps every change.
    }
}

void BackupStore::SetFolder(std::string path, const std::vector<platform::DirEntry>* listing) {
    SwitchTo(std::move(path));
    EnsureLoaded(listing);
}

void BackupStore::SwitchTo(std::string path) {
    path = platform::FolderWithSeparator(std::move(path));
    if (path != m_folder) {
        WaitForBackgroundMerge();
        Leave();
        m_records.clear();
        m_unjournaled.clear();
        m_loaded = false;
        m_unreadable = m_unreadableTold = false;
        m_folder = std::move(path);
        m_filePath = m_folder.empty() ? std::string() : m_folder + BackupFileName(m_folder);
        m_journal.Bind(m_filePath.empty() ? std::string() : JournalPathOf(m_filePath));
        // Records taken from now on are current; those loaded, as of their file.
        m_currentAsOfNs = platform::FileClockNowNs();
        m_staleSeen = false;
        m_dirty = false;
        m_unreadableChecked = false;
        m_journalCreatedBy.clear();
    }
}

void BackupStore::EnsureLoaded(const std::vector<platform::DirEntry>* listing) {
    if (m_loaded || m_folder.empty()) return;
    m_loaded = true;
    std::int64_t loadedNs = 0;
    bool loaded = m_preload.Take(m_filePath, m_records, loadedNs);
    if (loaded)
        m_currentAsOfNs = std::min(m_currentAsOfNs, loadedNs);
    else if (!(loaded = Load(m_filePath)))
        m_unreadable = IsUnreadableFile(m_filePath);
    std::vector<BackupRecord> entries;
    auto writtenHere = [this](const std::string& name) { return m_writtenHere.count(m_folder + name) > 0; };
    if (m_journal.Read(entries)) {
        // Without a file, nothing vouches for the photos as of a moment:
        // only the entries checked against their photos stand.
        if (!loaded) m_currentAsOfNs = 0;
        if (ReplayJournal(m_folder, std::move(entries), m_records, writtenHere)) m_dirty = true;
    }
    MergeOtherFiles(listing);
}

void BackupStore::Leave() {
    if (m_folder.empty() || m_filePath.empty() || !m_mergeOnLeave) return;
    if (!m_loaded && !JournalOutgrown()) return;
    Merge();
}

bool BackupStore::JournalOutgrown(std::uint64_t adding) {
    std::uint64_t journal = m_journal.Size() + adding;
    if (journal == 0) return false;
    platform::FileStatus status;
    std::uint64_t backup = platform::GetFileStatus(m_filePath, status) ? std::uint64_t(status.size) : 0;
    return journal > backup / 4;
}

std::string BackupStore::NameOf(const std::string& path) {
    if (path.find('/') == std::string::npos) return path;
    std::string folderPart, name;
    platform::SplitPath(path, &folderPart, &name);
    SwitchTo(std::move(folderPart));
    return name;
}

BackupRecord* BackupStore::Find(const std::string& name) {
    EnsureLoaded();
    auto it = m_records.find(name);
    return it == m_records.end() ? nullptr : &it->second;
}

BackupRecord& BackupStore::Store(const std::string& name) {
    Touched(name);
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
    EnsureLoaded();
    if (ns <= m_currentAsOfNs) return;
    m_currentAsOfNs = ns;
    if (std::exchange(m_staleSeen, false)) m_dirty = true;
}

bool BackupStore::Remove(const std::string& path) {
    std::string name = NameOf(path);
    EnsureLoaded();
    if (m_records.erase(name) == 0) return false;
    Touched(name);
    return true;
}

bool BackupStore::Rename(const std::string& oldPath, const std::string& newPath) {
    std::string oldName = NameOf(oldPath);
    std::string newName = NameOf(newPath);
    EnsureLoaded();
    auto it = m_records.find(oldName);
    if (it == m_records.end()) return false;
    // The block moves as it is: one still in the backup file is not read for it.
    BlockBytes block = std::move(it->second.exifBlock);
    m_records.erase(it);
    Touched(oldName);
    PutBlock(newName, std::move(block));
    return true;
}

void BackupStore::PurgeStale() {
    EnsureLoaded();
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->second.used) {
            ++it;
            continue;
        }
        Touched(it->first);
        it = m_records.erase(it);
    }
}

std::string BackupStore::PendingEntries() {
    std::string entries;
    EntryBuffers buffers;
    for (const std::string& name : m_unjournaled) {
        const BackupRecord* record = m_loaded ? Find(name) : nullptr;
        // A block whose file changed under it goes as its bytes are known here.
        if (record && record->HasData() && !AppendEntry(entries, *record, buffers)) AppendEntry(entries, *record);
        if (!record || !record->HasData()) AppendRemoval(entries, name);
    }
    return entries;
}

bool BackupStore::JournalAppend(std::string_view entries) {
    std::string error;
    return m_journal.Append(entries, error, m_folderSync) || Failed(error);
}

bool BackupStore::AppendToJournal(std::string entries) {
    if (!JournalAppend(entries)) return false;
    m_unjournaled.clear();
    return true;
}

BackupRecord BackupStore::IntendedRecord(const std::string& path, const metadata::ExifData& exif,
                                         std::time_t modTime) {
    BackupRecord record;
    record.fileName = NameOf(path);
    metadata::ExifData copy;  // building normalises, which is not the caller's to see
    copy.CopyFrom(exif);
    record.exifBlock = BlockBytes(copy.BuildBlock(false));
    record.modTime = modTime;
    m_writtenHere.erase(m_folder + record.fileName);
    return record;
}

bool BackupStore::Intend(const std::string& path, const metadata::ExifData& exif, std::time_t modTime) {
    // Alone, so that a failed write can take its entry back; the other
    // changes go with the next SaveIfDirty.
    BackupRecord record = IntendedRecord(path, exif, modTime);
    std::string entry;
    AppendEntry(entry, record);
    bool fresh = !HasJournal();
    if (!JournalAppend(entry)) return false;
    m_journalCreatedBy = fresh ? m_folder + record.fileName : std::string();
    return true;
}

bool BackupStore::Intend(const std::vector<Intent>& intents) {
    std::vector<BackupRecord> records;
    records.reserve(intents.size());
    std::size_t size = 0;
    for (const Intent& intent : intents) {
        records.push_back(IntendedRecord(intent.path, intent.exif, intent.modTime));
        size += EntrySizeBound(records.back());
    }
    // The entries of a run come to megabytes: grown step by step, the text
    // would be copied and its fresh pages touched several times over.
    std::string entries;
    entries.reserve(size);
    for (const BackupRecord& record : records) AppendEntry(entries, record);
    m_journalCreatedBy.clear();
    return entries.empty() || JournalAppend(entries);
}

void BackupStore::Abandon(const std::string& path) {
    std::string name = NameOf(path);
    // A journal that holds nothing but the entry of a write that failed goes
    // with it; in a longer one the entry stays, and loading passes it over.
    if (m_journalCreatedBy != m_folder + name) return;
    m_journalCreatedBy.clear();
    std::string error;
    m_journal.DropUpTo(m_journal.Size(), error, m_folderSync);
}

bool BackupStore::TellUnreadable() {
    if (std::exchange(m_unreadableTold, true)) return false;
    return Failed("the backup file " + m_filePath + " cannot be read; it is left as it is");
}

void BackupStore::Written(const std::string& path, const metadata::ExifData& exif, std::time_t modTime,
                          std::int64_t changedNs, bool journaled) {
    std::string name = NameOf(path);
    m_writtenHere.insert(m_folder + name);
    m_journalCreatedBy.clear();
    ++m_changes;
    if (!m_loaded) return;
    // The journal has the record: the table follows without writing it again.
    SetExif(name, exif);
    SetModTime(name, modTime, changedNs);
    if (journaled) m_unjournaled.erase(name);
}

void BackupStore::TakeWrittenFrom(BackupStore& beside) {
    m_writtenHere.merge(beside.m_writtenHere);
    beside.m_writtenHere.clear();
    m_changes += std::exchange(beside.m_changes, 0);
}

bool BackupStore::HasJournal() { return m_journal.Size() > 0; }

void BackupStore::MergeInBackground() {
    WaitForBackgroundMerge();
    if (m_folder.empty() || m_filePath.empty() || !m_loaded || m_unreadable) return;
    // The merge reads the journal, so it must hold every change first.
    if (!m_unjournaled.empty() && !AppendToJournal(PendingEntries())) return;
    if (!HasJournal()) return;
    auto merged = std::make_shared<std::atomic<bool>>(false);
    m_mergedInBackground = merged;
    m_changesAtMerge = m_changes;
    try {
        m_merging = std::thread([folder = m_folder, merged, written = m_writtenHere]() mutable {
            try {
                BackupStore files;
                files.m_mergeOnLeave = false;
                files.m_writtenHere = std::move(written);
                files.SetFolder(folder);
                merged->store(files.Merge());
            } catch (...) {
                // Out of memory, say: the journal still holds every change.
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the merge waits for the next occasion.
    }
}

void BackupStore::WaitForBackgroundMerge() {
    if (!m_merging.joinable()) return;
    m_merging.join();
    // The journal file was cut or removed under the journal's knowledge of it.
    m_journal.Bind(m_journal.Path());
    if (*m_mergedInBackground && m_changes == m_changesAtMerge) m_dirty = false;
}

bool BackupStore::SaveIfDirty() {
    if (m_folder.empty() || m_filePath.empty()) return true;
    // Unread, the file is checked once, so that its state is told with the first save.
    if (!m_loaded && !m_beside && m_changes > 0 && !std::exchange(m_unreadableChecked, true))
        m_unreadable = IsUnreadableFile(m_filePath);
    if (m_unreadable) TellUnreadable();
    if (m_unjournaled.empty()) return m_unreadable || !m_loaded || !JournalOutgrown() || Merge();
    std::string entries = PendingEntries();
    if (m_unreadable) return AppendToJournal(std::move(entries));
    if (JournalOutgrown(entries.size())) return Merge();
    return AppendToJournal(std::move(entries));
}

bool BackupStore::Merge() {
    if (m_folder.empty() || m_filePath.empty()) return true;
    EnsureLoaded();
    if (!m_dirty && m_unjournaled.empty() && !HasJournal()) return true;
    // Never written over, the unreadable file leaves the journal the one record of the changes.
    if (m_unreadable) {
        TellUnreadable();
        return m_unjournaled.empty() || AppendToJournal(PendingEntries());
    }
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
    WaitForBackgroundMerge();
    EnsureLoaded();
    std::uint64_t merged = m_journal.Size();
    if (!WriteFile()) return false;
    m_dirty = false;
    m_unjournaled.clear();
    std::string error;
    // Left behind, the journal would only be read again for nothing.
    if (merged > 0 && !m_journal.DropUpTo(merged, error, m_folderSync)) platform::DiagnosticOutput(error + "\n");
    return true;
}

bool BackupStore::Failed(const std::string& reason) {
    platform::DiagnosticOutput("Can't write the EXIF backup " + m_filePath + ": " + reason + "\n");
    m_writeFailures.push_back({m_folder, reason});
    return false;
}

bool BackupStore::WriteFile() {
    if (m_unreadable) return TellUnreadable();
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
    // A file that vouches for nothing carries the oldest time a backup file
    // may have: every photo has changed since, and the file still loads.
    file.SetModifiedTime(std::max(m_currentAsOfNs, std::int64_t(OldestAcceptedBackupTime()) * 1'000'000'000));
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
    if (!file.Write(chunk) || !file.Commit({.folderSync = m_folderSync})) return Failed(file.LastError());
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
