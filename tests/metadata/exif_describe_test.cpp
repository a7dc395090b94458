// The camera data as the EXIF information window lists it: descriptions and
// readable values, on real camera files and on small made-up blocks.
#include <gtest/gtest.h>

#include <ostream>

#include "metadata/exif_describe.h"
#include "metadata/exif_tags.h"
#include "metadata/jpeg_file.h"
#include "platform/text_encoding.h"
#include "tests/metadata/exif_fixtures.h"

namespace metadata {

// gtest finds PrintTo in the type's namespace and uses it to show failing rows as {description |
// value}.
void PrintTo(const ExifRow& row, std::ostream* out) { *out << '{' << row.description << " | " << row.value << '}'; }

namespace {

using namespace exif_fixtures;
using Rows = std::vector<ExifRow>;

// ExifInfoRows ends its list with one of these two rows, picked by the block's byte order.
const ExifRow kIntel{"Byte Order", "Intel (little-endian)"};
const ExifRow kMotorola{"Byte Order", "Motorola (big-endian)"};

// Numerator and denominator go 4 bytes each in the chosen order; Intel is the default, matching
// Block's default order.
ExifEntry Rational(std::uint16_t tag, std::uint32_t n, std::uint32_t d, bool big = false) {
    return MakeEntry(kExifIfd, tag, kRational, U32(n, big) + U32(d, big));
}

// The value is written in Intel order. The directory defaults to EXIF, so IFD0 tags such as
// Orientation must pass kIfd0.
ExifEntry Short(std::uint16_t tag, std::uint16_t value, std::uint16_t directory = kExifIfd) {
    return MakeEntry(directory, tag, kShort, U16(value));
}

// The terminating NUL is part of the value, so "Canon" gives an entry of count 6.
ExifEntry Ascii(std::uint16_t directory, std::uint16_t tag, std::string text) {
    return MakeEntry(directory, tag, kAscii, text + '\0');
}

// The order is set before appending, and entries go in as given, so their bytes must already be in
// that order.
ExifData Block(std::vector<ExifEntry> entries, bool big = false) {
    ExifData exif;
    exif.bigEndian = big;
    for (auto& e : entries) exif.Append(std::move(e));
    return exif;
}

// A sample file under the cameras folder and the exact rows, Byte Order last, that ExifInfoRows
// should list for it.
struct SamplePhoto {
    const char* file;
    Rows rows;
};

// The rows were checked against exiftool's reading of the same files; the
// coded values are ours.
const SamplePhoto kSamplePhotos[] = {
    {"Canon_40D.jpg",
     {{"Camera maker", "Canon"},
      {"Camera model", "Canon EOS 40D"},
      {"Orientation", "Normal"},
      {"Exposure time", "0.00625  (1/160) seconds"},
      {"F-stop", "7.1"},
      {"Exposure program", "1"},
      {"ISO equivalent", "100"},
      {"Date taken", "2008:05:30 15:56:01"},
      {"Shutter speed", "7.375"},
      {"Aperture", "5.625"},
      {"Exposure bias", "0.0"},
      {"Metering mode", "Matrix"},
      {"Flash", "9"},
      {"Focal length", "135.0mm"},
      {"Focal plane X res", "4438.35616  (324000/73)"},
      {"Focal plane units", "25.4 (meter or inch)"},
      kIntel}},
    {"Fujifilm_FinePix_E500.jpg",
     {{"Camera maker", "FUJIFILM"},
      {"Camera model", "FinePix E500"},
      {"Orientation", "Normal"},
      {"Exposure time", "0.0125  (1/80) seconds"},
      {"F-stop", "2.9"},
      {"Exposure program", "Auto"},
      {"ISO equivalent", "100"},
      {"Date taken", "2006:08:17 09:24:48"},
      {"Compression level", "Fine"},
      {"Shutter speed", "6.3"},
      {"Aperture", "3.1"},
      {"Exposure bias", "0.0"},
      {"Max. aperture", "3.1"},
      {"Metering mode", "Matrix"},
      {"White balance", "0"},
      {"Flash", "16"},
      {"Focal length", "4.7mm"},
      {"Focal plane X res", "4000.0"},
      {"Focal plane units", "10.0 (centimeter)"},
      kMotorola}},
    {"Nikon_D70.jpg",
     {{"Camera maker", "NIKON CORPORATION"},
      {"Camera model", "NIKON D70"},
      {"Orientation", "Normal"},
      {"Exposure time", "0.005  (1/200) seconds"},
      {"F-stop", "9.0"},
      {"Exposure program", "1"},
      {"ISO equivalent", "200"},
      {"Date taken", "2008:03:15 09:52:01"},
      {"Shutter speed", "7.643856"},
      {"Aperture", "6.33985"},
      {"Exposure bias", "-1.0"},
      {"Max. aperture", "3.3"},
      {"Metering mode", "Center weight"},
      {"Flash", "No"},
      {"Focal length", "100.0mm"},
      kIntel}},
    // Taken with flash (light source 4), not under clouds.
    {"Panasonic_DMC-FZ30.jpg",
     {{"Camera maker", "Panasonic"},
      {"Camera model", "DMC-FZ30"},
      {"Orientation", "Normal"},
      {"Exposure time", "0.03333  (1/30) seconds"},
      {"F-stop", "3.2"},
      {"Exposure program", "Auto"},
      {"ISO equivalent", "100"},
      {"Date taken", "2008:07:16 11:33:20"},
      {"Compression level", "Fine"},
      {"Exposure bias", "0.0"},
      {"Max. aperture", "3.0"},
      {"Metering mode", "Matrix"},
      {"White balance", "Flash"},
      {"Flash", "9"},
      {"Focal length", "14.1mm"},
      kIntel}},
    // XPAuthor in UTF-16, as Windows writes it.
    {"Pentax_K10D.jpg",
     {{"Camera maker", "PENTAX Corporation"},
      {"Camera model", "PENTAX K10D"},
      {"Orientation", "Normal"},
      {"Exposure time", "0.00555  (1/180) seconds"},
      {"F-stop", "11.0"},
      {"Exposure program", "Aperture priority"},
      {"ISO equivalent", "200"},
      {"Date taken", "2008:05:04 16:47:24"},
      {"Exposure bias", "0.0"},
      {"Metering mode", "Matrix"},
      {"Flash", "16"},
      {"Focal length", "90.0mm"},
      {"Author", "www.laitche.com"},
      kIntel}},
    // Its user comment is a caption field of ours and stays out.
    {"PaintTool_sample.jpg", {{"Orientation", "Normal"}, kIntel}},
    {"Canon_40D_photoshop_import.jpg", {{"Orientation", "Normal"}, kMotorola}},
};

// ASSERT stops the test at the first sample that cannot be read, so a missing file is not reported
// as wrong rows.
TEST(ExifDescribe, ListsTheCameraDataOfSamplePhotos) {
    for (const auto& c : kSamplePhotos) {
        ExifData exif;
        ASSERT_TRUE(ReadPhotoExif(testing_support::TestDataPath(std::string("cameras/") + c.file), exif)) << c.file;
        EXPECT_EQ(ExifInfoRows(exif), c.rows) << c.file;
    }
}

// The cases show how values are named. Orientation 6 gets a name, while 9 shows as the bare
// number. ISO 2 reads as 400, while 100 and 0 stand as they are. A distance of 0xFFFFFFFF/1 reads
// as Infinity. Several inputs give no row at all: an ASCII XP title, a rational with no bytes, an
// unknown tag, and the program's own fields when not asked for.
TEST(ExifDescribe, NamesValuesAndLeavesOutWhatHasNoText) {
    // The title is converted to UTF-16 and given two zero bytes as its terminator, stored as BYTE
    // data like the XP tags.
    const std::string xpTitle = platform::Utf8ToUtf16("Harbour at dusk", false) + "\0\0"s;
    struct Case {
        const char* what;
        ExifData exif;
        Rows rows;  // the Byte Order row follows them in the window
    } cases[] = {
        {"maker and orientation",
         Block({Ascii(kIfd0, 0x010F, "Canon"), Short(0x0112, 6, kIfd0)}),
         {{"Camera maker", "Canon"}, {"Orientation", "Rotate 90 degrees right"}}},
        {"orientation without a name", Block({Short(0x0112, 9, kIfd0)}), {{"Orientation", "9"}}},
        {"exposure time", Block({Rational(0x829A, 1, 250)}), {{"Exposure time", "0.004  (1/250) seconds"}}},
        {"f-stop", Block({Rational(0x829D, 28, 10)}), {{"F-stop", "2.8"}}},
        {"ISO code", Block({Short(0x8827, 2)}), {{"ISO equivalent", "400"}}},
        {"ISO speed", Block({Short(0x8827, 100)}), {{"ISO equivalent", "100"}}},
        {"ISO zero", Block({Short(0x8827, 0)}), {{"ISO equivalent", "0"}}},
        {"infinite distance", Block({Rational(0x9206, 0xFFFFFFFF, 1)}), {{"Distance to subject", "Infinity"}}},
        {"focal length", Block({Rational(0x920A, 100, 10)}), {{"Focal length", "10.0mm"}}},
        {"only our own fields", [] {
             // A block holding only the program's own fields, plus the old keywords tag, must
             // describe to no rows at all when own fields are not asked for.
             ExifData own;
             own.SetKeywords("Beach");
             own.SetCaption("Sunset");
             own.SetGrade("A");
             own.SetNeedsWork(true);
             own.SetOriginalFileName("IMG_0001.JPG");
             own.Append(Ascii(kExifIfd, kTagOldKeywords, "Old"));
             return own;
         }(),
         {}},
        {"XP title in UTF-16", Block({MakeEntry(kIfd0, 0x9C9B, kByte, xpTitle)}), {{"Title", "Harbour at dusk"}}},
        {"XP title in ASCII", Block({Ascii(kIfd0, 0x9C9B, "Harbour at dusk")}), {}},
        {"light source flash", Block({Short(0x9208, 4)}), {{"White balance", "Flash"}}},
        {"light source cloudy", Block({Short(0x9208, 10)}), {{"White balance", "Cloudy"}}},
        {"exposure time with no value", Block({MakeEntry(kExifIfd, 0x829A, kRational, "")}), {}},
        {"unknown tag", Block({Short(0x9999, 3)}), {}},
        {"the same tag in two directories",
         Block({Ascii(kIfd0, 0x0110, "EOS"), Ascii(kExifIfd, 0x0110, "EOS 2")}),
         {{"Camera model", "EOS"}, {"Camera model", "EOS 2"}}},
        {"Motorola numbers",
         Block({MakeEntry(kIfd0, 0x0112, kShort, U16(3, true)), Rational(0x829D, 56, 10, true)}, true),
         {{"Orientation", "Rotate 180 degrees"}, {"F-stop", "5.6"}}},
    };
    // DescribeExif alone must give exactly the case's rows. ExifInfoRows must give the same rows
    // followed by the Byte Order row.
    for (const auto& c : cases) {
        Rows rows;
        // false keeps the program's own fields out of the rows.
        DescribeExif(c.exif, rows, false);
        EXPECT_EQ(rows, c.rows) << c.what;
        Rows shown = c.rows;
        // The Byte Order row is picked by IsBigEndian, which for the Motorola case was set through
        // Block.
        shown.push_back(c.exif.IsBigEndian() ? kMotorola : kIntel);
        EXPECT_EQ(ExifInfoRows(c.exif), shown) << c.what;
    }
}

TEST(ExifDescribe, OwnFieldsShowOnlyWhenAskedFor) {
    ExifData exif;
    exif.Append(Ascii(kIfd0, 0x010F, "Canon"));
    exif.SetKeywords("Beach;Sea");
    exif.SetCaption("Sunset");
    exif.SetGrade("A");
    Rows rows{{"Camera maker", "Nikon"}};  // rows already there stay first
    // With true the own fields follow the camera rows. The new rows go after those already in the
    // vector, which is appended to rather than cleared.
    DescribeExif(exif, rows, true);
    EXPECT_EQ(rows, (Rows{{"Camera maker", "Nikon"},
                          {"Camera maker", "Canon"},
                          {"Keywords", "Beach;Sea"},
                          {"Comment / caption", "Sunset"},
                          {"Comment / caption", "Sunset"},
                          {"Grade", "A"}}));
}

}  // namespace
}  // namespace metadata
