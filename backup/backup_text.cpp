#include "backup/backup_text.h"

#include <cstdio>

#include "backup/hex_text.h"
#include "metadata/exif_data.h"
#include "metadata/jpeg_error.h"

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
constexpr std::string_view kEntryEnd = "</entry>"sv;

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
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;  // daylight saving as the time library decides
    out = std::mktime(&tm);
    return true;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

enum class EntryResult { Ok, Broken, BadBlock };

// Decodes an exifBlock value where it stands and takes it into the record
// once it has proved readable; false for a block that cannot be parsed.
bool TakeBlock(char* value, std::size_t size, BackupRecord& record) {
    std::string_view bytes(value, DecodeHexInPlace(value, size));
    metadata::ExifData exif;
    try {
        if (!record.exifBlock.empty()) exif.Parse(record.exifBlock);
        exif.Parse(bytes);
    } catch (const metadata::JpegError&) {
        return false;
    }
    if (exif.IsEmpty()) return true;
    // A second block in one entry adds its entries to the first one's.
    if (record.exifBlock.empty()) record.exifBlock.assign(bytes);
    else record.exifBlock = exif.BuildBlock();
    return true;
}

// The elements between "<entry>\n" and "</entry>".
EntryResult ReadEntryBody(char* base, std::size_t size, BackupRecord& record) {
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
            if (!TakeBlock(base + valueStart, value.size(), record)) return EntryResult::BadBlock;
        } else if (name == "modTime") {
            if (!ParseLocalTime(value, record.modTime)) return EntryResult::Broken;
        }
        // Other elements (of a later version, say) are passed over.
    }
}

}  // namespace

void AppendEntry(std::string& out, const BackupRecord& record) {
    if (record.HasData()) {
        out += "<entry>\n  <filename>";
        out += record.fileName;
        out += "</filename>\n";
        if (!record.exifBlock.empty()) {
            out += "  <exifBlock>\n    ";
            AppendHexLines(out, record.exifBlock);
            out += "\n  </exifBlock>\n";
        }
        if (record.modTime != 0) {
            out += "  <modTime>";
            out += FormatLocalTime(record.modTime);
            out += "</modTime>\n";
        }
        out += "</entry>\n\n";
    }
    out += '\n';
}

std::string FormatBackupText(const std::vector<const BackupRecord*>& records) {
    std::string out(kBackupHeader);
    for (const BackupRecord* record : records) AppendEntry(out, *record);
    return out;
}

bool ReadBackupText(std::string& text, const RecordSink& sink) {
    if (!std::string_view(text).starts_with(kBackupHeader)) return false;
    std::string_view view(text);
    std::size_t at = kBackupHeader.size();
    for (;;) {
        at = SkipSpace(view, at);
        // An entry written with CR LF line ends does not match and ends the reading.
        if (!view.substr(at).starts_with(kEntryStart)) break;
        at += kEntryStart.size();
        std::size_t end = view.find(kEntryEnd, at);
        if (end == std::string_view::npos) break;
        BackupRecord record;
        EntryResult result = ReadEntryBody(text.data() + at, end - at, record);
        at = end + kEntryEnd.size();
        if (result == EntryResult::BadBlock) continue;
        if (!record.fileName.empty() && record.HasData()) sink(std::move(record));
        if (result == EntryResult::Broken) break;
    }
    return true;
}

}  // namespace backup
