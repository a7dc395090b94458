// exiftool, an independent reader, checks what WritePhotoExif leaves in every
// sample: our fields read back exactly, every other tag unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <vector>
#include <sys/wait.h>

#include "metadata/exif_tags.h"
#include "metadata/jpeg_file.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/temp_dir.h"

namespace metadata {
namespace {

using namespace exif_fixtures;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::RunCommand;

using Tags = std::map<std::string, std::string>;  // "-Family0:Family1:Tag" -> value


// exiftool's lines for the files of a folder, by file name, in its order.
// -ec escapes line breaks, so each tag is one "-Group:Tag=value" line;
// `tags` narrows what it reads (empty: everything).
std::map<std::string, std::vector<std::string>> ExifToolLines(const std::string& folder,
                                                               const std::string& tags = "") {
    std::string output;
    EXPECT_TRUE(RunCommand("exiftool -args -G0:1 -a -n -u -ec " + tags + " '" + folder + "' 2>/dev/null", output));
    std::map<std::string, std::vector<std::string>> files;
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : testing_support::SplitLines(output)) {
        if (line.starts_with("======== ")) current = &files[line.substr(line.rfind('/') + 1)];
        if (current && line.starts_with("-") && line.find('=') != std::string::npos) current->push_back(line);
    }
    return files;
}

// Every tag exiftool reads from the files of a folder, by file name.
std::map<std::string, Tags> ReadWithExifTool(const std::string& folder) {
    std::map<std::string, Tags> files;
    for (const auto& [name, lines] : ExifToolLines(folder))
        for (const auto& line : lines) {
            std::size_t equals = line.find('=');
            files[name][line.substr(0, equals)] = line.substr(equals + 1);
        }
    return files;
}

// A directory a save creates gets the tags readers require of it; a photo
// that had no EXIF sub-directory gains these with it.
bool RequiredOfANewDirectory(const std::string& key, const Tags& before) {
    for (const auto& [old, value] : before)
        if (old.starts_with("-EXIF:ExifIFD:")) return false;
    for (const char* tag : {"ExifVersion", "ComponentsConfiguration", "FlashpixVersion", "ColorSpace", "ExifImageWidth",
                            "ExifImageHeight"})
        if (key == std::string("-EXIF:ExifIFD:") + tag) return true;
    return false;
}

// Tags that may change: the file system's, exiftool's own, the thumbnail
// directory (never written back), the maker notes (measured below), the
// values exiftool derives from several others, and what marks an XMP packet
// or IPTC record as rewritten.
bool MayChange(const std::string& key) {
    for (const char* prefix : {"-File:System:", "-ExifTool:", "-EXIF:IFD1:ThumbnailOffset", "-MakerNotes:", "-Composite:",
                               "-XMP:XMP-x:XMPToolkit", "-File:CurrentIPTCDigest", "-Photoshop:IPTCDigest",
                               "-IPTC:CodedCharacterSet", "-EXIF:IFD0:ImageDescription"})
        if (key.starts_with(prefix)) return true;
    return false;
}

// Where the image data begins: the first SOS segment.
std::size_t ScanOffset(std::string_view file) { return HeaderSegments(file).back().offset; }

const std::string kKeywords = "Strand;Ærø;東京;Beach";
const std::string kCaption = "Café au bord de l'eau\r\nZweite Zeile ✓";
const std::string kGrade = "★★½";
const std::string kFileName = "Größe_Ø01.jpg";

const Tags kOurFields = {
    {"-EXIF:IFD0:XPKeywords", kKeywords},
    {"-EXIF:IFD0:XPComment", "Café au bord de l'eau\\r\\nZweite Zeile ✓"},
    {"-EXIF:ExifIFD:UserComment", "Café au bord de l'eau\\r\\nZweite Zeile ✓"},
    {"-XMP:XMP-dc:Subject", "Strand, Ærø, 東京, Beach"},
    {"-XMP:XMP-dc:Description", "Café au bord de l'eau\\r\\nZweite Zeile ✓"},
    {"-IPTC:Keywords", "Strand, Ærø, 東京, Beach"},
    {"-IPTC:Caption-Abstract", "Café au bord de l'eau\\r\\nZweite Zeile ✓"},
    {"-EXIF:ExifIFD:Exif_0xc5c8", kGrade},
    {"-EXIF:ExifIFD:OriginalFileName", kFileName},
};

// Every tag the photo had reads the same after the save, but for those that
// may change; what is new is ours or required; the IPTC digest follows.
void ExpectOtherTagsKept(const std::string& sample, const Tags& old, const Tags& now) {
    for (const auto& [key, value] : old) {
        if (MayChange(key) || kOurFields.contains(key)) continue;
        // A description another program wrote takes the caption, so that no reader shows the old one.
        if (key == "-EXIF:IFD0:ImageDescription") {
            EXPECT_EQ(now.at(key), "Café au bord de l'eau\\r\\nZweite Zeile ✓") << sample;
            continue;
        }
        auto found = now.find(key);
        EXPECT_TRUE(found != now.end() && found->second == value) << sample << ": " << key << " was " << value;
    }
    for (const auto& [key, value] : now)
        EXPECT_TRUE(MayChange(key) || kOurFields.contains(key) || old.contains(key) ||
                    RequiredOfANewDirectory(key, old))
            << sample << ": new " << key;
    // The digest follows the new record, or readers take the record for stale.
    EXPECT_EQ(old.contains("-Photoshop:IPTCDigest"), now.contains("-Photoshop:IPTCDigest")) << sample;
    if (auto digest = now.find("-Photoshop:IPTCDigest"); digest != now.end()) {
        auto current = now.find("-File:CurrentIPTCDigest");
        EXPECT_TRUE(current != now.end() && current->second == digest->second) << sample;
    }
}

// How many maker-note tags exiftool reads before and after, and how many of them unchanged.
std::string MakerNoteCounts(const Tags& old, const Tags& now) {
    int readBefore = 0, readAfter = 0, same = 0;
    for (const auto& [key, value] : old) {
        if (!key.starts_with("-MakerNotes:")) continue;
        ++readBefore;
        auto found = now.find(key);
        same += found != now.end() && found->second == value;
    }
    for (const auto& entry : now) readAfter += entry.first.starts_with("-MakerNotes:");
    return std::to_string(readBefore) + " maker-note tags before, " + std::to_string(readAfter) + " after, " +
           std::to_string(same) + " unchanged";
}

// Copies each sample into before/ and after/ under a flat name and saves our
// fields into the copy in after/; `names` maps the flat name to the sample.
void SaveOurFieldsIntoCopies(const TempDir& dir, const std::vector<std::string>& samples,
                             std::map<std::string, std::string>& names) {
    for (const auto& sample : samples) {
        std::string name = sample.substr(0, sample.find('/')) + "_" + sample.substr(sample.find('/') + 1);
        names[name] = sample;
        testing_support::CopyTestData(sample, dir.File("before/" + name));
        std::string path = testing_support::CopyTestData(sample, dir.File("after/" + name));
        ExifData exif;
        ASSERT_TRUE(ReadPhotoExif(path, exif)) << sample;
        exif.SetKeywords(kKeywords);
        exif.SetCaption(kCaption);
        exif.SetGrade(kGrade);
        exif.SetOriginalFileName(kFileName);
        ASSERT_TRUE(WritePhotoExif(path, exif)) << sample;
    }
}

TEST(ExifToolOracle, ReadsOurFieldsAndEveryOtherTagUnchanged) {
    std::string version;
    ASSERT_TRUE(RunCommand("exiftool -ver 2>&1", version))
        << "exiftool is needed for this test (libimage-exiftool-perl)";

    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("before")));
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("after")));
    auto samples = AllSamples();
    std::map<std::string, std::string> names;  // flat file name -> sample
    ASSERT_NO_FATAL_FAILURE(SaveOurFieldsIntoCopies(dir, samples, names));
    auto before = ReadWithExifTool(dir.File("before"));
    auto after = ReadWithExifTool(dir.File("after"));
    ASSERT_EQ(after.size(), samples.size());

    for (const auto& [name, sample] : names) {
        const Tags& old = before[name];
        const Tags& now = after[name];
        for (const auto& [key, value] : kOurFields) {
            auto found = now.find(key);
            ASSERT_NE(found, now.end()) << sample << ": " << key;
            EXPECT_EQ(found->second, value) << sample << ": " << key;
        }
        ExpectOtherTagsKept(sample, old, now);

        std::string original = ReadFile(dir.File("before/" + name)), written = ReadFile(dir.File("after/" + name));
        EXPECT_TRUE(written.substr(ScanOffset(written)) == original.substr(ScanOffset(original))) << sample;

        // Maker notes are copied byte for byte; what exiftool reads from them
        // is recorded here and asserted by MakerNotesReadTheSameAfterASave.
        ExifData oldExif, newExif;
        ASSERT_TRUE(ReadPhotoExif(dir.File("before/" + name), oldExif));
        ASSERT_TRUE(ReadPhotoExif(dir.File("after/" + name), newExif));
        const ExifEntry* oldNote = oldExif.Find(kExifIfd, 0x927C);
        const ExifEntry* newNote = newExif.Find(kExifIfd, 0x927C);
        ASSERT_EQ(oldNote == nullptr, newNote == nullptr) << sample;
        if (!oldNote) continue;
        EXPECT_TRUE(oldNote->value == newNote->value) << sample;
        std::string result = MakerNoteCounts(old, now);
        RecordProperty(name, result);
        std::cout << "[ maker notes ] " << sample << ": " << result << "\n";
    }
}

// n characters, one in ten outside ASCII, so that the caption takes its
// larger UTF-16 form.
std::string TextOfLength(std::size_t n) {
    static const char* const kGlyphs[] = {"S", "e", "e", "m", "ö", "w", "e", "n", " ", "&"};
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += kGlyphs[i % 10];
    return text;
}

// This camera's preview directory pointer leads past its maker note into
// the user comment, which is no directory: exiftool finds it bad before a
// save and after, in words that depend on the comment the user wrote.
std::string SameDefect(const std::string& line) {
    if (line.starts_with("-ExifTool:Warning=[minor] Bad ") && line.find("PreviewIFD") != std::string::npos)
        return "-ExifTool:Warning=[minor] Bad PreviewIFD";
    return line;
}

// The lines of `lines` that `other` lacks, each counted once.
std::vector<std::string> Missing(const std::vector<std::string>& lines, const std::vector<std::string>& other) {
    std::multiset<std::string> left;
    for (const auto& line : other) left.insert(SameDefect(line));
    std::vector<std::string> missing;
    for (const auto& line : lines) {
        if (auto found = left.find(SameDefect(line)); found != left.end()) left.erase(found);
        else missing.push_back(line.substr(0, 100));
    }
    return missing;
}

int MakerNoteLines(const std::vector<std::string>& lines) {
    return int(std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("-MakerNotes:"); }));
}

// This camera's maker-note offsets are 76 bytes off: exiftool says so on the
// original and, read plainly, takes three values from the bytes after the
// maker note, where the (blank) user comment stood. Read with exiftool's
// base fix (-F) they come from the maker note itself; so do they here, and
// the fix exiftool reports must stay the same.
const std::set<std::string> kReadWithBaseFix = {"Konica_Minolta_DiMAGE_Z3.jpg"};

// Many maker notes count their inner offsets from the TIFF header, so they
// read right only where the camera put them. Saved with fields of the sizes a
// user gives, every sample with a maker note keeps what exiftool reads from it,
// its warnings about the maker note included.
TEST(ExifToolOracle, MakerNotesReadTheSameAfterASave) {
    struct Fields {
        std::string folder;
        std::size_t caption, keywords;
    };
    const Fields kSaves[] = {{"caption200", 200, 100}, {"caption2000", 2000, 500}};

    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("original")));
    for (const auto& save : kSaves) ASSERT_TRUE(std::filesystem::create_directory(dir.File(save.folder)));
    std::vector<std::string> names;
    for (const auto& sample : AllSamples()) {
        if (!sample.starts_with("cameras/")) continue;
        ExifData exif;
        ASSERT_TRUE(ReadPhotoExif(testing_support::TestDataPath(sample), exif)) << sample;
        if (!exif.Find(kExifIfd, kTagMakerNote)) continue;
        std::string name = sample.substr(sample.find('/') + 1);
        names.push_back(name);
        testing_support::CopyTestData(sample, dir.File("original/" + name));
        for (const auto& save : kSaves) {
            std::string path = testing_support::CopyTestData(sample, dir.File(save.folder + "/" + name));
            ExifData fields;
            fields.CopyFrom(exif);
            fields.SetCaption(TextOfLength(save.caption));
            fields.SetKeywords(TextOfLength(save.keywords));
            ASSERT_TRUE(WritePhotoExif(path, fields)) << sample << " " << save.folder;
        }
    }
    ASSERT_FALSE(names.empty());

    const std::string kTags = "-MakerNotes:all -ExifTool:Warning";
    auto original = ExifToolLines(dir.File("original"), kTags);
    auto originalFixed = ExifToolLines(dir.File("original"), "-F " + kTags);
    for (const auto& save : kSaves) {
        auto saved = ExifToolLines(dir.File(save.folder), kTags);
        auto savedFixed = ExifToolLines(dir.File(save.folder), "-F " + kTags);
        for (const auto& name : names) {
            const auto& before = original[name];
            int total = MakerNoteLines(before);
            int lost = MakerNoteLines(Missing(before, saved[name]));
            std::cout << "[ maker notes ] " << save.folder << " " << name << ": " << total - lost << " / " << total
                      << " read back equal\n";

            bool fixed = kReadWithBaseFix.contains(name);
            const auto& expected = fixed ? originalFixed[name] : before;
            const auto& actual = fixed ? savedFixed[name] : saved[name];
            EXPECT_EQ(MakerNoteLines(expected), MakerNoteLines(actual)) << save.folder << " " << name;
            for (const auto& line : Missing(expected, actual))
                ADD_FAILURE() << save.folder << " " << name << (fixed ? " (-F)" : "") << " lost " << line;
            for (const auto& line : Missing(actual, expected))
                ADD_FAILURE() << save.folder << " " << name << (fixed ? " (-F)" : "") << " gained " << line;
        }
    }
}

// What a save of keywords and a caption may change besides those fields:
// the file's own data and the marks of a rewritten XMP packet or IPTC record.
bool SaveMayChange(const std::string& key) {
    for (const char* prefix : {"-File:System:", "-ExifTool:", "-EXIF:IFD1:ThumbnailOffset", "-XMP:XMP-x:XMPToolkit",
                               "-File:CurrentIPTCDigest", "-Photoshop:IPTCDigest", "-IPTC:CodedCharacterSet",
                               "-IPTC:ApplicationRecordVersion", "-EXIF:IFD0:XPKeywords", "-EXIF:IFD0:XPComment",
                               "-EXIF:ExifIFD:UserComment", "-EXIF:IFD0:ImageDescription", "-XMP:XMP-dc:Subject",
                               "-XMP:XMP-dc:Description", "-IPTC:Keywords", "-IPTC:Caption-Abstract"})
        if (key.starts_with(prefix)) return true;
    return false;
}

std::string Output(const std::string& command) {
    std::string output;
    EXPECT_TRUE(RunCommand(command, output)) << command;
    return output;
}

// exiftool's warnings on a file, each once, without the count line.
std::set<std::string> Warnings(const std::string& path) {
    std::set<std::string> warnings;
    for (const std::string& line : testing_support::SplitLines(
             Output("exiftool -validate -warning -a -args '" + path + "' 2>&1")))
        if (line.starts_with("-Warning=")) warnings.insert(line);
    return warnings;
}

int XmpPackets(std::string_view file) {
    int packets = 0;
    for (const auto& segment : HeaderSegments(file))
        packets += segment.marker == 0xE1 && segment.payload.starts_with("http://ns.adobe.com/xap/1.0/\0"sv);
    return packets;
}

// A user's save of keywords and a caption, on every sample: exiftool finds no
// new warning and no other tag changed, the picture decodes to the same
// pixels, the thumbnail is the same image, and there is one XMP packet.
TEST(ExifToolOracle, ASaveChangesOnlyTheSavedFields) {
    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("before")));
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("after")));
    std::vector<std::string> names;
    for (const auto& sample : AllSamples()) {
        std::string name = sample.substr(0, sample.find('/')) + "_" + sample.substr(sample.find('/') + 1);
        names.push_back(name);
        testing_support::CopyTestData(sample, dir.File("before/" + name));
        std::string path = testing_support::CopyTestData(sample, dir.File("after/" + name));
        ExifData exif;
        ASSERT_TRUE(ReadPhotoExif(path, exif)) << sample;
        exif.SetKeywords(exif.GetKeywords().value_or("") + ";Beach;Ærø");
        exif.SetCaption(kCaption);
        ASSERT_TRUE(WritePhotoExif(path, exif)) << sample;
    }
    auto before = ReadWithExifTool(dir.File("before"));
    auto after = ReadWithExifTool(dir.File("after"));
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        std::string old = dir.File("before/" + name), now = dir.File("after/" + name);
        bool baseFixed = kReadWithBaseFix.contains(name.substr(name.find('_') + 1));
        for (const auto& [key, value] : before[name]) {
            if (SaveMayChange(key) || (baseFixed && key.starts_with("-MakerNotes:"))) continue;
            auto found = after[name].find(key);
            EXPECT_TRUE(found != after[name].end() && found->second == value) << key << " was " << value;
        }
        for (const auto& [key, value] : after[name])
            EXPECT_TRUE(SaveMayChange(key) || before[name].contains(key) || RequiredOfANewDirectory(key, before[name]))
                << "new " << key;
        for (const auto& warning : Warnings(now)) EXPECT_TRUE(Warnings(old).contains(warning)) << warning;
        EXPECT_EQ(Output("djpeg -ppm '" + now + "' | md5sum"), Output("djpeg -ppm '" + old + "' | md5sum"));
        EXPECT_EQ(Output("exiftool -b -ThumbnailImage '" + now + "' | md5sum"),
                  Output("exiftool -b -ThumbnailImage '" + old + "' | md5sum"));
        EXPECT_EQ(XmpPackets(ReadFile(now)), 1);
    }
}

}  // namespace
}  // namespace metadata
