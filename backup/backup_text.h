#pragma once
// The text of a backup file: a fixed comment header, then one XML-like entry
// per photo with its EXIF block in hexadecimal and its modification time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backup/backup_record.h"

namespace platform {
class PositionalFile;
}

namespace backup {

extern const std::string_view kBackupHeader;

// The whole file for these records, in the order given, for records whose
// blocks are in memory (not left in a file, which may have changed since).
std::string FormatBackupText(const std::vector<const BackupRecord*>& records);

// Where the text of an entry's block (the exifBlock element's value) stands in
// what AppendEntry appended it to; size 0 when the entry has no block.
struct BlockTextPlace {
    std::size_t offset = 0, size = 0;
};

// What writing entries one after another reuses.
struct EntryBuffers {
    std::string scratch;      // a block read again from its file
    StoredTextCopier copier;  // texts copied from a file this program wrote
};

// One record's entry (or the lone line feed of a record without data). A
// block left in its file is read through `buffers`; false, with nothing
// appended, when that file no longer holds it.
bool AppendEntry(std::string& out, const BackupRecord& record, EntryBuffers& buffers, BlockTextPlace* place = nullptr);
// The same for a record whose block is in memory.
void AppendEntry(std::string& out, const BackupRecord& record);

// At least the length of a record's entry, for a text to be sized once.
std::size_t EntrySizeBound(const BackupRecord& record);

// An entry that says the record of `fileName` is gone: a journal's, which
// must say so where a backup file just leaves the entry out.
void AppendRemoval(std::string& out, const std::string& fileName);

using RecordSink = std::function<void(BackupRecord&&)>;
// Fills `out` with up to `size` further bytes of the text; 0 at its end.
using TextSource = std::function<std::size_t(char* out, std::size_t size)>;

// The file a source reads, when it stays open: the blocks read are then left
// there (StoredBlock) instead of being kept decoded.
struct TextFile {
    std::shared_ptr<const platform::PositionalFile> file;
    std::uint64_t offset = 0;  // where the source's first character stands in it
};

// Hands every record with a name and data (or a removal) to `sink`, in file order. False
// when the text does not start with the header. Reading stops at the first
// broken entry (keeping its record when it has a name and data); a record
// whose block cannot be decoded is dropped and reading goes on. The text is
// read in pieces, so that no more than about one entry and one piece of it
// are in memory at once. `readToEnd`, when given, tells whether reading went
// on to the end of the text.
bool ReadBackupText(const TextSource& source, const RecordSink& sink, bool* readToEnd = nullptr,
                    const TextFile* file = nullptr);
// The entries of a text that starts where one entry has just ended (what
// follows an "</entry>"), for reading a large file in parts. False when
// reading stopped before the end.
bool ReadBackupEntries(const TextSource& source, const RecordSink& sink, const TextFile* file = nullptr);

// Every entry ends at the first of these after its start, so when reading
// goes on past one of them, the text after it starts between two entries.
inline constexpr std::string_view kBackupEntryEnd = "</entry>";
// The same for a text in memory.
bool ReadBackupText(std::string_view text, const RecordSink& sink);

}  // namespace backup
