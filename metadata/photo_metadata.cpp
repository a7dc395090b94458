// The program's own fields of a photo, kept in tags of its EXIF block.
#include "metadata/exif_data.h"

#include <cstdio>

#include "metadata/caption_lines.h"
#include "metadata/exif_tags.h"
#include "metadata/exif_text.h"
#include "metadata/local_time.h"
#include "platform/text_encoding.h"

namespace metadata {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kAsciiPrefix = "ASCII\0\0\0"sv;
constexpr std::string_view kUnicodePrefix = "UNICODE\0"sv;
constexpr std::uint16_t kTagImageDescription = 0x010E;

bool IsSevenBit(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A UNICODE comment is UTF-16 in the block's byte order; a byte-order mark
// written by some tools overrides that.
std::string UnicodeCommentText(std::string_view units, bool bigEndian) {
    if (units.starts_with("\xFF\xFE"sv) || units.starts_with("\xFE\xFF"sv)) {
        bigEndian = units[0] == '\xFE';
        units.remove_prefix(2);
    }
    return CleanWideText(units, bigEndian);
}

// "YYYY:MM:DD HH:MM:SS" as cameras write it, read without the C library's
// scanner; anything else is left to it.
bool ReadCameraTime(std::string_view text, int& year, int& month, int& day, int& hour, int& minute, int& second) {
    constexpr std::string_view kShape = "dddd:dd:dd dd:dd:dd";
    if (text.size() < kShape.size()) return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
    }
    auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
        return value;
    };
    year = number(0, 4);
    month = number(5, 2);
    day = number(8, 2);
    hour = number(11, 2);
    minute = number(14, 2);
    second = number(17, 2);
    return true;
}

void WriteOwnKeywords(ExifData& exif, std::string_view text) { exif.SetWideText(kIfd0, kTagXpKeywords, text); }

void WriteOwnCaption(ExifData& exif, std::string_view text) {
    // Both forms are UNDEFINED, as EXIF defines the tag; 7-bit text keeps the
    // ASCII form every reader knows, other text goes in the UNICODE form.
    ExifEntry comment{kExifIfd, kTagUserComment, kUndefined, 0, {}};
    if (IsSevenBit(text))
        comment.value = std::string(kAsciiPrefix) + std::string(text) + '\0';
    else
        comment.value = std::string(kUnicodePrefix) + platform::Utf8ToUtf16(text, exif.bigEndian);
    comment.count = static_cast<std::uint32_t>(comment.value.size());
    exif.Set(comment);
    exif.SetWideText(kIfd0, kTagXpComment, text);
}

// Other programs show a description as the caption: one that held the
// caption takes the new one, so that no reader shows the old. Only a text
// that no copy of the caption held (a camera's own note, never shown as the
// caption) stays when the caption is cleared.
void UpdateImageDescription(ExifData& exif, std::string_view caption) {
    auto description = exif.GetAscii(kIfd0, kTagImageDescription);
    if (!description || SameCaption(*description, caption)) return;
    auto held = [&](const std::optional<std::string>& copy) { return copy && SameCaption(*description, *copy); };
    if (IsBlank(caption) && !held(exif.OwnCaption()) && !held(exif.xmp.caption) && !held(exif.iptc.caption)) return;
    exif.SetText(kIfd0, kTagImageDescription, caption);
}

}  // namespace

bool IsPhotoFieldEntry(std::uint16_t directory, std::uint16_t tag) {
    if (directory == kIfd0) return tag == kTagXpKeywords || tag == kTagXpComment;
    if (directory != kExifIfd) return false;
    switch (tag) {
    case kTagUserComment:
    case kTagDateTimeOriginal:
    case kTagOriginalFileName:
    case kTagOldKeywords:
    case kTagNeedsWork:
    case kTagGrade:
        return true;
    default:
        return false;
    }
}

std::optional<std::string> ExifData::OwnKeywords() const {
    if (auto keywords = GetText(kIfd0, kTagXpKeywords)) return keywords;
    return GetAscii(kExifIfd, kTagOldKeywords);
}

std::optional<std::string> ExifData::GetKeywords() const { return UnionKeywords(OwnKeywords(), xmp, iptc); }

bool ExifData::KeywordCopiesDiffer() const { return metadata::KeywordCopiesDiffer(OwnKeywords(), xmp, iptc); }

void ExifData::SetKeywords(std::string_view text) {
    WriteOwnKeywords(*this, text);
    xmp.keywords = iptc.keywords = std::string(text);
}

std::optional<std::string> ExifData::GetCaption() const { return CaptionCopies().caption; }

CaptionChoice ExifData::CaptionCopies() const { return ChooseCaption(OwnCaption(), xmp, iptc); }

std::optional<std::string> ExifData::OwnCaption() const {
    if (auto caption = GetText(kIfd0, kTagXpComment)) return caption;
    const ExifEntry* comment = Find(kExifIfd, kTagUserComment);
    if (!comment) return std::nullopt;
    std::string_view value = comment->value;
    std::string text;
    if (value.starts_with(kAsciiPrefix))
        text = GetAsciiText(*comment, kAsciiPrefix.size());
    else if (value.starts_with(kUnicodePrefix))
        text = UnicodeCommentText(value.substr(kUnicodePrefix.size()), bigEndian);
    else
        return std::nullopt;  // a comment in another character code is no caption
    // Several cameras fill the comment with blanks; that is no caption.
    if (IsBlank(text)) return std::nullopt;
    return text;
}

void ExifData::SetCaption(std::string_view text) {
    UpdateImageDescription(*this, text);
    WriteOwnCaption(*this, text);
    xmp.caption = iptc.caption = std::string(text);
}

std::optional<std::string> ExifData::GetGrade() const { return GetAscii(kExifIfd, kTagGrade); }

void ExifData::SetGrade(std::string_view text) { SetText(kExifIfd, kTagGrade, text); }

std::optional<bool> ExifData::GetNeedsWork() const {
    auto text = GetAscii(kExifIfd, kTagNeedsWork);
    if (!text) return std::nullopt;
    return *text == "true";
}

void ExifData::SetNeedsWork(bool needsWork) { SetText(kExifIfd, kTagNeedsWork, needsWork ? "true" : "false"); }

std::optional<std::string> ExifData::GetOriginalFileName() const { return GetAscii(kExifIfd, kTagOriginalFileName); }

void ExifData::SetOriginalFileName(std::string_view text) { SetText(kExifIfd, kTagOriginalFileName, text); }

std::optional<std::time_t> ExifData::GetDateTaken() const {
    const ExifEntry* entry = Find(kExifIfd, kTagDateTimeOriginal);
    if (!entry || entry->format != kAscii || entry->value.size() < 19) return std::nullopt;
    int year, month, day, hour, minute, second;
    if (!ReadCameraTime(entry->value, year, month, day, hour, minute, second)) {
        std::string text = entry->value;  // sscanf needs the terminating zero
        if (std::sscanf(text.c_str(), "%04d:%02d:%02d %02d:%02d:%02d", &year, &month, &day, &hour, &minute,
                        &second) != 6)
            return std::nullopt;
    }
    return MakeLocalTime(year, month, day, hour, minute, second);
}

void ExifData::SetDateTaken(std::time_t time) {
    // 0 means no date and -1 one that cannot be represented: neither is 1970.
    if (time == 0 || time == -1) return;
    std::string text = FormatExifTime(time);
    if (!text.empty()) SetText(kExifIfd, kTagDateTimeOriginal, text);
}

int ExifData::GetOrientation() const {
    const ExifEntry* entry = Find(kIfd0, kTagOrientation);
    if (!entry || entry->format != kShort || entry->count < 1 || entry->value.size() < 2) return 1;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(entry->value[i]); };
    int value = IsBigEndian() ? (byte(0) << 8 | byte(1)) : (byte(1) << 8 | byte(0));
    return value >= 1 && value <= 8 ? value : 1;
}

void ExifData::SetOrientation(int orientation) {
    char high = static_cast<char>(orientation >> 8), low = static_cast<char>(orientation & 0xFF);
    Set({kIfd0, kTagOrientation, kShort, 1, IsBigEndian() ? std::string{high, low} : std::string{low, high}});
}

bool ExifData::Normalize() {
    int changes = 0;
    if (!Find(kIfd0, kTagXpKeywords)) {
        if (auto keywords = OwnKeywords()) {
            WriteOwnKeywords(*this, *keywords);
            ++changes;
        }
    }
    if (Remove(kExifIfd, kTagOldKeywords)) ++changes;
    if (!Find(kIfd0, kTagXpComment)) {
        if (auto caption = OwnCaption()) {
            WriteOwnCaption(*this, *caption);
            ++changes;
        }
    }
    // Captions use CR LF; one that came from a comment may have LF alone.
    if (auto caption = OwnCaption(); caption && caption->find('\n') != std::string::npos &&
                                     caption->find('\r') == std::string::npos) {
        WriteOwnCaption(*this, CaptionWithCrLf(*caption));
        ++changes;
    }
    return changes > 0 || needsRewrite;
}

}  // namespace metadata
