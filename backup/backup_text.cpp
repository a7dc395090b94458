#include "backup/backup_text.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "backup/hex_text.h"
#include "metadata/exif_data.h"
#include "metadata/jpeg_error.h"
#include "metadata/local_time.h"

namespace backup {

using namespace std::string_view_literals;

const std::string_view kBackupHeader =
    "<!-- \n"
    "     Backup information file created by Nabrel Photo Vantelo.\n"
    "\n"
    "     This file contains backups of the keyword, caption, date, and\n"
    "     other information for each photo in this directory. The\n"
    "     information is backed up so that, if it's overwritten by a\n"
    "     photo editing program, the Vantelo can restore it.\n"
    "\n"
    "     DO NOT MANUALLY CHANGE THE CONTENTS OF THIS FILE!\n"
    "-->\n"
    "\n"sv;

namespace {

constexpr std::string_view kEntryStart = "<entry>\n"sv;
constexpr std::string_view kRemovedElement = "removed"sv;

std::string FormatLocalTime(std::time_t time) {
    std::tm tm{};
    char text[64];
    if (!localtime_r(&time, &tm)) return {};
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm));
}

bool ParseLocalTime(std::string_view value, std::time_t& out) {
    std::string text(value);  // sscanf needs the terminating zero
    std::tm tm{};
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec) != 6)
        return false;
    // Any number scans; only a calendar time is one (and the year must not overflow below).
    if (tm.tm_year < 1 || tm.tm_year > 9999 || tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 ||
        tm.tm_mday > 31 || tm.tm_hour < 0 || tm.tm_hour > 23 || tm.tm_min < 0 || tm.tm_min > 59 || tm.tm_sec < 0 ||
        tm.tm_sec > 60)
        return false;
    out = metadata::LocalTimeAsLibrary(tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return true;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

enum class EntryResult { Ok, Broken, BadBlock };

// A checked block of a file that stays open is left there; one of text in
// memory is copied.
BlockBytes KeepBlock(const TextFile* file, std::string_view bytes, std::uint64_t textOffset, std::size_t textSize) {
    if (!file) return BlockBytes(std::string(bytes));
    return BlockBytes(
        std::make_shared<const StoredBlock>(file->file, file->offset + textOffset, textSize, bytes.size()));
}

// Decodes an exifBlock value where it stands and takes it into the record
// once it has proved readable; false for a block that cannot be parsed. The
// block is walked in full, as a later parse will walk it; of its entries only
// the photo's own fields are kept beside its bytes. `offset` is the value's
// place in the text.
bool TakeBlock(char* value, std::size_t size, std::uint64_t offset, BackupRecord& record, const TextFile* file) {
    std::string_view bytes(value, DecodeHexInPlace(value, size));
    bool first = record.exifBlock.empty();
    metadata::ExifData exif;
    std::size_t found = 0;
    try {
        if (!first) exif.Parse(record.exifBlock);
        exif.ParseSome(bytes, first ? metadata::IsPhotoFieldEntry : nullptr, &found);
    } catch (const metadata::JpegError&) {
        return false;
    }
    if (found == 0 && exif.IsEmpty()) return true;
    if (first) {
        record.exifBlock = KeepBlock(file, bytes, offset, size);
        record.fields = std::make_shared<const metadata::ExifData>(std::move(exif));
    } else {
        // A second block in one entry adds its entries to the first one's,
        // in the first one's byte order: the parse turns the numbers of a
        // block of the other order (one camera writes Intel, another Motorola).
        record.exifBlock = BlockBytes(exif.BuildBlock(false));
        record.fields.reset();
    }
    return true;
}

// The elements between "<entry>\n" and "</entry>", which start at `offset` of the text.
EntryResult ReadEntryBody(char* base, std::size_t size, std::uint64_t offset, BackupRecord& record,
                          const TextFile* file) {
    std::string_view body(base, size);
    std::size_t at = 0;
    for (;;) {
        at = SkipSpace(body, at);
        if (at == body.size()) return EntryResult::Ok;
        if (body[at] != '<') return EntryResult::Broken;
        std::size_t nameEnd = body.find('>', at + 1);
        if (nameEnd == std::string_view::npos) return EntryResult::Broken;
        std::string_view name = body.substr(at + 1, nameEnd - at - 1);
        std::string closing = "</" + std::string(name) + ">";
        std::size_t valueStart = nameEnd + 1;
        std::size_t valueEnd = body.find(closing, valueStart);
        if (valueEnd == std::string_view::npos) return EntryResult::Broken;
        std::string_view value = body.substr(valueStart, valueEnd - valueStart);
        at = valueEnd + closing.size();
        if (name == "filename") {
            record.fileName = value;
        } else if (name == "exifBlock") {
            if (!TakeBlock(base + valueStart, value.size(), offset + valueStart, record, file))
                return EntryResult::BadBlock;
        } else if (name == "modTime") {
            if (!ParseLocalTime(value, record.modTime)) return EntryResult::Broken;
        } else if (name == kRemovedElement) {
            record.removed = true;
        }
        // Other elements (of a later version, say) are passed over.
    }
}

}  // namespace

bool AppendEntry(std::string& out, const BackupRecord& record, EntryBuffers& buffers, BlockTextPlace* place) {
    // A block still in a file this program wrote is copied as it stands there,
    // which is what writing its bytes again would give; any other is read and
    // written anew.
    const StoredBlock* stored = record.exifBlock.Stored();
    bool copy = stored && stored->IsAsWritten();
    std::string_view block;
    if (!copy && !record.exifBlock.Read(buffers.scratch, block)) return false;
    if (record.HasData()) {
        std::size_t entryStart = out.size();
        out += "<entry>\n  <filename>";
        out += record.fileName;
        out += "</filename>\n";
        if (!record.exifBlock.empty()) {
            out += "  <exifBlock>";
            std::size_t start = out.size();
            if (!copy) {
                out += "\n    ";
                AppendHexLines(out, block);
                out += "\n  ";
            } else if (!buffers.copier.Append(*stored, out)) {
                out.resize(entryStart);
                return false;
            }
            if (place) *place = {start, out.size() - start};
            out += "</exifBlock>\n";
        }
        if (record.modTime != 0) {
            out += "  <modTime>";
            out += FormatLocalTime(record.modTime);
            out += "</modTime>\n";
        }
        out += "</entry>\n\n";
    }
    out += '\n';
    return true;
}

std::size_t EntrySizeBound(const BackupRecord& record) {
    // Three characters a byte and an indent a line for the block, and room
    // for the markup and the time.
    constexpr std::size_t kMarkup = 256;
    return record.fileName.size() + 4 * record.exifBlock.size() + kMarkup;
}

void AppendEntry(std::string& out, const BackupRecord& record) {
    EntryBuffers buffers;
    AppendEntry(out, record, buffers);
}

void AppendRemoval(std::string& out, const std::string& fileName) {
    out += kEntryStart;
    out += "  <filename>";
    out += fileName;
    out += "</filename>\n  <";
    out += kRemovedElement;
    out += ">yes</";
    out += kRemovedElement;
    out += ">\n</entry>\n\n\n";
}

std::string FormatBackupText(const std::vector<const BackupRecord*>& records) {
    std::string out(kBackupHeader);
    EntryBuffers buffers;
    for (const BackupRecord* record : records) AppendEntry(out, *record, buffers);
    return out;
}

namespace {

// The unread part of the text, read from the source a piece at a time into
// one buffer that is reused (and grown only for an entry longer than it).
class TextWindow {
public:
    explicit TextWindow(const TextSource& source) : m_source(source) {}

    std::string_view Rest() const { return std::string_view(m_buffer.get() + m_at, m_size - m_at); }
    // Where the unread part starts, counted from the start of the source.
    std::uint64_t Offset() const { return m_dropped + m_at; }
    char* Data() { return m_buffer.get() + m_at; }
    void Advance(std::size_t count) { m_at += count; }

    // Reads on until `count` bytes are unread or the text has ended.
    void Want(std::size_t count) {
        while (Rest().size() < count && More()) {}
    }
    // Passes white space; false at the end of the text.
    bool SkipSpace() {
        for (;;) {
            while (m_at < m_size && IsSpace(m_buffer[m_at])) ++m_at;
            if (m_at < m_size) return true;
            if (!More()) return false;
        }
    }
    // Where `what` starts, counted from the unread part, reading on as needed.
    std::size_t Find(std::string_view what) {
        std::size_t from = 0;
        for (;;) {
            std::size_t found = Rest().find(what, from);
            if (found != std::string_view::npos) return found;
            std::size_t size = Rest().size();
            from = size >= what.size() ? size - what.size() + 1 : 0;
            if (!More()) return std::string_view::npos;
        }
    }

private:
    // Appends the next piece, dropping what has been read.
    bool More() {
        if (m_ended) return false;
        std::size_t unread = m_size - m_at;
        if (unread + kPiece > m_capacity) {
            // Never zero-filled: only what the source wrote is ever looked at.
            std::size_t capacity = std::max(2 * m_capacity, unread + kPiece);
            std::unique_ptr<char[]> grown(new char[capacity]);
            std::copy_n(m_buffer.get() + m_at, unread, grown.get());
            m_buffer = std::move(grown);
            m_capacity = capacity;
        } else {
            std::copy_n(m_buffer.get() + m_at, unread, m_buffer.get());
        }
        m_dropped += m_at;
        m_at = 0;
        m_size = unread;
        std::size_t got = m_source(m_buffer.get() + m_size, kPiece);
        m_size += got;
        m_ended = got == 0;
        return !m_ended;
    }

    static constexpr std::size_t kPiece = std::size_t(1) << 20;
    const TextSource& m_source;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0, m_size = 0, m_at = 0;
    std::uint64_t m_dropped = 0;  // what the source gave before the buffer's start
    bool m_ended = false;
};

}  // namespace

namespace {

// Entries up to the end of the text; false when reading stopped before it.
bool ReadEntries(TextWindow& text, const RecordSink& sink, const TextFile* file) {
    while (text.SkipSpace()) {
        // An entry written with CR LF line ends does not match and ends the reading.
        text.Want(kEntryStart.size());
        if (!text.Rest().starts_with(kEntryStart)) return false;
        text.Advance(kEntryStart.size());
        std::size_t end = text.Find(kBackupEntryEnd);
        if (end == std::string_view::npos) return false;
        BackupRecord record;
        EntryResult result = ReadEntryBody(text.Data(), end, text.Offset(), record, file);
        text.Advance(end + kBackupEntryEnd.size());
        if (result == EntryResult::BadBlock) continue;
        if (!record.fileName.empty() && (record.HasData() || record.removed)) sink(std::move(record));
        if (result == EntryResult::Broken) return false;
    }
    return true;
}

}  // namespace

bool ReadBackupText(const TextSource& source, const RecordSink& sink, bool* readToEnd, const TextFile* file) {
    metadata::LocalTimeBatch times;  // most photos of a folder share their hours
    TextWindow text(source);
    text.Want(kBackupHeader.size());
    if (!text.Rest().starts_with(kBackupHeader)) return false;
    text.Advance(kBackupHeader.size());
    bool whole = ReadEntries(text, sink, file);
    if (readToEnd) *readToEnd = whole;
    return true;
}

bool ReadBackupEntries(const TextSource& source, const RecordSink& sink, const TextFile* file) {
    metadata::LocalTimeBatch times;
    TextWindow text(source);
    return ReadEntries(text, sink, file);
}

bool ReadBackupText(std::string_view text, const RecordSink& sink) {
    TextSource source = [&text](char* out, std::size_t size) {
        std::size_t count = std::min(size, text.size());
        text.copy(out, count);
        text.remove_prefix(count);
        return count;
    };
    return ReadBackupText(source, sink);
}

}  // namespace backup
