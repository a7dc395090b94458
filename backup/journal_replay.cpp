#include "backup/journal_replay.h"

#include <algorithm>
#include <unordered_map>

#include "backup/repair_queue.h"
#include "metadata/jpeg_error.h"
#include "metadata/jpeg_file.h"
#include "metadata/exif_data.h"
#include "metadata/exif_tags.h"
#include "platform/file_status.h"

namespace backup {

namespace {


// What a record and its photo must agree on: what the user gave the photo,
// and how it is turned. The rest of a block (a thumbnail the backup leaves
// out, tags the writer adds) may differ between the two.
bool IsComparedEntry(std::uint16_t directory, std::uint16_t tag) {
    return metadata::IsPhotoFieldEntry(directory, tag) || (directory == metadata::kIfd0 && tag == metadata::kTagOrientation);
}

std::vector<metadata::ExifEntry> ComparedEntries(const metadata::ExifData& exif) {
    std::vector<metadata::ExifEntry> kept;
    for (const metadata::ExifEntry& entry : exif.Entries())
        if (IsComparedEntry(entry.directory, entry.tag)) kept.push_back(entry);
    return kept;
}

std::vector<metadata::ExifEntry> ComparedEntries(const BackupRecord& record) {
    metadata::ExifData exif;
    try {
        exif.ParseSome(record.exifBlock.View(), IsComparedEntry);
    } catch (const metadata::JpegError&) {
        return {};
    }
    return ComparedEntries(exif);
}

bool SameEntries(const std::vector<metadata::ExifEntry>& a, const std::vector<metadata::ExifEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.directory == y.directory && x.tag == y.tag && x.format == y.format && x.count == y.count &&
               x.value == y.value;
    });
}

struct PhotoState {
    bool hasBlock = false;
    std::int64_t changedNs = 0;
    std::vector<metadata::ExifEntry> entries;
};

PhotoState ReadPhoto(const std::string& path) {
    PhotoState state;
    metadata::ExifData exif;
    platform::FileStatus status;
    if (!metadata::ReadPhotoExif(path, exif, &status, false)) return state;
    state.hasBlock = !HoldsNoExifBlock(exif);
    state.changedNs = status.changedNs;
    if (state.hasBlock) state.entries = ComparedEntries(exif);
    return state;
}

// The entries of one photo that still count: those after its last removal,
// and that removal.
struct PhotoEntries {
    bool removed = false;
    std::vector<BackupRecord> records;
};

void Take(RecordTable& table, BackupRecord record, std::int64_t changedNs) {
    record.used = false;
    record.seenChangedNs = changedNs;
    std::string name = record.fileName;
    table.insert_or_assign(std::move(name), std::move(record));
}

// Applies one photo's entries; true when the table changed.
bool Replay(const std::string& folder, const std::string& name, PhotoEntries& entries, RecordTable& table,
            const KnownWritten& knownWritten) {
    if (entries.records.empty()) return table.erase(name) > 0;
    if (knownWritten && knownWritten(name)) {
        Take(table, std::move(entries.records.back()), 0);
        return true;
    }
    PhotoState photo = ReadPhoto(folder + name);
    if (!photo.hasBlock) {
        Take(table, std::move(entries.records.back()), 0);
        return true;
    }
    for (auto it = entries.records.rbegin(); it != entries.records.rend(); ++it) {
        if (!SameEntries(ComparedEntries(*it), photo.entries)) continue;
        Take(table, std::move(*it), photo.changedNs);
        return true;
    }
    if (entries.removed) return table.erase(name) > 0;
    // The photo holds what no record says: whatever the backup file had, the
    // next scan must read the photo before it believes anything.
    auto found = table.find(name);
    if (found == table.end()) return false;
    found->second.modTime = 0;
    return true;
}

}  // namespace

bool ReplayJournal(const std::string& folder, std::vector<BackupRecord> entries, RecordTable& table,
                   const KnownWritten& knownWritten) {
    std::unordered_map<std::string, PhotoEntries> byName;
    std::vector<std::string> order;
    for (BackupRecord& entry : entries) {
        auto [it, fresh] = byName.try_emplace(entry.fileName);
        if (fresh) order.push_back(entry.fileName);
        if (entry.removed) {
            it->second = PhotoEntries{true, {}};
            continue;
        }
        it->second.records.push_back(std::move(entry));
    }
    bool changed = false;
    for (const std::string& name : order) changed = Replay(folder, name, byName[name], table, knownWritten) || changed;
    return changed;
}

}  // namespace backup
