/*
 * Tests how EXIF text entries are read as ASCII or as UTF-16, and how ExifData::GetText chooses
 * between the two by an entry's format. They also cover how numeric and text values are formatted
 * for display, and how caption line breaks convert between the stored, CR LF and editing forms.
 * Text builds an entry in directory 0 with a count derived from its bytes, so each case states
 * only the raw value. Each table of cases runs through one loop that streams the input on failure,
 * so a failure names its case.
 */
#include <gtest/gtest.h>

#include "metadata/caption_lines.h"
#include "metadata/exif_data.h"
#include "metadata/exif_format.h"
#include "platform/text_encoding.h"
#include "tests/metadata/exif_fixtures.h"

namespace metadata {
namespace {

using namespace exif_fixtures;

ExifEntry Text(std::string value, int format = kAscii, std::uint16_t tag = 0x010E) {
    // Integer division drops a trailing partial value from the count: with 2-byte shorts, the
    // single byte "\x01" gives a count of 0.
    auto count = std::uint32_t(value.size() / FormatSize(format));
    return ExifEntry{0, tag, format, count, std::move(value)};
}

TEST(ExifText, AsciiTextTrimsAndKeepsEveryCharacterButControls) {
    // skip is how many leading bytes GetAsciiText passes over, 8 where the value starts with an
    // "ASCII" code padded with zeros.
    struct Case {
        std::string value;
        std::size_t skip;
        std::string text;
    } cases[] = {
        {"  Hi  \0"s, 0, "Hi  "},  // white space before the ending zero stays
        {"  Hi  "s, 0, "Hi"},
        {"Hi\r\nthere\0"s, 0, "Hi\r\nthere"},
        {"a\tb\x01" "c\x7F\0"s, 0, "abc"},
        {"Caf\xC3\xA9 \xE2\x82\xAC\0"s, 0, "Café €"},  // UTF-8 as it stands
        {"Caf\xE9 \x80\0"s, 0, "Café €"},                 // Windows-1252 bytes
        {"x\xC2\x85y"s, 0, "xy"},                         // a C1 control character
        {"ASCII\0\0\0Hello\0"s, 8, "Hello"},
        {"ASCII\0\0\0"s, 8, ""},
        {"   "s, 0, " "},
    };
    for (const auto& c : cases) EXPECT_EQ(GetAsciiText(Text(c.value), c.skip), c.text) << c.value;
}

TEST(ExifText, WideTextReadsUtf16LittleEndian) {
    std::string keywords = platform::Utf8ToUtf16("Strand;Ærø;海", false);
    EXPECT_EQ(GetWideText(Text(keywords + "\0\0"s, kByte)), "Strand;Ærø;海");
    std::string padded = platform::Utf8ToUtf16("  ", false) + keywords + platform::Utf8ToUtf16(" ", false);
    // Spaces around the keywords are trimmed here just as they are in ASCII text.
    EXPECT_EQ(GetWideText(Text(padded + "\0\0\0"s, kByte)), "Strand;Ærø;海");  // odd byte ignored
    EXPECT_EQ(GetWideText(Text("A\0\n\0B\0\x01\0"s, kByte)), "A\nB");
    // An ASCII-format entry, or a value shorter than one UTF-16 unit, reads as empty.
    EXPECT_EQ(GetWideText(Text("A\0"s, kAscii)), "");
    EXPECT_EQ(GetWideText(Text("A"s, kByte)), "");
}

// An undefined format or an absent tag gives an empty optional, and GetAscii refuses a byte-format
// entry.
TEST(ExifText, GetTextTakesAsciiOrBytesOnly) {
    ExifData exif;
    exif.Append(Text("Ascii\0"s, kAscii, 1));
    exif.Append(Text("W\0i\0d\0e\0\0\0"s, kByte, 2));
    exif.Append(Text("Undefined"s, kUndefined, 3));
    EXPECT_EQ(exif.GetText(0, 1), "Ascii");
    EXPECT_EQ(exif.GetText(0, 2), "Wide");
    EXPECT_FALSE(exif.GetText(0, 3));
    EXPECT_FALSE(exif.GetText(0, 4));
    EXPECT_FALSE(exif.GetAscii(0, 2));
}

// A negative denominator moves its sign to the numerator (1/-3, -2/-6), and a zero denominator
// prints the raw pair. INT32_MIN/-1 expects 2147483648.0, a quotient int32 cannot hold, so the
// division has to widen first.
TEST(ExifFormat, FormatRational) {
    struct Case {
        std::int32_t n, d;
        const char* text;
    } cases[] = {
        {1, 250, "0.004  (1/250)"}, {1, 3, "0.33333  (1/3)"}, {10, 3, "3.33333  (10/3)"},
        {28, 10, "2.8"},            {6, 1000, "0.006  (3/500)"}, {5, 1, "5.0"},
        {5, 0, "5/0"},              {0, 7, "0.0"},              {-1, 2, "-0.5"},
        {INT32_MIN, -1, "2147483648.0"}, {-1, 3, "-0.33333  (-1/3)"}, {1, -3, "-0.33333  (-1/3)"},
        {-2, -6, "0.33333  (1/3)"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatRational(c.n, c.d), c.text) << c.n << "/" << c.d;
}

TEST(ExifFormat, FormatValueShowsTheFirstValue) {
    // Passed to U16 and U32 for the value bytes and to FormatValue as the block's byte order, so
    // both agree.
    bool big = true;
    struct Case {
        ExifEntry entry;
        bool bigEndian;
        std::string text;
    } cases[] = {
        {Text(""s, kShort), false, ""},
        {Text(U16(1) + U16(2) + U16(3), kShort), false, "1"},
        {Text(U16(513, big), kShort), big, "513"},
        {Text(U32(70000), kLong), false, "70000"},
        {Text(U32(1) + U32(250), kRational), false, "0.004  (1/250)"},
        {Text(U32(-3, big) + U32(2, big), kSRational), big, "-1.5"},
        {Text("\xFE"s, kSByte), false, "-2"},
        {Text(U16(0xFFFE), kSShort), false, "-2"},
        {Text("\x05"s, kByte), false, "5"},
        {Text("\x01"s, kShort), false, ""},  // shorter than one value
        {Text("  Canon EOS\0junk"s), false, "Canon EOS"},
        {Text("Jos\xC3\xA9\nnext"s), false, "José"},
        {Text("ASCII\0\0\0Hello"s, kUndefined, 0x9286), false, "Hello"},
        {Text("UNICODE\0H\0i\0"s, kUndefined, 0x9286), false, ""},
        {Text("Nikon\0\x02\x10"s, kUndefined, 0x927C), false, ""},
        {Text(U32(0x3FC00000), kFloat), false, "1.500000"},
    };
    // Only the first of several numbers is shown. Text stops at its zero or its first line break,
    // with leading spaces trimmed.
    for (const auto& c : cases) EXPECT_EQ(FormatValue(c.entry, c.bigEndian), c.text) << c.text;
}

}  // namespace
// The form's CR LF line breaks, and the LF alone of an edit control.
TEST(CaptionLines, LineFeedsGetCarriageReturnsAndEditingShowsThemAlone) {
    struct Case {
        const char* stored;
        const char* withCrLf;
        const char* editing;
    } cases[] = {
        {"one\ntwo", "one\r\ntwo", "one\ntwo"},
        {"one\r\ntwo", "one\r\ntwo", "one\ntwo"},
        {"a\r\n\nb\n", "a\r\n\r\nb\r\n", "a\n\nb\n"},
        {"lone\rreturn", "lone\rreturn", "lone\rreturn"},
        {"\n\v\v\v\v\r\n", "\r\n\v\v\v\v\r\n", "\n\v\v\v\v\n"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptionWithCrLf(c.stored), c.withCrLf) << c.stored;
        EXPECT_EQ(CaptionForEditing(c.stored), c.editing) << c.stored;
        // Going to the editing form and back must restore the CR LF form exactly, lone CR and
        // vertical tabs included.
        EXPECT_EQ(CaptionWithCrLf(CaptionForEditing(c.withCrLf)), c.withCrLf) << "round trip of " << c.stored;
    }
}

}  // namespace metadata
