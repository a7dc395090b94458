// The keywords and caption copied into XMP and IPTC, checked with exiftool
// and exiv2 as outside readers; what other programs keep in those segments
// survives a save, and a packet or record we cannot parse costs no photo.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <optional>

#include "backup/backup_store.h"
#include "backup/photo_repair.h"
#include "folder/photo_search.h"
#include "metadata/iptc_record.h"
#include "metadata/jpeg_file.h"
#include "metadata/shared_fields.h"
#include "metadata/xmp_packet.h"
#include "platform/diagnostics.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

namespace metadata {
namespace {

using namespace exif_fixtures;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

// Keywords as a user might type them: spaces around an item, an empty item between ";;" and text
// outside Latin-1; kKeywordList is what every reader must see after splitting, trimming and
// dropping the empty item.
const std::string kKeywords = "Strand; Ærø ;東京;;Beach";
const std::vector<std::string> kKeywordList = {"Strand", "Ærø", "東京", "Beach"};
// An em dash and a check mark outside Latin-1 make any encoding other than UTF-8 show up in the
// comparisons.
const std::string kCaption = "Café au bord de l'eau — Zweite Zeile ✓";
// APP1 payloads that begin with this namespace and its zero byte are XMP packets.
const std::string kXmpSignature = "http://ns.adobe.com/xap/1.0/\0"s;
// APP13 payloads that begin with this hold Photoshop resources, the IPTC record among them.
const std::string kPhotoshop = "Photoshop 3.0\0"s;

// Single quotes keep spaces in a path from splitting it into several shell words.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Empty parts are kept: "a||b" gives three parts and "" gives one empty part, so a cleared list
// reads as {""}.
std::vector<std::string> Split(std::string text, char separator) {
    std::vector<std::string> parts;
    for (std::size_t at; (at = text.find(separator)) != std::string::npos; text.erase(0, at + 1))
        parts.push_back(text.substr(0, at));
    parts.push_back(text);
    return parts;
}

// What one reader sees of the fields, per standard ("EXIF", "XMP", "IPTC").
struct Seen {
    // The keyword list in the order the reader printed it, and the caption as one string.
    std::vector<std::string> keywords;
    std::string caption;
    bool operator==(const Seen&) const = default;
};
using Readings = std::map<std::string, Seen>;

// Lets gtest print a Seen in failure messages as its list and its caption.
void PrintTo(const Seen& seen, std::ostream* out) {
    *out << testing::PrintToString(seen.keywords) << " / " << testing::PrintToString(seen.caption);
}

// Tag lines of an outside reader, by tag name: "name=value" or "name  value".
std::map<std::string, std::vector<std::string>> Lines(const std::string& command, const std::string& separator) {
    std::string output;
    EXPECT_TRUE(RunCommand(command, output)) << command;
    std::map<std::string, std::vector<std::string>> tags;
    for (const std::string& line : testing_support::SplitLines(output)) {
        // Only the first separator splits the line, so values may contain it; the value starts
        // after any spaces that follow, which skips exiv2's column padding.
        std::size_t at = line.find(separator);
        if (at == std::string::npos) continue;
        std::size_t value = line.find_first_not_of(' ', at + separator.size());
        // A name seen on several lines collects every value in order, which is how exiv2 lists
        // repeated IPTC keywords.
        tags[line.substr(0, at)].push_back(value == std::string::npos ? "" : line.substr(value));
    }
    return tags;
}

Readings ReadWithExifTool(const std::string& path) {
    // -args prints "-Tag=value", -a keeps duplicate tags and -sep '|' joins list items, so the XMP
    // and IPTC lists are split on '|' while the XP keywords go through SplitKeywords as
    // ';'-separated text.
    auto tags = Lines("exiftool -args -a -ec -sep '|' -XPKeywords -XPComment -XMP-dc:Subject -XMP-dc:Description "
                      "-IPTC:Keywords -IPTC:Caption-Abstract " + Quoted(path) + " 2>&1",
                      "=");
    // A tag that is absent reads as an empty string, so a missing field and a cleared one look the
    // same.
    auto one = [&](const char* name) { return tags[name].empty() ? std::string() : tags[name].front(); };
    return {{"EXIF", {SplitKeywords(one("-XPKeywords")), one("-XPComment")}},
            {"XMP", {Split(one("-Subject"), '|'), one("-Description")}},
            {"IPTC", {Split(one("-Keywords"), '|'), one("-Caption-Abstract")}}};
}

Readings ReadWithExiv2(const std::string& path) {
    // -Pkt prints each key and its interpreted value separated by spaces; the XMP subject comes as
    // one comma-separated line, while repeated IPTC keywords come as separate lines.
    auto tags = Lines("exiv2 -q -Pkt -K Exif.Image.XPKeywords -K Exif.Image.XPComment -K Xmp.dc.subject "
                      "-K Xmp.dc.description -K Iptc.Application2.Keywords -K Iptc.Application2.Caption " +
                          Quoted(path) + " 2>&1",
                      " ");
    auto one = [&](const char* name) { return tags[name].empty() ? std::string() : tags[name].front(); };
    std::string description = one("Xmp.dc.description");
    const std::string language = "lang=\"x-default\" ";
    // exiv2 prints a language alternative with its language first; the x-default marker is removed
    // so the caption compares as plain text.
    if (description.starts_with(language)) description.erase(0, language.size());
    auto subject = Split(one("Xmp.dc.subject"), ',');
    // Items after the first follow ", ", so one leading space is removed from each.
    for (std::string& keyword : subject)
        if (keyword.starts_with(' ')) keyword.erase(0, 1);
    // IPTC keywords are used as collected, one per line, without any splitting.
    return {{"EXIF", {Split(one("Exif.Image.XPKeywords"), ';'), one("Exif.Image.XPComment")}},
            {"XMP", {subject, description}},
            {"IPTC", {tags["Iptc.Application2.Keywords"], one("Iptc.Application2.Caption")}}};
}

void ExifTool(const std::string& arguments, const std::string& path) {
    std::string output;
    // -overwrite_original replaces the file without leaving a copy next to it, and stderr is
    // merged into the output shown on failure.
    ASSERT_TRUE(RunCommand("exiftool -q -overwrite_original " + arguments + " " + Quoted(path) + " 2>&1", output))
        << output;
}

std::string ExifToolValue(const std::string& tag, const std::string& path) {
    std::string output;
    // -b prints the bare value with no tag name and no newline, so it can be compared directly.
    EXPECT_TRUE(RunCommand("exiftool -b " + tag + " " + Quoted(path), output));
    return output;
}

std::string Warnings(const std::string& path) {
    std::string output;
    // The warnings of a file are compared before and after a save, so a save must add none.
    EXPECT_TRUE(RunCommand("exiftool -validate -warning -a " + Quoted(path) + " 2>&1", output));
    return output;
}

// exiftool's lines for every tag a save of the fields leaves alone (the
// thumbnail's offset follows the rebuilt block).
std::vector<std::string> OtherTags(const std::string& path) {
    // Tags a save of the fields may change, plus those that describe the file rather than its
    // content; every other tag's line must stay the same.
    static const std::set<std::string> written = {"ThumbnailOffset",
        "XPKeywords", "XPComment", "UserComment", "ImageDescription", "Subject", "Description", "Keywords",
        "Caption-Abstract", "CodedCharacterSet", "ApplicationRecordVersion", "IPTCDigest", "CurrentIPTCDigest",
        "XMPToolkit", "FileSize", "FileModifyDate", "FileAccessDate", "FileInodeChangeDate", "FileName",
        "Directory", "FilePermissions"};
    std::string output;
    EXPECT_TRUE(RunCommand("exiftool -a -G1 -s " + Quoted(path), output));
    std::vector<std::string> kept;
    for (const std::string& line : testing_support::SplitLines(output)) {
        // With -G1 -s each line reads "[Group] Name : value", so the tag name is the first word
        // after the closing bracket.
        std::size_t name = line.find_first_not_of(' ', line.find(']') + 1);
        std::string tag = line.substr(name, line.find(' ', name) - name);
        if (!written.count(tag)) kept.push_back(line);
    }
    return kept;
}

// The lines of either list the other lacks, marked "-" and "+".
std::vector<std::string> Changes(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    // Lines are matched whole and in any order, and a repeated line is matched by any equal line;
    // an empty result means no tag outside the written set changed.
    std::vector<std::string> changes;
    for (const std::string& line : before)
        if (std::find(after.begin(), after.end(), line) == after.end()) changes.push_back("-" + line);
    for (const std::string& line : after)
        if (std::find(before.begin(), before.end(), line) == before.end()) changes.push_back("+" + line);
    return changes;
}

// A photo as a plain JPEG writer leaves it: JFIF, tables, image; no metadata at all.
std::string PlainPhoto() { return testing_support::MakeFlatJpeg(16, 16, testing_support::JpegKind::Colour, 90, 120, 200); }

std::string WithSegmentAfterSoi(const std::string& photo, int marker, const std::string& payload) {
    // The first two bytes are the SOI marker, so the new segment comes ahead of every other
    // segment.
    return photo.substr(0, 2) + Segment(marker, payload) + photo.substr(2);
}

std::string SegmentPayload(const std::string& file, int marker, std::string_view signature) {
    // Returns the first header segment with this marker whose payload starts with the signature,
    // or an empty string when there is none.
    for (const auto& s : HeaderSegments(file))
        if (s.marker == marker && s.payload.starts_with(signature)) return s.payload;
    return {};
}

bool WriteFields(const std::string& path, const std::string& keywords, const std::string& caption) {
    ExifData exif;
    // A photo whose block cannot be read is not written at all.
    if (!ReadPhotoExif(path, exif)) return false;
    exif.SetKeywords(keywords);
    exif.SetCaption(caption);
    // Only our block's fields are set here; the checks that follow show what the write does to the
    // XMP and IPTC copies.
    return WritePhotoExif(path, exif);
}

TEST(SharedFields, EveryReaderFindsTheSameFieldsInEveryStandard) {
    std::string version;
    // Both outside readers must be installed, or the test fails here before touching any file.
    ASSERT_TRUE(RunCommand("exiv2 --version 2>&1", version)) << "exiv2 is needed for this test";
    ASSERT_TRUE(RunCommand("exiftool -ver 2>&1", version)) << "exiftool is needed for this test";
    TempDir dir;
    struct Case {
        const char* name;
        std::string photo;
    } cases[] = {
        {"camera photo", ReadFile(testing_support::TestDataPath("cameras/Canon_40D.jpg"))},
        {"plain photo", PlainPhoto()},
    };
    const Seen expected{kKeywordList, kCaption};
    for (const auto& c : cases) {
        std::string path = dir.File("photo.jpg");
        WriteFile(path, c.photo);
        ASSERT_TRUE(WriteFields(path, kKeywords, kCaption)) << c.name;
        std::string after = ReadFile(path);
        // Everything from the frame header to the end of the file must be unchanged, so only
        // segments ahead of it may differ.
        EXPECT_EQ(after.substr(FrameHeaderOffset(after)), c.photo.substr(FrameHeaderOffset(c.photo))) << c.name;
        Readings exiftool = ReadWithExifTool(path), exiv2 = ReadWithExiv2(path);
        for (const char* standard : {"XMP", "IPTC"}) {
            EXPECT_EQ(exiftool[standard], expected) << c.name << ", exiftool, " << standard;
            EXPECT_EQ(exiv2[standard], expected) << c.name << ", exiv2, " << standard;
        }
        // For EXIF only the caption is compared between the readers; the keyword lists are checked
        // in XMP and IPTC.
        EXPECT_EQ(exiftool["EXIF"].caption, kCaption) << c.name;
        EXPECT_EQ(exiv2["EXIF"].caption, kCaption) << c.name;
        // The record says it holds UTF-8, so that readers do not guess.
        std::string charset;
        ASSERT_TRUE(RunCommand("exiftool -b -IPTC:CodedCharacterSet " + Quoted(path), charset));
        // ESC % G is the ISO 2022 escape sequence that the IPTC coded character set uses for
        // UTF-8.
        EXPECT_EQ(charset, "\x1B%G") << c.name;

        // Cleared fields leave no stale copy behind for other programs.
        ASSERT_TRUE(WriteFields(path, "", "")) << c.name;
        Readings cleared = ReadWithExifTool(path);
        // Empty fields print as nothing, which Split turns into one empty keyword.
        EXPECT_EQ(cleared["XMP"], (Seen{{""}, ""})) << c.name;
        EXPECT_EQ(cleared["IPTC"], (Seen{{""}, ""})) << c.name;
    }
}

TEST(SharedFields, RepairRebuildsTheCopiesFromTheBackedUpFields) {
    TempDir dir;
    std::string path = dir.File("photo.jpg");
    testing_support::CopyTestData("cameras/Canon_40D.jpg", path);
    ASSERT_TRUE(WriteFields(path, kKeywords, kCaption));
    ExifData backedUp;
    ASSERT_TRUE(ReadPhotoExif(path, backedUp));
    std::string output;
    // -all= strips every metadata block, so the XMP copy reads empty before the repair.
    ASSERT_TRUE(RunCommand("exiftool -q -overwrite_original -all= " + Quoted(path) + " 2>&1", output)) << output;
    ASSERT_EQ(ReadWithExifTool(path)["XMP"], (Seen{{""}, ""}));

    backup::BackupStore backups;
    backups.SetFolder(dir.Path());
    // The repair writes the block kept before stripping, and the XMP and IPTC copies must be
    // rebuilt from its fields alone.
    ASSERT_EQ(backup::RepairPhoto(path, backedUp, backups), backup::RepairOutcome::Repaired);
    Readings repaired = ReadWithExifTool(path);
    EXPECT_EQ(repaired["XMP"], (Seen{kKeywordList, kCaption}));
    EXPECT_EQ(repaired["IPTC"], (Seen{kKeywordList, kCaption}));
}

TEST(SharedFields, AnotherProgramsPacketAndRecordKeepWhatTheyHold) {
    TempDir dir;
    std::string path = dir.File("photo.jpg");
    testing_support::CopyTestData("cameras/Canon_40D.jpg", path);
    std::string output;
    // Another program's tags in both standards, among them an old keyword and a French caption,
    // must all remain after our save.
    ASSERT_TRUE(RunCommand("exiftool -q -overwrite_original -XMP:Rating=4 -XMP:City=Lyon '-XMP:Creator=Anne Ødegård' "
                           "-XMP:Subject=old '-XMP-dc:Description-fr=Légende' -IPTC:City=Lyon -IPTC:Keywords=old "
                           "-charset iptc=UTF8 '-IPTC:By-line=Anne Ødegård' " + Quoted(path) + " 2>&1",
                           output))
        << output;
    ASSERT_TRUE(WriteFields(path, kKeywords, kCaption));
    // -charset iptc=UTF8 makes exiftool decode IPTC as UTF-8 so that "Ødegård" compares; since
    // lines are matched whole, Subject and Keywords must hold exactly the new list, with "old"
    // gone.
    ASSERT_TRUE(RunCommand("exiftool -args -a -charset iptc=UTF8 -XMP:Rating -XMP:City -XMP:Creator "
                           "-XMP-dc:Description-fr -IPTC:City -IPTC:By-line -Subject -IPTC:Keywords -sep '|' " +
                               Quoted(path),
                           output));
    auto lines = testing_support::SplitLines(output);
    for (const char* kept : {"-Rating=4", "-City=Lyon", "-Creator=Anne Ødegård", "-Description-fr=Légende",
                             "-By-line=Anne Ødegård", "-Subject=Strand|Ærø|東京|Beach",
                             "-Keywords=Strand|Ærø|東京|Beach"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), kept), lines.end()) << kept << " in\n" << output;
}

// Photoshop resources: 8BIM, id, an empty even-padded name, size, data padded to even.
std::string Resource(int id, const std::string& data) {
    // The size is 32 bits, big-endian; the empty name takes two zero bytes (length and pad), and
    // odd data gets one pad byte, so one data byte takes two.
    std::string size = {char(data.size() >> 24), char(data.size() >> 16), char(data.size() >> 8), char(data.size())};
    return "8BIM"s + char(id >> 8) + char(id & 0xFF) + "\0\0"s + size + data + (data.size() % 2 ? "\0"s : ""s);
}

std::string Dataset(int record, int number, const std::string& value) {
    // Only the dataset header is returned: the 0x1C tag marker, record, dataset number and a
    // 16-bit big-endian length, and each caller appends the value itself.
    return {'\x1C', char(record), char(number), char(value.size() >> 8), char(value.size() & 0xFF)};
}

TEST(SharedFields, OtherPhotoshopResourcesAndDatasetsAreKept) {
    const std::string resolution = Resource(0x03ED, "\0\x48\0\0\0\1\0\1\0\x48\0\0\0\1\0\1"s);
    const std::string copyright = Resource(0x040A, "\1"s);
    // Latin-1, as older programs wrote it, without a coded character set.
    const std::string city = "Besan\xE7on";
    // Record 2 datasets 90, 25 and 101 hold the city, a keyword and the country.
    const std::string oldRecord = Dataset(2, 90, city) + city + Dataset(2, 25, "old") + "old" +
                                  Dataset(2, 101, "France") + "France";
    const std::string app13 = kPhotoshop + resolution + Resource(0x0404, oldRecord) + copyright;
    TempDir dir;
    std::string path = dir.File("photo.jpg");
    WriteFile(path, WithSegmentAfterSoi(PlainPhoto(), 0xED, app13));
    ASSERT_TRUE(WriteFields(path, kKeywords, kCaption));

    std::string payload = SegmentPayload(ReadFile(path), 0xED, kPhotoshop);
    EXPECT_NE(payload.find(resolution), std::string::npos);
    EXPECT_NE(payload.find(copyright), std::string::npos);
    std::string output;
    ASSERT_TRUE(RunCommand("exiftool -args -IPTC:City -IPTC:Country-PrimaryLocationName -IPTC:Keywords -sep '|' " +
                               Quoted(path),
                           output));
    // The city must still read as Besançon after the save, next to the country and the new
    // keywords.
    EXPECT_EQ(output, "-City=Besançon\n-Country-PrimaryLocationName=France\n-Keywords=Strand|Ærø|東京|Beach\n");
}

// Readers compare the IPTC digest resource with the record to tell whether
// another program changed the record since: after a save it must match the
// new record, and it goes when the record does.
TEST(SharedFields, IptcDigestFollowsTheRecord) {
    const std::string resolution = Resource(0x03ED, "\0\x48\0\0\0\1\0\1\0\x48\0\0\0\1\0\1"s);
    // 0x0425 is the IPTC digest resource; sixteen 'x' bytes cannot be the digest of this record.
    const std::string stale = Resource(0x0425, std::string(16, 'x'));
    const std::string record = Resource(0x0404, Dataset(2, 25, "old") + "old");
    struct Case {
        const char* name;
        std::string resources;
        std::string keywords;
        bool digestKept;
    } cases[] = {
        {"digest after the record", resolution + record + stale, kKeywords, true},
        {"digest before the record", stale + record + resolution, kKeywords, true},
        {"record emptied", resolution + stale + record, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("photo.jpg");
        WriteFile(path, WithSegmentAfterSoi(PlainPhoto(), 0xED, kPhotoshop + c.resources));
        // Only keywords are written, and the caption stays empty.
        ASSERT_TRUE(WriteFields(path, c.keywords, ""));
        std::string output;
        ASSERT_TRUE(RunCommand("exiftool -args -IPTCDigest -CurrentIPTCDigest -IPTC:Keywords " + Quoted(path), output));
        auto lines = testing_support::SplitLines(output);
        std::map<std::string, std::string> tags;
        for (const std::string& line : lines) tags[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
        // With keywords left, the digest must be kept and equal the one exiftool computes for the
        // new record, 32 hex digits; when the record empties, the digest must go.
        EXPECT_EQ(tags.count("-IPTCDigest"), c.digestKept ? 1u : 0u) << output;
        if (c.digestKept) {
            EXPECT_EQ(tags["-IPTCDigest"], tags["-CurrentIPTCDigest"]) << output;
            EXPECT_EQ(tags["-IPTCDigest"].size(), 32u) << output;
        }
        // In every case the unrelated resolution resource stays in place.
        EXPECT_NE(SegmentPayload(ReadFile(path), 0xED, kPhotoshop).find(resolution), std::string::npos);
    }
}

// The temporary directory lives until the function returns, which is after the read.
ExifData ReadBytes(const std::string& bytes) {
    TempDir dir;
    WriteFile(dir.File("p.jpg"), bytes);
    ExifData exif;
    EXPECT_TRUE(ReadPhotoExif(dir.File("p.jpg"), exif));
    return exif;
}

// Photoshop resources too large for one segment go on in the segments right
// after it: read joined, and on saving every one of them gives way to the new
// run, the resources another program keeps unchanged in it.
TEST(SharedFields, PhotoshopResourcesOverSeveralSegments) {
    // A segment's length field counts its own two bytes, so a payload holds at most 65533 bytes,
    // less the 14-byte signature: 65519 bytes of resources.
    const std::size_t room = 65533 - kPhotoshop.size();  // resource bytes in one segment
    const std::string record = Dataset(2, 25, "old") + "old" + Dataset(2, 90, "Lyon") + "Lyon";
    struct Case {
        const char* name;
        std::string preview;  // a large resource before the record
    } cases[] = {
        {"record in the second segment", Resource(0x040C, std::string(70000, 'p'))},
        {"record across the two", Resource(0x040C, std::string(room - 20, 'p'))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string resources = c.preview + Resource(0x0404, record);
        ASSERT_GT(resources.size(), room);
        std::string photo = PlainPhoto();
        // The resources are cut at exactly room bytes, and each part gets its own signature.
        photo = photo.substr(0, 2) + Segment(0xED, kPhotoshop + resources.substr(0, room)) +
                Segment(0xED, kPhotoshop + resources.substr(room)) + photo.substr(2);
        TempDir dir;
        std::string path = dir.File("photo.jpg");
        WriteFile(path, photo);
        // The reader joins the parts before parsing, so the record's keyword is found even when
        // its header is split.
        EXPECT_EQ(ReadBytes(photo).GetKeywords(), "old");

        ASSERT_TRUE(WriteFields(path, kKeywords, kCaption));
        std::string after = ReadFile(path);
        std::string joined;
        std::vector<int> markers;
        // Keeps the order of every header segment and joins the resource bytes of the APP13 ones.
        for (const auto& s : HeaderSegments(after)) {
            markers.push_back(s.marker);
            if (s.marker != 0xED) continue;
            ASSERT_TRUE(s.payload.starts_with(kPhotoshop));
            joined += s.payload.substr(kPhotoshop.size());
        }
        // One run of two segments where the old one stood.
        EXPECT_EQ(std::vector<int>(markers.begin(), markers.begin() + 3), (std::vector<int>{0xED, 0xED, 0xE0}));
        // The new run still needs two segments because the preview alone fills nearly one, and the
        // photo's JFIF APP0 follows them.
        EXPECT_EQ(std::count(markers.begin(), markers.end(), 0xED), 2);
        EXPECT_TRUE(joined.starts_with(c.preview));
        // The old keyword is gone from every resource, while the city dataset stays, as checked
        // below.
        EXPECT_EQ(joined.find("old"), std::string::npos);
        EXPECT_EQ(after.substr(FrameHeaderOffset(after)), photo.substr(FrameHeaderOffset(photo)));
        EXPECT_EQ(ReadWithExifTool(path)["IPTC"], (Seen{kKeywordList, kCaption}));
        std::string output;
        ASSERT_TRUE(RunCommand("exiftool -args -IPTC:City " + Quoted(path), output));
        EXPECT_EQ(output, "-City=Lyon\n");
    }
}

TEST(SharedFields, ReadingJoinsTheKeywordsAndReconcilesTheCaptions) {
    // Builders for each copy: our block becomes an APP1 segment unless it is empty, and the XMP
    // and IPTC payloads are made from no earlier payload.
    auto exif = [](std::optional<std::string> keywords, std::optional<std::string> caption) {
        ExifData block;
        if (keywords) block.SetKeywords(*keywords);
        if (caption) block.SetCaption(*caption);
        return block.IsEmpty() ? std::string() : Segment(0xE1, block.BuildBlock());
    };
    auto xmp = [](std::string keywords, std::string caption) {
        return Segment(0xE1, *UpdateXmpPayload({}, {keywords, caption}));
    };
    auto iptc = [](std::string keywords, std::string caption) {
        return Segment(0xED, *UpdateIptcPayload({}, {keywords, caption}));
    };
    struct Case {
        const char* name;
        std::string segments;
        std::optional<std::string> keywords, caption;
    } cases[] = {
        {"all three", exif("Ours", "Our caption") + xmp("X", "Xmp caption") + iptc("I", "Iptc caption"),
         "Ours; X; I", "Xmp caption"},
        {"our emptied fields", exif("", "") + xmp("X", "Xmp caption"), "X", "Xmp caption"},
        {"XMP before IPTC", iptc("I", "Iptc caption") + xmp("X1;X2", "Xmp caption"), "X1; X2; I", "Xmp caption"},
        {"IPTC alone", exif(std::nullopt, "Our caption") + iptc("I1; I2", "Iptc caption"), "I1; I2",
         "Our caption"},
        {"none", exif(std::nullopt, std::nullopt), std::nullopt, std::nullopt},
    };
    std::string plain = PlainPhoto();
    for (const auto& c : cases) {
        ExifData read = ReadBytes(plain.substr(0, 2) + c.segments + plain.substr(2));
        // Keywords join in the order ours, XMP, IPTC whatever order the segments have; the caption
        // comes from XMP when there is one, and otherwise ours comes before IPTC's, as in "IPTC
        // alone".
        EXPECT_EQ(read.GetKeywords(), c.keywords) << c.name;
        EXPECT_EQ(read.GetCaption(), c.caption) << c.name;
        // Fields another program keeps in XMP or IPTC are no reason to rewrite the photo.
        EXPECT_FALSE(read.Normalize()) << c.name;
    }
}

// A batch makes the copies of photos that have none one after another: each
// must hold the fields it was made for, not those of the one before.
TEST(SharedFields, CopiesMadeOneAfterAnotherHoldTheirOwnFields) {
    // The entries share or differ by one field, and the last two leave a field out, so any state
    // carried from one payload into the next would show.
    const SharedFields made[] = {
        {"Harbour; Boats", "At dusk"}, {"Harbour; Boats", "At dawn"}, {"Harbour", "At dawn"},
        {"Harbour; Boats", "At dusk"}, {"Gulls", std::nullopt},      {std::nullopt, "Only a caption"},
    };
    for (const SharedFields& fields : made) {
        std::string label = fields.keywords.value_or("-") + " / " + fields.caption.value_or("-");
        // Each payload made from nothing must read back as exactly its fields, and absent fields
        // must stay absent.
        EXPECT_EQ(ReadXmpFields(*UpdateXmpPayload({}, fields)), fields) << label;
        EXPECT_EQ(ReadIptcFields(*UpdateIptcPayload({}, fields)), fields) << label;
    }
}

TEST(SharedFields, KeywordsOnlyInAnotherProgramsXmpAreShownAndFound) {
    TempDir dir;
    std::string path = dir.File("tagged.jpg");
    WriteFile(path, PlainPhoto());
    std::string output;
    ASSERT_TRUE(RunCommand("exiftool -q -overwrite_original -XMP:Subject=Lighthouse '-XMP:Subject=Île de Ré' "
                           "'-XMP:Description=Au loin' " + Quoted(path) + " 2>&1",
                           output))
        << output;
    ExifData read;
    ASSERT_TRUE(ReadPhotoExif(path, read));
    // exiftool wrote only XMP, so our block stays empty while the keywords and caption come from
    // the packet.
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_EQ(read.GetKeywords(), "Lighthouse; Île de Ré");
    EXPECT_EQ(read.GetCaption(), "Au loin");

    // A search takes the block from the backup, which holds no XMP copy.
    ExifData backedUp;
    struct Case {
        std::string keywords, caption;
        bool found;
    } cases[] = {{"île", "", true}, {"", "loin", true}, {"harbour", "", false}, {"\"\"", "", false}};
    for (const auto& c : cases) {
        folder::PhotoMatcher matcher({"", c.keywords, c.caption, "", false});
        EXPECT_EQ(matcher.MatchesPhoto(path, "tagged.jpg", backedUp), c.found) << c.keywords << c.caption;
    }
}

// Packets as other programs write them: any prefix for the namespace, the
// caption alone, or a camera's packet that holds neither field.
TEST(SharedFields, PacketsAreReadWhateverPrefixTheirNamespaceHas) {
    auto packet = [](const std::string& body) {
        // The body supplies its own namespace attribute and the '>' that closes the Description
        // tag.
        return kXmpSignature +
               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
               "<rdf:Description rdf:about='' " +
               body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
    };
    const std::string bag = "<rdf:Bag><rdf:li>Mole</rdf:li><rdf:li>Gull</rdf:li></rdf:Bag>";
    const std::string alt = "<rdf:Alt><rdf:li xml:lang='x-default'>Low tide</rdf:li></rdf:Alt>";
    struct Case {
        const char* what;
        std::string payload;
        std::optional<std::string> keywords, caption;
    } cases[] = {
        {"dc prefix", packet("xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:subject>" + bag + "</dc:subject>"),
         "Mole; Gull", std::nullopt},
        {"another prefix",
         packet("xmlns:purl='http://purl.org/dc/elements/1.1/'><purl:subject>" + bag + "</purl:subject><purl:description>" +
                alt + "</purl:description>"),
         "Mole; Gull", "Low tide"},
        {"caption alone", packet("xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:description>" + alt + "</dc:description>"),
         std::nullopt, "Low tide"},
        {"a camera's packet",
         packet("xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Make='PENTAX' tiff:ImageDescription='x'>"),
         std::nullopt, std::nullopt},
    };
    // Fields are found by namespace URI rather than by prefix: purl: works as dc: does, and
    // tiff:ImageDescription is not taken as a caption.
    for (const auto& c : cases) {
        SharedFields read = ReadXmpFields(c.payload);
        EXPECT_EQ(read.keywords, c.keywords) << c.what;
        EXPECT_EQ(read.caption, c.caption) << c.what;
    }
}

TEST(SharedFields, PacketOrRecordWeCannotParseCostsNoPhoto) {
    // A packet marked end='r', a packet cut off inside an element, and an IPTC resource whose size
    // field claims far more than the bytes that follow.
    const std::string readOnlyPacket =
        kXmpSignature + "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='2'/></rdf:RDF></x:xmpmeta>"
                        "<?xpacket end='r'?>";
    const std::string brokenPacket = kXmpSignature + "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF><rdf:Descr";
    const std::string brokenResources = kPhotoshop + "8BIM\x04\x04\0\0\xFF\xFF\xFF\xF0\x1C\x02"s;
    struct Case {
        const char* name;
        int marker;
        std::string payload;
        bool updated;  // else kept byte for byte
    } cases[] = {
        {"read-only packet", 0xE1, readOnlyPacket, true},
        {"broken packet", 0xE1, brokenPacket, false},
        {"broken resources", 0xED, brokenResources, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::string path = dir.File("photo.jpg");
        std::string photo = WithSegmentAfterSoi(PlainPhoto(), c.marker, c.payload);
        WriteFile(path, photo);
        std::string diagnostics;
        // The sink captures a local string, so it is cleared again before any assert can leave the
        // loop.
        platform::SetDiagnosticSink([&](std::string_view text) { diagnostics += text; });
        bool written = WriteFields(path, kKeywords, kCaption);
        ExifData read;
        bool readBack = ReadPhotoExif(path, read);
        platform::SetDiagnosticSink({});
        ASSERT_TRUE(written && readBack) << c.name;
        // A segment that cannot be updated must be reported and left as it was; the read-only
        // packet is rewritten with no report.
        EXPECT_EQ(diagnostics.empty(), c.updated) << c.name << ": " << diagnostics;
        std::string after = ReadFile(path);
        EXPECT_EQ(after.substr(FrameHeaderOffset(after)), photo.substr(FrameHeaderOffset(photo))) << c.name;
        std::string signature = c.marker == 0xE1 ? kXmpSignature : kPhotoshop;
        std::string payload = SegmentPayload(after, c.marker, signature);
        EXPECT_EQ(payload == c.payload, !c.updated) << c.name;
        // Our own block holds the keywords as typed in every case.
        EXPECT_EQ(read.GetKeywords(), kKeywords) << c.name;
        Readings exiftool = ReadWithExifTool(path);
        // The copy that could be written is, whichever one could not.
        EXPECT_EQ(exiftool[c.marker == 0xE1 ? "IPTC" : "XMP"], (Seen{kKeywordList, kCaption})) << c.name;
        if (c.updated) {
            EXPECT_EQ(exiftool["XMP"], (Seen{kKeywordList, kCaption})) << c.name;
        }
    }
}

// Windows' keywords tag, a catalogue's XMP packet and an older program's
// IPTC record, each holding keywords the others lack.
const char kTaggedByThree[] =
    "'-XPKeywords=win;kw' -XMP-dc:Subject=win -XMP-dc:Subject=kw -XMP-dc:Subject=lightroom1 "
    "-XMP-dc:Subject=lightroom2 -IPTC:Keywords=iptc1";

// A save starts from the block the backup holds, which keeps no copies: one
// that sets the caption, and one that leaves the fields alone (a repair, a
// turn), keep every keyword of every copy and leave the copies agreeing.
TEST(SharedFields, KeywordsOfEveryCopyAreShownAndKeptBySaving) {
    // The order GetKeywords gives: Windows' two, then the catalogue's extras, then the IPTC
    // record's.
    const std::vector<std::string> all = {"win", "kw", "lightroom1", "lightroom2", "iptc1"};
    struct Case {
        const char* name;
        std::optional<std::string> caption;
    } cases[] = {{"caption saved", "New caption"}, {"fields left alone", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("photo.jpg");
        WriteFile(path, PlainPhoto());
        ExifTool(kTaggedByThree, path);
        ExifData read;
        ASSERT_TRUE(ReadPhotoExif(path, read));
        EXPECT_EQ(read.GetKeywords(), JoinKeywords(all));
        EXPECT_TRUE(read.KeywordCopiesDiffer());

        ExifData backedUp;
        // Parsing only the EXIF payload gives a block with no XMP or IPTC copies, like one taken
        // from the backup.
        ASSERT_TRUE(backedUp.Parse(ExifPayloadOf(ReadFile(path))));
        if (c.caption) backedUp.SetCaption(*c.caption);
        else backedUp.SetGrade("B");
        ASSERT_TRUE(WritePhotoExif(path, backedUp));
        std::string caption = c.caption.value_or("");
        Readings after = ReadWithExifTool(path);
        // All five keywords must appear in all three standards even though backedUp carried none
        // of the XMP or IPTC extras.
        for (const char* standard : {"EXIF", "XMP", "IPTC"}) EXPECT_EQ(after[standard], (Seen{all, caption})) << standard;
        ExifData again;
        ASSERT_TRUE(ReadPhotoExif(path, again));
        EXPECT_FALSE(again.KeywordCopiesDiffer());
    }
}

// Copies that differ are reconciled as the Metadata Working Group advises,
// and a save of the caption shown brings them all in line.
TEST(SharedFields, DifferingCaptionsFollowTheIptcDigest) {
    struct Case {
        const char* name;
        std::string digest;
        std::string shown;
    } cases[] = {
        {"no digest", "", "From XMP"},
        {"digest of this record", "-IPTCDigest=new", "From XMP"},
        {"record changed since its digest", "-IPTCDigest=0123456789abcdef0123456789abcdef", "From IPTC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("photo.jpg");
        WriteFile(path, PlainPhoto());
        ExifTool("-XPComment=Ours '-XMP-dc:Description=From XMP' '-IPTC:Caption-Abstract=From IPTC' " + c.digest, path);
        ExifData read;
        ASSERT_TRUE(ReadPhotoExif(path, read));
        ASSERT_EQ(read.GetCaption(), c.shown);
        EXPECT_TRUE(read.CaptionCopies().copiesDiffer);

        // Saving the caption that was shown writes it into every copy.
        read.SetCaption(*read.GetCaption());
        ASSERT_TRUE(WritePhotoExif(path, read));
        Readings after = ReadWithExifTool(path);
        for (const char* standard : {"EXIF", "XMP", "IPTC"}) EXPECT_EQ(after[standard].caption, c.shown) << standard;
        // Where a digest existed, it must match the rewritten record.
        if (!c.digest.empty())
            EXPECT_EQ(ExifToolValue("-IPTCDigest", path), ExifToolValue("-CurrentIPTCDigest", path));
        ExifData again;
        ASSERT_TRUE(ReadPhotoExif(path, again));
        EXPECT_FALSE(again.CaptionCopies().copiesDiffer);
    }
}

// A description that held the caption (as an editor leaves it) takes the new
// one, in UTF-8; a camera's own note is replaced by a caption but not by none.
TEST(SharedFields, DescriptionThatHeldTheCaptionTakesTheNewOne) {
    const std::string edited =
        "'-EXIF:ImageDescription=Old caption' '-XMP-dc:Description=Old caption' '-IPTC:Caption-Abstract=Old caption'";
    const std::string camera = "'-EXIF:ImageDescription=KONICA MINOLTA DIGITAL CAMERA'";
    struct Case {
        const char* name;
        std::string tags, caption, description;
    } cases[] = {
        {"caption saved", edited, "Café au lait ✓", "Café au lait ✓"},
        {"caption cleared", edited, "", ""},
        {"camera's note, caption saved", camera, "Harbour", "Harbour"},
        {"camera's note, no caption", camera, "", "KONICA MINOLTA DIGITAL CAMERA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.File("photo.jpg");
        testing_support::CopyTestData("cameras/Canon_40D.jpg", path);
        ExifTool(c.tags, path);
        std::string warnings = Warnings(path);
        std::vector<std::string> others = OtherTags(path);
        ASSERT_TRUE(WriteFields(path, "", c.caption));
        // A description equal to the old caption takes the new one, even an empty one; a camera's
        // own differing text is replaced only by a caption that is not empty.
        EXPECT_EQ(ExifToolValue("-EXIF:ImageDescription", path), c.description);
        EXPECT_EQ(ReadWithExifTool(path)["XMP"].caption, c.caption);
        // The save must add no warning and change no tag outside the written set.
        EXPECT_EQ(Warnings(path), warnings);
        EXPECT_EQ(Changes(others, OtherTags(path)), std::vector<std::string>{});
    }
}

// Some cameras put their XMP packet after the frame header: it is read, and
// updated where it stands instead of being joined by a second one.
TEST(SharedFields, PacketAfterTheFrameHeaderIsUpdatedWhereItStands) {
    const std::string packet =
        kXmpSignature +
        "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:subject><rdf:Bag><rdf:li>old</rdf:li></rdf:Bag>"
        "</dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    std::string sample = ReadFile(testing_support::TestDataPath("cameras/Nikon_COOLPIX_P1.jpg"));
    auto segments = HeaderSegments(sample);
    auto frame = std::find_if(segments.begin(), segments.end(), [](const SegmentInfo& s) { return s.marker == 0xC0; });
    ASSERT_NE(frame, segments.end());
    // The segment after the SOF0 header starts past its 2 marker bytes, its 2 length bytes and its
    // payload.
    std::size_t afterFrame = frame->offset + 4 + frame->payload.size();
    TempDir dir;
    std::string path = dir.File("coolpix.jpg");
    WriteFile(path, sample.substr(0, afterFrame) + Segment(0xE1, packet) + sample.substr(afterFrame));
    std::string warnings = Warnings(path);
    std::vector<std::string> others = OtherTags(path);

    ExifData read;
    ASSERT_TRUE(ReadPhotoExif(path, read));
    EXPECT_EQ(read.GetKeywords(), "old");
    read.SetKeywords("Harbour; Boats");
    read.SetCaption("Low tide");
    ASSERT_TRUE(WritePhotoExif(path, read));

    std::string after = ReadFile(path);
    std::vector<int> markers;
    for (const auto& s : HeaderSegments(after))
        markers.push_back(s.marker == 0xE1 && s.payload.starts_with(kXmpSignature) ? 'X' : s.marker);
    // The XMP segment, marked 'X', keeps its place after SOF0, and no second packet appears ahead
    // of the frame header.
    EXPECT_EQ(markers, (std::vector<int>{0xE0, 0xE1, 0xED, 0xDB, 0xDB, 0xC0, 'X', 0xC4, 0xC4, 0xC4, 0xC4, 0xDA}));
    EXPECT_EQ(Warnings(path), warnings);
    EXPECT_EQ(Changes(others, OtherTags(path)), std::vector<std::string>{});
    Readings exiftool = ReadWithExifTool(path);
    // exiv2 is not asked here; exiftool must find the new fields in the packet where it stands and
    // in the IPTC record.
    EXPECT_EQ(exiftool["XMP"], (Seen{{"Harbour", "Boats"}, "Low tide"}));
    EXPECT_EQ(exiftool["IPTC"], (Seen{{"Harbour", "Boats"}, "Low tide"}));
}

}  // namespace
}  // namespace metadata
