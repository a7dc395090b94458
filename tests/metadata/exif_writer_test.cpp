#include <gtest/gtest.h>

#include "metadata/exif_data.h"
#include "metadata/jpeg_file.h"
#include "tests/metadata/exif_fixtures.h"
#include "tests/support/temp_dir.h"

namespace metadata {
namespace {

using namespace exif_fixtures;

std::vector<int> Tags(const ExifData& exif) {
    std::vector<int> tags;
    for (const auto& e : exif.Entries()) tags.push_back(e.tag);
    return tags;
}

TEST(ExifModel, SetReplacesTheFirstInPlaceAndRemovesTheOthers) {
    ExifData exif;
    exif.Append(MakeEntry(0, 0x010F, kAscii, "A\0"s));
    exif.Append(MakeEntry(0, 0x0131, kAscii, "one\0"s));
    exif.Append(MakeEntry(0, 0x0110, kAscii, "B\0"s));
    exif.Append(MakeEntry(0, 0x0131, kAscii, "two\0"s));
    exif.Append(MakeEntry(0x8769, 0x0131, kAscii, "other directory\0"s));
    exif.Append(MakeEntry(0, 0x0131, kAscii, "three\0"s));
    exif.Set(MakeEntry(0, 0x0131, kShort, U16(7)));
    EXPECT_EQ(Tags(exif), (std::vector<int>{0x010F, 0x0131, 0x0110, 0x0131}));
    EXPECT_EQ(exif.Entries()[1].format, kShort);
    EXPECT_EQ(exif.Entries()[1].value, U16(7));
    EXPECT_EQ(exif.Entries()[3].directory, 0x8769);

    exif.Set(MakeEntry(0, 0x0132, kAscii, "new\0"s));
    EXPECT_EQ(exif.Entries().back().tag, 0x0132);
}

TEST(ExifModel, RemoveEqualsAndCopies) {
    ExifData exif;
    exif.Append(MakeEntry(0, 0x010F, kAscii, "A\0"s));
    exif.Append(MakeEntry(0, 0x0110, kAscii, "B\0"s));
    EXPECT_FALSE(exif.Remove(0x8769, 0x010F));
    EXPECT_EQ(exif.Entries().size(), 2u);

    ExifData copy;
    copy.CopyFrom(exif);
    copy.bigEndian = true;
    EXPECT_TRUE(copy.Equals(exif));  // the byte order is not compared
    copy.Set(MakeEntry(0, 0x010F, kAscii, "C\0"s));
    EXPECT_FALSE(copy.Equals(exif));
    EXPECT_EQ(exif.Entries()[0].value, "A\0"s);  // copies share no bytes

    ExifData reversed;
    reversed.Append(exif.Entries()[1]);
    reversed.Append(exif.Entries()[0]);
    EXPECT_FALSE(reversed.Equals(exif));
    EXPECT_TRUE(exif.Remove(0, 0x010F));
    EXPECT_EQ(Tags(exif), std::vector<int>{0x0110});
}

TEST(ExifWriter, BuildsTheSmallestBlocks) {
    ExifData exif;
    std::string empty = "Exif\0\0II\x2A\0\x08\0\0\0"s + std::string(24, '\0');
    EXPECT_EQ(exif.BuildBlock(), empty);
    EXPECT_EQ(empty.size(), 38u);

    exif.Append(MakeEntry(0, 0x010F, kAscii, "Canon\0"s));
    std::string expected = "Exif\0\0II\x2A\0\x08\0\0\0"s + "\x01\0"s + "\x0F\x01\x02\0\x06\0\0\0\x1A\0\0\0"s +
                           "\0\0\0\0"s + "Canon\0"s + std::string(18, '\0');
    std::string block = exif.BuildBlock();
    EXPECT_EQ(block, expected);
    EXPECT_EQ(block.size(), 56u);
    EXPECT_EQ(exif.BuildBlock(), block);  // building again gives the same bytes
}

TEST(ExifWriter, MotorolaBlockUsesBigEndianNumbers) {
    ExifData exif;
    exif.bigEndian = true;
    exif.Append(MakeEntry(0, 0x0112, kShort, U16(6, true)));
    std::string block = exif.BuildBlock();
    EXPECT_EQ(block.substr(0, 14), "Exif\0\0MM\0\x2A\0\0\0\x08"s);
    EXPECT_EQ(block.substr(14, 14), "\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0"s);
}

TEST(ExifWriter, AddsMissingPointersToIfd0) {
    for (std::uint16_t directory : {kExifIfd, kGpsIfd, kInteropIfd}) {
        ExifData exif;
        exif.Append(MakeEntry(directory, 0x0001, kAscii, "ABCDEFG\0"s));
        std::string block = exif.BuildBlock();
        const ExifEntry* pointer = exif.Find(kIfd0, directory);
        ASSERT_TRUE(pointer) << directory;
        EXPECT_EQ(pointer->format, kLong);
        // IFD0 holds only the pointer: 8 + 18 bytes; the next directories are
        // laid out in index order, each empty one 6 bytes.
        std::uint32_t expected = 26 + 6 * std::uint32_t(DirectoryIndex(directory) - 1);
        EXPECT_EQ(pointer->value, U32(expected));
        ExifData back;
        ASSERT_TRUE(back.Parse(block));
        ASSERT_TRUE(back.Find(directory, 0x0001));
        EXPECT_EQ(back.Find(directory, 0x0001)->value, "ABCDEFG\0"s);
    }
}

TEST(ExifWriter, PlacesLargeValuesBackToBack) {
    ExifData exif;
    exif.Append(MakeEntry(0, 0x0100, kAscii, "four"));
    exif.Append(MakeEntry(0, 0x0101, kAscii, "five!"));
    exif.Append(MakeEntry(0, 0x0102, kAscii, "sixsix"));
    std::string block = exif.BuildBlock();
    std::string tiff = block.substr(6);
    std::uint32_t data = 8 + 2 + 3 * 12 + 4;
    EXPECT_EQ(tiff.substr(10 + 8, 4), "four");
    EXPECT_EQ(tiff.substr(22 + 8, 4), U32(data));
    EXPECT_EQ(tiff.substr(34 + 8, 4), U32(data + 5));  // odd offsets are not padded
    EXPECT_EQ(tiff.substr(data, 11), "five!sixsix");
}

TEST(ExifWriter, EverySampleRoundTrips) {
    for (const auto& sample : AllSamples()) {
        ExifData exif;
        ASSERT_TRUE(ReadPhotoExif(testing_support::TestDataPath(sample), exif)) << sample;
        ASSERT_FALSE(exif.IsEmpty()) << sample;
        std::string block = exif.BuildBlock();
        ExifData back;
        ASSERT_TRUE(back.Parse(block)) << sample << ": " << back.lastError;
        EXPECT_TRUE(back.Equals(exif)) << sample;
        EXPECT_EQ(back.IsBigEndian(), exif.IsBigEndian()) << sample;
        EXPECT_FALSE(back.Normalize()) << sample;
        EXPECT_EQ(back.BuildBlock(), block) << sample;
    }
}

}  // namespace
}  // namespace metadata
