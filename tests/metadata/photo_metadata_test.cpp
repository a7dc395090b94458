/*
 * Checks ExifData's field accessors against blocks built by hand: keywords and caption go into
 * Windows' XP tags and the UserComment tag, are read back from older forms, and are joined with or
 * chosen from the XMP and IPTC copies held in the same object. Most tests Append raw entries with
 * MakeEntry, then read them through the getters or rewrite them with the setters. Normalize is
 * expected to return true only when it changes the block, so a second call right after returns
 * false. Expected dates come from the support library's local-time conversion, and LegacyInfo
 * results are merged into an ExifData at the end.
 */
#include <gtest/gtest.h>

#include "metadata/exif_data.h"
#include "metadata/exif_tags.h"
#include "metadata/jpeg_file.h"
#include "metadata/legacy_info.h"
#include "platform/text_encoding.h"
#include "tests/support/local_time.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/temp_dir.h"

namespace metadata {
namespace {

using namespace exif_fixtures;

// Expected times follow the process's current zone rather than a fixed offset, so they agree with
// what the reader computes in the same zone.
std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
    return testing_support::LocalTime(y, mo, d, h, mi, s);
}

TEST(PhotoFields, XpTagsAreWrittenAsWindowsWritesThem) {
    // Runs once per byte order: the XP tags must come out the same in both, so a big-endian block
    // must not swap their bytes.
    for (bool big : {false, true}) {
        ExifData exif;
        exif.bigEndian = big;
        exif.SetKeywords("Beach;Sun");
        exif.SetCaption("Café");
        const ExifEntry* keywords = exif.Find(kIfd0, kTagXpKeywords);
        ASSERT_TRUE(keywords);
        EXPECT_EQ(keywords->format, kByte);
        EXPECT_EQ(keywords->value, "B\0e\0a\0c\0h\0;\0S\0u\0n\0\0\0"s);  // little-endian in either block
        // Each character takes two bytes, low byte first, and two zero bytes end the text: the 9
        // characters of "Beach;Sun" give 20 bytes, and because the format is BYTE the count must
        // equal that byte length.
        EXPECT_EQ(keywords->count, keywords->value.size());
        // é is a single UTF-16 unit, so "Café" takes 8 bytes plus the 2-byte terminator, with E9
        // 00 for the last letter.
        EXPECT_EQ(exif.Find(kIfd0, kTagXpComment)->value, "C\0a\0f\0\xE9\0\0\0"s);
        EXPECT_EQ(exif.GetKeywords(), "Beach;Sun");
        EXPECT_EQ(exif.GetCaption(), "Café");
    }
}

// UNDEFINED in either form, as EXIF defines the tag; the ASCII-typed form
// earlier versions wrote still reads (CaptionFromUserComment).
TEST(PhotoFields, UserCommentIsAsciiForPlainTextAndUnicodeOtherwise) {
    ExifData exif;
    exif.SetCaption("Hello\r\nthere");
    const ExifEntry* comment = exif.Find(kExifIfd, kTagUserComment);
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->format, kUndefined);
    // The 8-byte code "ASCII" padded with three zeros comes first, then the text with its CR LF as
    // given, then one closing zero.
    EXPECT_EQ(comment->value, "ASCII\0\0\0Hello\r\nthere\0"s);
    EXPECT_EQ(comment->count, comment->value.size());

    for (bool big : {false, true}) {
        ExifData other;
        other.bigEndian = big;
        // Text outside ASCII switches to the UNICODE code and UTF-16 in the block's own byte
        // order, unlike the XP tags, which stay little-endian.
        other.SetCaption("Ærø");
        comment = other.Find(kExifIfd, kTagUserComment);
        EXPECT_EQ(comment->format, kUndefined);
        EXPECT_EQ(comment->value, "UNICODE\0"s + platform::Utf8ToUtf16("Ærø", big));
        other.Remove(kIfd0, kTagXpComment);  // read the comment alone
        // With the XMP and IPTC copies cleared as well, the caption can only come from
        // UserComment, so the round trip shows that each byte order decodes back to the same text.
        other.xmp = other.iptc = {};
        EXPECT_EQ(other.GetCaption(), "Ærø");
    }
}

// Keywords of every copy, ours first, each once whatever its letter case;
// our text as typed when the others add nothing.
TEST(PhotoFields, KeywordsOfEveryCopyAreJoined) {
    // Our keywords go in through SetKeywords and the other copies are set directly; shown is what
    // GetKeywords must give, and differ is what KeywordCopiesDiffer must report.
    struct Case {
        const char* name;
        std::optional<std::string> own, xmp, iptc, shown;
        bool differ;
    } cases[] = {
        {"ours alone, as typed", "Sea;Dunes", {}, {}, "Sea;Dunes", false},
        {"copies adding nothing", "Sea;Dunes", "sea; dunes", "DUNES; Sea", "Sea;Dunes", false},
        {"three programs", "win;kw", "win; kw; lightroom1; lightroom2", "iptc1",
         "win; kw; lightroom1; lightroom2; iptc1", true},
        {"ours emptied", "", "Lighthouse", {}, "Lighthouse", true},
        {"one copy repeating itself", {}, "Île; ÎLE; Ré", {}, "Île; Ré", false},
        {"none", {}, {}, {}, {}, false},
    };
    for (const auto& c : cases) {
        ExifData exif;
        if (c.own) exif.SetKeywords(*c.own);
        exif.xmp.keywords = c.xmp;
        exif.iptc.keywords = c.iptc;
        // Keywords join in the order ours, XMP, IPTC, separated by "; ", with a keyword already
        // present in another letter case dropped: in "three programs", "win;kw" is followed by
        // XMP's two extra keywords and then by "iptc1".
        EXPECT_EQ(exif.GetKeywords(), c.shown) << c.name;
        EXPECT_EQ(exif.KeywordCopiesDiffer(), c.differ) << c.name;
    }
}

// Copies that differ in more than their line ends give the XMP caption,
// unless a stale IPTC digest says the record changed after the packet.
TEST(PhotoFields, DifferingCaptionsAreReconciled) {
    // from names the copy that GetCaption took, and copiesDiffer is what CaptionCopies must
    // report; in the first case the IPTC copy also ends in a space and still counts as agreeing.
    struct Case {
        const char* name;
        std::optional<std::string> own, xmp, iptc;
        bool staleDigest;
        std::optional<std::string> shown;
        FieldCopy from;
        bool differ;
    } cases[] = {
        {"line ends alone", "Low tide\r\nat dusk", "Low tide\nat dusk", "Low tide\nat dusk ", false,
         "Low tide\r\nat dusk", FieldCopy::Own, false},
        {"XMP preferred", "Ours", "From XMP", "From IPTC", false, "From XMP", FieldCopy::Xmp, true},
        {"IPTC changed after its digest", "Ours", "From XMP", "From IPTC", true, "From IPTC", FieldCopy::Iptc, true},
        {"stale digest, no IPTC caption", "Ours", "From XMP", {}, true, "From XMP", FieldCopy::Xmp, true},
        {"no XMP", "Ours", {}, "From IPTC", false, "Ours", FieldCopy::Own, true},
        {"IPTC alone", {}, {}, "From IPTC", false, "From IPTC", FieldCopy::Iptc, false},
    };
    for (const auto& c : cases) {
        ExifData exif;
        if (c.own) exif.SetCaption(*c.own);
        exif.xmp.caption = c.xmp;
        exif.iptc.caption = c.iptc;
        exif.iptc.staleDigest = c.staleDigest;
        // The choice is taken before the save below changes the copies.
        CaptionChoice choice = exif.CaptionCopies();
        EXPECT_EQ(exif.GetCaption(), c.shown) << c.name;
        EXPECT_EQ(choice.from, c.from) << c.name;
        EXPECT_EQ(choice.copiesDiffer, c.differ) << c.name;
        // A save gives every copy the caption the user saw.
        exif.SetCaption("Saved");
        // SetCaption writes the xmp and iptc members as well as our own tags, so after it no case
        // can leave the copies differing.
        EXPECT_EQ(exif.xmp.caption, "Saved") << c.name;
        EXPECT_EQ(exif.iptc.caption, "Saved") << c.name;
        EXPECT_FALSE(exif.CaptionCopies().copiesDiffer) << c.name;
    }
}

TEST(PhotoFields, OlderFormsAreStillRead) {
    ExifData exif;
    // An ASCII-typed XP keywords entry is read as plain text, and the BYTE-typed UTF-16 comment
    // next to it is read as usual.
    exif.Append(MakeEntry(kIfd0, kTagXpKeywords, kAscii, "Old;Keys\0"s));
    exif.Append(MakeEntry(kIfd0, kTagXpComment, kByte, platform::Utf8ToUtf16("Wide caption", false) + "\0\0"s));
    EXPECT_EQ(exif.GetKeywords(), "Old;Keys");
    EXPECT_EQ(exif.GetCaption(), "Wide caption");
    // SetKeywords turns the old ASCII entry into BYTE in place: the block still has two entries,
    // so the old one is replaced and not joined by a second.
    exif.SetKeywords("New");
    EXPECT_EQ(exif.Find(kIfd0, kTagXpKeywords)->format, kByte);
    EXPECT_EQ(exif.Entries().size(), 2u);
}

// Each row gives a UserComment form and the caption it must yield; rows without a caption must
// also survive Normalize unchanged.
TEST(PhotoFields, CaptionFromUserComment) {
    struct Case {
        int format;
        std::string value;
        std::optional<std::string> caption;
    } cases[] = {
        {kAscii, "ASCII\0\0\0Sunset\0"s, "Sunset"},
        {kUndefined, "ASCII\0\0\0Sunset"s, "Sunset"},
        {kUndefined, "UNICODE\0S\0u\0n\0"s, "Sun"},
        {kUndefined, "UNICODE\0\xFE\xFF\0S\0u\0n"s, "Sun"},  // a byte-order mark wins
        {kUndefined, "ASCII\0\0\0"s + std::string(117, ' '), std::nullopt},  // cameras' blank comment
        {kUndefined, "ASCII\0\0\0"s + std::string(40, '\0'), std::nullopt},
        {kUndefined, "UNICODE\0 \0 \0\0\0"s, std::nullopt},
        {kUndefined, "JIS\0\0\0\0\0Sunset"s, std::nullopt},
        {kUndefined, std::string(264, '\0'), std::nullopt},
        {kUndefined, "ASCII\0"s, std::nullopt},
    };
    for (const auto& c : cases) {
        ExifData exif;
        exif.Append(MakeEntry(kExifIfd, kTagUserComment, c.format, c.value));
        EXPECT_EQ(exif.GetCaption(), c.caption) << c.value;
        // Normalize must report a rewrite for exactly the rows that yield a caption; an entry that
        // yields none is left byte for byte, checked below.
        EXPECT_EQ(exif.Normalize(), c.caption.has_value()) << c.value;
        if (!c.caption) {
            EXPECT_EQ(exif.Find(kExifIfd, kTagUserComment)->value, c.value);
        }
    }
}

TEST(PhotoFields, BlankCameraCommentsNeitherShowNorQueueARewrite) {
    // Blank comments from real camera files must read as no caption and must not make Normalize
    // ask for a save.
    for (const char* sample : {"cameras/Nikon_COOLPIX_P1.jpg", "cameras/Olympus_C8080WZ.jpg"}) {
        ExifData exif;
        ASSERT_TRUE(ReadPhotoExif(testing_support::TestDataPath(sample), exif));
        ASSERT_TRUE(exif.Find(kExifIfd, kTagUserComment)) << sample;
        EXPECT_FALSE(exif.GetCaption()) << sample;
        EXPECT_FALSE(exif.Normalize()) << sample;
    }
}

TEST(PhotoFields, NormalizeMovesOldKeywordsOnce) {
    ExifData exif;
    // Of two old-keyword entries only the first is read, so "Second" never appears.
    exif.Append(MakeEntry(kExifIfd, kTagOldKeywords, kAscii, "Old;Place\0"s));
    exif.Append(MakeEntry(kExifIfd, kTagOldKeywords, kAscii, "Second\0"s));
    EXPECT_EQ(exif.GetKeywords(), "Old;Place");
    // Normalize moves the old keywords into the BYTE XP tag and removes every old-keyword entry.
    EXPECT_TRUE(exif.Normalize());
    EXPECT_EQ(exif.Find(kIfd0, kTagXpKeywords)->format, kByte);
    EXPECT_EQ(exif.GetKeywords(), "Old;Place");
    EXPECT_FALSE(exif.Find(kExifIfd, kTagOldKeywords));
    // Once moved, there is nothing left to do; setting needsRewrite makes Normalize report true
    // anyway.
    EXPECT_FALSE(exif.Normalize());
    exif.needsRewrite = true;
    EXPECT_TRUE(exif.Normalize());
}

TEST(PhotoFields, NormalizeGivesCaptionsCrLf) {
    ExifData exif;
    // Bare LFs become CR LF: "one\ntwo\n\nthree" becomes "one\r\ntwo\r\n\r\nthree", and the stored
    // comment grows by one byte per line end.
    exif.SetCaption("one\ntwo\n\nthree");
    EXPECT_TRUE(exif.Normalize());
    EXPECT_EQ(exif.GetCaption(), "one\r\ntwo\r\n\r\nthree");
    EXPECT_EQ(exif.Find(kExifIfd, kTagUserComment)->value, "ASCII\0\0\0one\r\ntwo\r\n\r\nthree\0"s);
    EXPECT_FALSE(exif.Normalize());

    ExifData mixed;
    mixed.SetCaption("a\r\nb\nc");  // has a CR already: left alone
    // The conversion happens only when the text has no CR at all, so mixed line ends stay as
    // typed.
    EXPECT_FALSE(mixed.Normalize());
}

TEST(PhotoFields, AsciiFieldsKeepAnyText) {
    ExifData exif;
    // Grade, original file name and needs-work are ASCII-typed tags, but UTF-8 text goes into them
    // unchanged with one closing zero.
    exif.SetGrade("★★★");
    exif.SetOriginalFileName("Größe 01.jpg");
    exif.SetNeedsWork(true);
    EXPECT_EQ(exif.GetGrade(), "★★★");
    EXPECT_EQ(exif.GetOriginalFileName(), "Größe 01.jpg");
    EXPECT_EQ(exif.Find(kExifIfd, kTagGrade)->value, "★★★\0"s);
    EXPECT_EQ(exif.GetNeedsWork(), true);
    exif.SetNeedsWork(false);
    // The flag is stored as the text "true" or "false" with a closing zero.
    EXPECT_EQ(exif.Find(kExifIfd, kTagNeedsWork)->value, "false\0"s);

    struct Case {
        std::string value;
        int format;
        std::optional<bool> needsWork;
    } cases[] = {{"true\0"s, kAscii, true}, {"True\0"s, kAscii, false}, {"yes\0"s, kAscii, false},
                 {"true"s, kUndefined, std::nullopt}};
    // Only the exact lowercase "true" reads as true; any other ASCII text reads as false, and an
    // entry of another type gives no value at all.
    for (const auto& c : cases) {
        ExifData e;
        e.Append(MakeEntry(kExifIfd, kTagNeedsWork, c.format, c.value));
        EXPECT_EQ(e.GetNeedsWork(), c.needsWork) << c.value;
    }
    ExifData windows;
    windows.Append(MakeEntry(kExifIfd, kTagGrade, kAscii, "\xE9t\xE9\0"s));
    // Bytes that are not valid UTF-8 are read as single-byte text here: E9 comes back as é.
    EXPECT_EQ(windows.GetGrade(), "été");
}

TEST(PhotoFields, DateTaken) {
    struct Case {
        int format;
        std::string value;
        std::optional<std::time_t> time;
    } cases[] = {
        {kAscii, "2008:03:15 09:52:01\0"s, Local(2008, 3, 15, 9, 52, 1)},
        {kAscii, "0000:00:00 00:00:00\0"s, -1},
        {kAscii, "2040:01:01 00:00:00\0"s, -1},  // past what 32-bit readers hold
        {kAscii, "2008:3:5 9:52:1     \0"s, Local(2008, 3, 5, 9, 52, 1)},  // short numbers still scan
        {kAscii, "2008:03:15 09:52\0"s, std::nullopt},
        {kAscii, "    :  :     :  :  \0"s, std::nullopt},
        {kUndefined, "2008:03:15 09:52:01\0"s, std::nullopt},
    };
    for (const auto& c : cases) {
        ExifData exif;
        exif.Append(MakeEntry(kExifIfd, kTagDateTimeOriginal, c.format, c.value));
        EXPECT_EQ(exif.GetDateTaken(), c.time) << c.value;
    }
    ExifData exif;
    exif.SetDateTaken(Local(2021, 12, 24, 18, 5, 9));
    // The time is written back as 19 characters with two-digit fields plus a closing zero:
    // 18:05:09.
    EXPECT_EQ(exif.Find(kExifIfd, kTagDateTimeOriginal)->value, "2021:12:24 18:05:09\0"s);
}

// 0 (no date) and -1 (none that can be represented) are not moments of 1970.
TEST(PhotoFields, NoDateIsNeverWrittenAsDateTaken) {
    for (std::time_t none : {std::time_t(0), std::time_t(-1)}) {
        ExifData empty;
        empty.SetDateTaken(none);
        // Neither value creates the tag on an empty block or replaces the text of an existing one.
        EXPECT_FALSE(empty.Find(kExifIfd, kTagDateTimeOriginal)) << none;

        ExifData dated;
        dated.Append(MakeEntry(kExifIfd, kTagDateTimeOriginal, kAscii, "2008:03:15 09:52:01\0"s));
        dated.SetDateTaken(none);
        EXPECT_EQ(dated.Find(kExifIfd, kTagDateTimeOriginal)->value, "2008:03:15 09:52:01\0"s) << none;
    }
}

TEST(LegacyInfo, ReadsTheInformationBlock) {
    LegacyInfo info;
    // The block opens with a header line, and each "Name: value" follows LF TAB; a zero byte ends
    // the file name instead of LF TAB, so it is not read, and the Latin-1 caption bytes come back
    // as UTF-8.
    ReadLegacyInfoBlock("Nabrel Vantelo Info\n\tKeywords: Sea;Sand\n\tCaption: D\xE9j\xE0 vu\n\t"
                        "Create date/time: 2003-07-14\n\tModify date/time: 2003-13-01 10:00:00\n\t"
                        "Needs work: true\n\tOriginal file name: IMG_0001.JPG"s + '\0' + "\n\tjunk",
                        info);
    EXPECT_EQ(info.keywords, "Sea;Sand");
    EXPECT_EQ(info.caption, "Déjà vu");
    EXPECT_EQ(info.created, Local(2003, 7, 14, 0, 0, 0));  // no time part: midnight
    EXPECT_EQ(info.modified, 0);                           // month 13
    EXPECT_TRUE(info.needsWork);
    EXPECT_EQ(info.originalFileName, "");  // not ended by LF TAB

    LegacyInfo other;
    // A block whose header names another program is ignored as a whole, so its keywords are not
    // read.
    ReadLegacyInfoBlock("Other Program Info\n\tKeywords: x\n\t", other);
    EXPECT_EQ(other.keywords, "");
}

TEST(LegacyInfo, CommentsAndMerging) {
    // CR LF and a lone CR both become LF.
    EXPECT_EQ(ReadCommentSegment("a\r\nb\rc\nd"), "a\nb\nc\nd");

    LegacyInfo info;
    // A Photoshop note and an empty comment leave the caption empty; the first real comment sets
    // it and later ones are ignored.
    UseCommentAsCaption("File written by Adobe Photoshop", info);
    UseCommentAsCaption("", info);
    EXPECT_EQ(info.caption, "");
    UseCommentAsCaption("First\nline", info);
    UseCommentAsCaption("Second", info);
    EXPECT_EQ(info.caption, "First\nline");

    info.keywords = "k";
    info.created = Local(2003, 7, 14, 0, 0, 0);
    info.needsWork = true;
    info.originalFileName = "IMG.JPG";
    ExifData exif;
    exif.SetKeywords("Kept");
    // Keywords already in the block are kept over the legacy ones, while the caption, date, flag
    // and file name fill fields the block lacks; needsRewrite is set so the merged fields get
    // saved.
    MergeLegacyInfo(info, exif);
    EXPECT_TRUE(exif.needsRewrite);
    EXPECT_EQ(exif.GetKeywords(), "Kept");
    EXPECT_EQ(exif.GetCaption(), "First\nline");
    EXPECT_EQ(exif.GetDateTaken(), info.created);
    EXPECT_EQ(exif.GetNeedsWork(), true);
    EXPECT_EQ(exif.GetOriginalFileName(), "IMG.JPG");
    // The merged caption keeps its LF until Normalize gives it CR LF.
    EXPECT_TRUE(exif.Normalize());
    EXPECT_EQ(exif.GetCaption(), "First\r\nline");

    ExifData untouched;
    // An empty LegacyInfo changes nothing and asks for no rewrite.
    MergeLegacyInfo(LegacyInfo{}, untouched);
    EXPECT_FALSE(untouched.needsRewrite);
    EXPECT_TRUE(untouched.IsEmpty());
}

}  // namespace
}  // namespace metadata
