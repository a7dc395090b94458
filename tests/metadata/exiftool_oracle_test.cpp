// exiftool, an independent reader, checks what WritePhotoExif leaves in every
// sample: our fields read back exactly, every other tag unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <map>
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


// Every tag exiftool reads from the files of a folder, by file name. -ec
// escapes line breaks, so each tag is one "-Group:Tag=value" line.
std::map<std::string, Tags> ReadWithExifTool(const std::string& folder) {
    std::string output;
    EXPECT_TRUE(RunCommand("exiftool -args -G0:1 -a -n -u -ec '" + folder + "' 2>/dev/null", output));
    std::map<std::string, Tags> files;
    Tags* current = nullptr;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("======== ")) current = &files[line.substr(line.rfind('/') + 1)];
        std::size_t equals = line.find('=');
        if (current && line.starts_with("-") && equals != std::string::npos)
            (*current)[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return files;
}

// Tags that may change: the file system's, exiftool's own, the thumbnail
// directory (never written back), the maker notes (measured below) and the
// values exiftool derives from several others.
bool MayChange(const std::string& key) {
    for (const char* prefix : {"-File:System:", "-ExifTool:", "-EXIF:IFD1:", "-MakerNotes:", "-Composite:"})
        if (key.starts_with(prefix)) return true;
    return false;
}

const std::string kKeywords = "Strand;Ærø;東京;Beach";
const std::string kCaption = "Café au bord de l'eau\r\nZweite Zeile ✓";
const std::string kGrade = "★★½";
const std::string kFileName = "Größe_Ø01.jpg";

const Tags kOurFields = {
    {"-EXIF:IFD0:XPKeywords", kKeywords},
    {"-EXIF:IFD0:XPComment", "Café au bord de l'eau\\r\\nZweite Zeile ✓"},
    {"-EXIF:ExifIFD:UserComment", "Café au bord de l'eau\\r\\nZweite Zeile ✓"},
    {"-EXIF:ExifIFD:Exif_0xc5c8", kGrade},
    {"-EXIF:ExifIFD:OriginalFileName", kFileName},
};

TEST(ExifToolOracle, ReadsOurFieldsAndEveryOtherTagUnchanged) {
    std::string version;
    ASSERT_TRUE(RunCommand("exiftool -ver 2>&1", version))
        << "exiftool is needed for this test (libimage-exiftool-perl)";

    TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("before")));
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("after")));
    auto samples = AllSamples();
    std::map<std::string, std::string> names;  // flat file name -> sample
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
        for (const auto& [key, value] : old) {
            if (MayChange(key) || kOurFields.contains(key)) continue;
            auto found = now.find(key);
            EXPECT_TRUE(found != now.end() && found->second == value) << sample << ": " << key << " was " << value;
        }
        for (const auto& [key, value] : now)
            EXPECT_TRUE(MayChange(key) || kOurFields.contains(key) || old.contains(key)) << sample << ": new " << key;

        std::string original = ReadFile(dir.File("before/" + name)), written = ReadFile(dir.File("after/" + name));
        EXPECT_TRUE(written.substr(FrameHeaderOffset(written)) == original.substr(FrameHeaderOffset(original)))
            << sample;

        // Maker notes are copied byte for byte; whether exiftool still finds
        // their contents after the block moved them is recorded, not asserted.
        ExifData oldExif, newExif;
        ASSERT_TRUE(ReadPhotoExif(dir.File("before/" + name), oldExif));
        ASSERT_TRUE(ReadPhotoExif(dir.File("after/" + name), newExif));
        const ExifEntry* oldNote = oldExif.Find(kExifIfd, 0x927C);
        const ExifEntry* newNote = newExif.Find(kExifIfd, 0x927C);
        ASSERT_EQ(oldNote == nullptr, newNote == nullptr) << sample;
        if (!oldNote) continue;
        EXPECT_TRUE(oldNote->value == newNote->value) << sample;
        int readBefore = 0, readAfter = 0, same = 0;
        for (const auto& [key, value] : old) {
            if (!key.starts_with("-MakerNotes:")) continue;
            ++readBefore;
            auto found = now.find(key);
            same += found != now.end() && found->second == value;
        }
        for (const auto& entry : now) readAfter += entry.first.starts_with("-MakerNotes:");
        std::string result = std::to_string(readBefore) + " maker-note tags before, " + std::to_string(readAfter) +
                             " after, " + std::to_string(same) + " unchanged";
        RecordProperty(name, result);
        std::cout << "[ maker notes ] " << sample << ": " << result << "\n";
    }
}

}  // namespace
}  // namespace metadata
