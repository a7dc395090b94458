// The backup file's name and text: the folder hash, the entry layout byte for
// byte, the reading rules for damaged or foreign files, and an entry's two
// blocks of two byte orders merged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "backup/backup_file_name.h"
#include "backup/backup_store.h"
#include "backup/backup_text.h"
#include "backup/hex_text.h"
#include "backup/photo_repair.h"
#include "tests/backup/backup_fixtures.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/temp_dir.h"

using namespace backup;
using namespace std::string_literals;
using namespace backup_fixtures;

namespace {

// Collects each record ReadBackupText passes to the callback. When headerOk is given, it receives
// the return value, which the header tests show is false for a rejected header.
std::vector<BackupRecord> ReadAll(std::string text, bool* headerOk = nullptr) {
    std::vector<BackupRecord> records;
    bool ok = ReadBackupText(text, [&](BackupRecord&& r) { records.push_back(std::move(r)); });
    if (headerOk) *headerOk = ok;
    return records;
}

// Builds entry text in the writer's layout: the entry tag, an indented filename, the body, the
// closing tag, then two blank lines.
std::string Entry(const std::string& name, const std::string& body) {
    return "<entry>\n  <filename>" + name + "</filename>\n" + body + "</entry>\n\n\n";
}

// The 56-byte block of "Canon" as hex lines.
const std::string kCanonHex =
    "  <exifBlock>\n"
    "    45 78 69 66 00 00 49 49 2A 00 08 00 00 00 01 00 0F 01 02 00 06 00 00 00\n"
    "    1A 00 00 00 00 00 00 00 43 61 6E 6F 6E 00 00 00 00 00 00 00 00 00 00 00\n"
    "    00 00 00 00 00 00 00 00 \n"
    "  </exifBlock>\n";

}  // namespace

TEST(BackupFileName, HashFoldsLetterCaseAndCountsHighBytesAsNegative) {
    struct Case { std::string folder, name; } cases[] = {
        {"C:\\Photos\\", "Captions-BFC4C846.tdb"},
        {"c:\\photos\\", "Captions-BFC4C846.tdb"},
        {"C:\\", "Captions-BD131FAD.tdb"},
        // UTF-8 "/home/été/": the bytes 0xC3 0xA9 add -61 and -87.
        {"/home/\xC3\xA9t\xC3\xA9/", "Captions-8B798924.tdb"},
    };
    // The first two folders differ only in letter case and give the same name;
    // VisibleBackupFileName has no leading dot.
    for (const auto& c : cases) EXPECT_EQ(VisibleBackupFileName(c.folder), c.name) << c.folder;
    // BackupFileName is the same name with a dot in front.
    EXPECT_EQ(BackupFileName("C:\\Photos\\"), ".Captions-BFC4C846.tdb");
}

TEST(BackupText, EntryOfTheWorkedExampleByteForByte) {
    BackupRecord record{"IMG_0001.JPG", MakeBlock("Canon").BuildBlock(), LocalTime(2003, 7, 14, 18, 30, 5)};
    std::string out;
    AppendEntry(out, record);
    // The expected text is the block's hex lines, then the time written as YYYY-MM-DD hh:mm:ss.
    EXPECT_EQ(out, Entry("IMG_0001.JPG", kCanonHex + "  <modTime>2003-07-14 18:30:05</modTime>\n"));
}

TEST(BackupText, HexLinesOf24And25Bytes) {
    std::string line24;
    // 24 pairs separated by single spaces.
    for (int i = 0; i < 24; ++i) line24 += (i ? " " : "") + std::string("0A");
    std::string out;
    AppendHexLines(out, std::string(24, '\x0A'));
    // A 24-byte block ends with a trailing space and no line end.
    EXPECT_EQ(out, line24 + " ");
    out.clear();
    AppendHexLines(out, std::string(24, '\x0A') + "\xFF");
    // The 25th byte starts a new line: the 24th pair's space becomes "\n", followed by a
    // four-space indent before "FF ".
    EXPECT_EQ(out, line24 + "\n    FF ");
}

TEST(BackupText, EveryByteValueComesBackFromItsHexLines) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    std::string out = "prefix";
    AppendHexLines(out, bytes);
    // AppendHexLines appends after what is already there: 6 characters of "prefix", then 12 for
    // four pairs.
    EXPECT_EQ(out.substr(0, 6 + 12), "prefix00 01 02 03 ");
    std::string lastLine = "\n    ";
    for (char digit : std::string("0123456789ABCDEF")) lastLine += std::string("F") + digit + " ";
    // 256 = 10 × 24 + 16, which gives ten full lines and a last line of 16 pairs, joined by ten
    // line ends.
    EXPECT_EQ(out.substr(out.size() - lastLine.size()), lastLine) << "256 bytes end with a line of 16 pairs";
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 10);
    std::string text = out.substr(6);
    // DecodeHexInPlace writes the bytes over the start of the text and returns their count, so the
    // first part must equal all 256 values.
    EXPECT_EQ(text.substr(0, DecodeHexInPlace(text.data(), text.size())), bytes);
}

TEST(BackupText, HexLinesOfEveryLengthUpToThreeLines) {
    for (std::size_t size = 1; size <= 3 * 24 + 1; ++size) {
        std::string bytes, expected;
        for (std::size_t i = 0; i < size; ++i) {
            // i * 37 + 11, truncated to a char, spreads the byte values across each block.
            bytes += static_cast<char>(i * 37 + 11);
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02X ", static_cast<unsigned char>(bytes.back()));
            // A full line's last space turns into its line end.
            if (i > 0 && i % 24 == 0) expected.back() = '\n', expected += "    ";
            expected += pair;
        }
        std::string out;
        AppendHexLines(out, bytes);
        EXPECT_EQ(out, expected) << size << " bytes";
    }
}

TEST(BackupText, EntriesWithOnlyATimeOrWithNothing) {
    BackupRecord timeOnly{"a.jpg", {}, LocalTime(2010, 1, 2, 3, 4, 5)}, nothing{"b.jpg", {}, 0};
    std::string out;
    AppendEntry(out, timeOnly);
    // With no block, only the modTime element is written.
    EXPECT_EQ(out, Entry("a.jpg", "  <modTime>2010-01-02 03:04:05</modTime>\n"));
    out.clear();
    AppendEntry(out, nothing);
    // A record with neither block nor time gives a lone "\n" and no entry.
    EXPECT_EQ(out, "\n");
}

TEST(BackupText, WrittenTextReadsBack) {
    BackupRecord a{"a.jpg", MakeBlock("Alpha").BuildBlock(), LocalTime(2011, 5, 6, 7, 8, 9)};
    BackupRecord b{"b.jpg", {}, LocalTime(2012, 1, 1, 0, 0, 0)};
    BackupRecord c{"c.jpg", {}, 0};
    // FormatBackupText takes pointers to the records, written in the order given.
    auto records = ReadAll(FormatBackupText({&a, &b, &c}));
    ASSERT_EQ(records.size(), 2u) << "a record without data is not written";
    EXPECT_EQ(records[0].fileName, "a.jpg");
    EXPECT_EQ(records[0].exifBlock, a.exifBlock);
    EXPECT_EQ(records[0].modTime, a.modTime);
    // A freshly read record starts with used false.
    EXPECT_FALSE(records[0].used);
    EXPECT_EQ(records[1].fileName, "b.jpg");
    EXPECT_TRUE(records[1].exifBlock.empty());
    EXPECT_EQ(records[1].modTime, b.modTime);
}

TEST(BackupText, ForeignButReadableVariants) {
    std::string lower = kCanonHex;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // Lower-cases the whole element, then puts the two tag names back as the writer spells them,
    // so only the hex digits differ from the writer's output.
    lower.replace(lower.find("<exifblock>"), 11, "<exifBlock>");
    lower.replace(lower.find("</exifblock>"), 12, "</exifBlock>");
    // The second entry adds an unknown comment element before its block.
    auto records = ReadAll(std::string(kBackupHeader) + Entry("low.jpg", lower) +
                           Entry("future.jpg", "  <comment>made by a later version</comment>\n" + kCanonHex));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(MakeOf(records[0].exifBlock), "Canon") << "lower-case hex";
    EXPECT_EQ(MakeOf(records[1].exifBlock), "Canon") << "unknown element ignored";
}

TEST(BackupText, RejectedHeaders) {
    std::string crlf;
    // Replaces every line end of the header with CR LF.
    for (char ch : kBackupHeader) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    bool ok = true;
    // The CR LF header is rejected, so nothing is read and ReadBackupText returns false; empty
    // text is rejected the same way.
    EXPECT_TRUE(ReadAll(crlf + Entry("a.jpg", kCanonHex), &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(ReadAll("", &ok).empty());
    EXPECT_FALSE(ok);
}

TEST(BackupText, BrokenEntriesEndTheReadingAndKeepWhatCameBefore) {
    std::string good = Entry("good.jpg", kCanonHex);
    std::string after = Entry("after.jpg", kCanonHex);
    // kept lists the names expected back. last marks a broken entry that runs to the end of the
    // text, so nothing is appended after it.
    struct Case { const char* what; std::string broken; std::vector<std::string> kept; bool last = false; } cases[] = {
        {"modTime that does not scan", Entry("bad.jpg", kCanonHex + "  <modTime>yesterday</modTime>\n"),
         {"good.jpg", "bad.jpg"}},
        {"modTime that is no calendar time", Entry("bad.jpg", kCanonHex + "  <modTime>-2147483648-01-01 00:00:00</modTime>\n"),
         {"good.jpg", "bad.jpg"}},
        {"modTime with a month out of range", Entry("bad.jpg", kCanonHex + "  <modTime>2003--2147483648-01 00:00:00</modTime>\n"),
         {"good.jpg", "bad.jpg"}},
        {"element without its closing tag", Entry("bad.jpg", "  <modTime>2003-01-01 00:00:00\n"), {"good.jpg"}},
        {"text outside an element", Entry("bad.jpg", "  stray\n" + kCanonHex), {"good.jpg"}},
        {"entry with CR LF line ends", "<entry>\r\n  <filename>bad.jpg</filename>\r\n</entry>\r\n", {"good.jpg"}},
        // A hex run that never ends: nothing closes it before the end of the file.
        {"endless hex run", "<entry>\n  <filename>bad.jpg</filename>\n  <exifBlock>\n" + std::string(1 << 20, 'A'),
         {"good.jpg"}, true},
    };
    // Each broken entry sits between two good ones. Reading stops there, so after.jpg never
    // appears. When only the time fails to scan or convert, the broken entry itself is still
    // delivered.
    for (const auto& c : cases) {
        auto records = ReadAll(std::string(kBackupHeader) + good + c.broken + (c.last ? "" : after));
        std::vector<std::string> names;
        for (const auto& r : records) names.push_back(r.fileName);
        EXPECT_EQ(names, c.kept) << c.what;
    }
}

TEST(BackupText, BlockThatMakesTheParserRaiseIsDroppedAndReadingGoesOn) {
    // IFD0 said to lie far outside the block: the parser raises its out-of-range error.
    std::string bad = "  <exifBlock>\n    45 78 69 66 00 00 49 49 2A 00 00 FF FF FF 01 00 \n  </exifBlock>\n";
    auto records = ReadAll(std::string(kBackupHeader) + Entry("a.jpg", kCanonHex) +
                           Entry("bad.jpg", bad + "  <modTime>2003-01-01 00:00:00</modTime>\n") +
                           Entry("c.jpg", kCanonHex));
    // The entry whose block makes the parser raise is dropped along with its time, and reading
    // goes on to c.jpg.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fileName, "a.jpg");
    EXPECT_EQ(records[1].fileName, "c.jpg");
}

namespace {

// The decoding rule stated plainly: white space between pairs is passed
// over, and the first thing that is not a pair of digits ends the bytes.
std::string DecodePairsPlainly(std::string_view text) {
    // Maps a hex digit of either case to 0–15, and any other character to -1.
    auto value = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        // ' ' and '\t' through '\r' are the characters isspace accepts in the C locale.
        if (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')) {
            ++i;
        } else if (i + 1 < text.size() && value(text[i]) >= 0 && value(text[i + 1]) >= 0) {
            // The first digit fills the upper four bits, so "4F" gives 0x4F.
            bytes += static_cast<char>(value(text[i]) << 4 | value(text[i + 1]));
            i += 2;
        } else {
            break;
        }
    }
    return bytes;
}

}  // namespace

TEST(BackupText, HexOfAnyShapeDecodesAsPairByPair) {
    // Long runs of written lines with damage of every kind dropped in: other
    // white space, lower case, missing gaps, a stray character.
    std::string bytes;
    // 2000 bytes of varied values, enough for 84 written lines.
    for (int i = 0; i < 2000; ++i) bytes += static_cast<char>(i * 131 + i / 7);
    std::string written;
    AppendHexLines(written, bytes);
    unsigned seed = 12345;
    // A fixed seed makes every run apply the same damage in the same places.
    auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 300; ++round) {
        // Each round takes a random prefix of the written text, which may cut a pair in half.
        std::string text = written.substr(0, next() % written.size());
        // Up to three changes a round.
        for (int change = 0, count = static_cast<int>(next() % 4); change < count; ++change) {
            std::size_t at = next() % (text.size() + 1);
            // The empty entry deletes a character instead of inserting one.
            const char* damage[] = {"\t", "\r\n", "ab", "  ", "G", "", "0", "f\n"};
            std::string with = damage[next() % 8];
            if (with.empty() && at < text.size()) text.erase(at, 1);
            else text.insert(at, with);
        }
        // The plain decoder is the reference that DecodeHexInPlace must match exactly.
        std::string expected = DecodePairsPlainly(text);
        std::string decoded = text;
        decoded.resize(DecodeHexInPlace(decoded.data(), decoded.size()));
        ASSERT_EQ(decoded, expected) << "round " << round;
    }
}

TEST(BackupText, ReadingInPiecesOfAnySizeGivesTheSameRecords) {
    BackupRecord a{"a.jpg", MakeBlock("Alpha").BuildBlock(), LocalTime(2011, 5, 6, 7, 8, 9)};
    BackupRecord b{"b.jpg", {}, LocalTime(2012, 1, 1, 0, 0, 0)};
    BackupRecord c{"c.jpg", MakeBlock("Gamma").BuildBlock(), 0};
    // The last entry is cut short: it must be dropped however the text arrives.
    std::string text = FormatBackupText({&a, &b, &c}) + "<entry>\n  <filename>d.jpg</filename>\n  <modTi";
    // Piece sizes include single bytes, sizes around 8, and one larger than the whole text.
    for (std::size_t piece : {1u, 2u, 7u, 8u, 9u, 100u, 1u << 20}) {
        std::string_view rest = text;
        // The source fills out with at most size bytes, never more than piece per call, and
        // returns the count, which is 0 once the text is used up.
        TextSource source = [&](char* out, std::size_t size) {
            std::size_t count = std::min({size, piece, rest.size()});
            rest.copy(out, count);
            rest.remove_prefix(count);
            return count;
        };
        std::vector<BackupRecord> records;
        ASSERT_TRUE(ReadBackupText(source, [&](BackupRecord&& r) { records.push_back(std::move(r)); }));
        // The cut-short d.jpg entry is dropped for every piece size, and the header still counts
        // as read.
        ASSERT_EQ(records.size(), 3u) << "pieces of " << piece;
        EXPECT_EQ(records[0].exifBlock, a.exifBlock);
        EXPECT_EQ(records[1].modTime, b.modTime);
        EXPECT_EQ(records[2].fileName, "c.jpg");
        EXPECT_EQ(records[2].exifBlock, c.exifBlock);
    }
}

namespace {

// Wraps a raw block as an exifBlock element in the writer's layout, including the indent of the
// first hex line.
std::string HexElement(std::string_view block) {
    std::string out = "  <exifBlock>\n    ";
    AppendHexLines(out, block);
    return out + "\n  </exifBlock>\n";
}

// One value of a camera's block: a text as it stands, then numbers.
struct CameraValue {
    std::uint16_t directory, tag;
    int format;
    std::string text;
    std::vector<std::uint32_t> numbers;
    std::string exifTool;  // what exiftool -n reads
    // name is the tag name given to exiftool and printed in its output.
    const char* name;

    // SHORTs, and the UTF-16 units of an UNDEFINED comment, take two bytes each; other numbers four.
    std::string Bytes(bool big) const {
        bool twoBytes = format == metadata::kShort || format == metadata::kUndefined;
        std::string bytes = text;
        // Numbers follow the text, each written in the byte order chosen by big.
        for (std::uint32_t n : numbers) bytes += twoBytes ? exif_fixtures::U16(n, big) : exif_fixtures::U32(n, big);
        return bytes;
    }
};

// Every number of these differs from itself with its bytes turned.
const std::vector<CameraValue> kCameraValues = {
    {metadata::kIfd0, 0x010F, metadata::kAscii, "NIKON CORPORATION\0"s, {}, "NIKON CORPORATION", "Make"},
    {metadata::kIfd0, 0x0110, metadata::kAscii, "NIKON D70\0"s, {}, "NIKON D70", "Model"},
    {metadata::kIfd0, 0x011A, metadata::kRational, "", {300, 1}, "300", "XResolution"},
    {metadata::kIfd0, 0x0128, metadata::kShort, "", {2}, "2", "ResolutionUnit"},
    {metadata::kExifIfd, 0x829A, metadata::kRational, "", {1, 250}, "0.004", "ExposureTime"},
    {metadata::kExifIfd, 0x829D, metadata::kRational, "", {56, 10}, "5.6", "FNumber"},
    {metadata::kExifIfd, 0x8827, metadata::kShort, "", {200}, "200", "ISO"},
    {metadata::kExifIfd, 0x9000, metadata::kUndefined, "0221", {}, "0221", "ExifVersion"},
    {metadata::kExifIfd, 0x9204, metadata::kSRational, "", {std::uint32_t(-3), 2}, "-1.5", "ExposureCompensation"},
    {metadata::kExifIfd, 0x9286, metadata::kUndefined, "UNICODE\0"s, {'Z', 'w', 0xF6, 'l', 'f'}, "Zw\xC3\xB6lf",
     "UserComment"},
    {metadata::kGpsIfd, 0x0000, metadata::kByte, "\x02\x02\x00\x00"s, {}, "2 2 0 0", "GPSVersionID"},
    {metadata::kGpsIfd, 0x0001, metadata::kAscii, "N\0"s, {}, "N", "GPSLatitudeRef"},
    {metadata::kGpsIfd, 0x0002, metadata::kRational, "", {51, 1, 30, 1, 36, 1}, "51.51", "GPSLatitude"},
};

// A camera's block holding the values above, in its byte order.
std::string CameraBlock(bool big) {
    metadata::ExifData exif;
    // bigEndian sets the byte order that BuildBlock writes.
    exif.bigEndian = big;
    for (const CameraValue& v : kCameraValues)
        exif.Append(exif_fixtures::MakeEntry(v.directory, v.tag, v.format, v.Bytes(big)));
    return exif.BuildBlock(false);
}

// An editor's block that turned the photo: Orientation 6 alone.
std::string TurnedBlock(bool big) {
    metadata::ExifData exif;
    exif.bigEndian = big;
    exif.Append(exif_fixtures::MakeEntry(metadata::kIfd0, 0x0112, metadata::kShort, exif_fixtures::U16(6, big)));
    return exif.BuildBlock(false);
}

}  // namespace

// One camera writes Intel order, another Motorola; an entry holding a block
// of each merges into one block of the first one's order that reads every
// value right, in the program and in a photo it is restored into.
TEST(BackupText, EntryWithBlocksOfBothByteOrdersMergesIntoOneThatReadsRight) {
    // Runs once with each byte order first; the merged block must take the first block's order.
    for (bool firstBig : {false, true}) {
        const char* what = firstBig ? "Motorola block first" : "Intel block first";
        // The turned block is written in one order, and the camera block after it in the other.
        std::string text = std::string(kBackupHeader) +
                           Entry("merged.jpg", HexElement(TurnedBlock(firstBig)) + HexElement(CameraBlock(!firstBig)));
        auto records = ReadAll(text);
        ASSERT_EQ(records.size(), 1u) << what;
        metadata::ExifData merged;
        // The entry's two blocks come back as a single block that parses.
        ASSERT_TRUE(merged.Parse(records[0].exifBlock)) << what;
        EXPECT_EQ(merged.IsBigEndian(), firstBig) << what;
        ASSERT_TRUE(merged.Find(metadata::kIfd0, 0x0112)) << what;
        EXPECT_EQ(merged.Find(metadata::kIfd0, 0x0112)->value, exif_fixtures::U16(6, firstBig)) << what;
        EXPECT_EQ(MakeOf(merged), "NIKON CORPORATION") << what;
        EXPECT_EQ(merged.GetCaption(), "Zw\xC3\xB6lf") << what;
        for (const CameraValue& v : kCameraValues) {
            const metadata::ExifEntry* entry = merged.Find(v.directory, v.tag);
            ASSERT_TRUE(entry) << what << ": " << v.name;
            // Every value must be re-encoded into the first block's order. Each number differs
            // from itself with its bytes turned, so a value copied unconverted would fail here.
            EXPECT_EQ(entry->value, v.Bytes(firstBig)) << what << ": " << v.name;
        }

        // Restored into a photo, an outside reader reads the same.
        testing_support::TempDir dir;
        // CopyTestData copies a test photo into dir and returns the copy's path.
        std::string photo = testing_support::CopyTestData("orientation/landscape_1.jpg", dir.File("merged.jpg"));
        BackupStore backups;
        // RepairPhoto writes the merged block into the copied photo.
        ASSERT_EQ(RepairPhoto(photo, merged, backups), RepairOutcome::Repaired) << what;
        // With -n -args, exiftool prints each requested tag as -Name=value on its own line, in the
        // order requested, with numbers left unconverted.
        std::string expected = "-Orientation=6\n", tags = " -Orientation";
        for (const CameraValue& v : kCameraValues) {
            tags += " -"s + v.name;
            expected += "-"s + v.name + "=" + v.exifTool + "\n";
        }
        std::string output;
        // The path is single-quoted for the shell.
        ASSERT_TRUE(testing_support::RunCommand("exiftool -n -args" + tags + " '" + photo + "'", output))
            << "exiftool is needed for this test (libimage-exiftool-perl)";
        EXPECT_EQ(output, expected) << what;
    }
}
