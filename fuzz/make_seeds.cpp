// Writes the seed inputs of every fuzz target into <corpus folder>/<target>/:
// parts of the sample photos named on the command line, and files that the
// program's own writers make (blocks with every field set, photos holding
// them and the older APP5 and COM forms, a backup file and an entry of it
// holding blocks of both byte orders, options files, and small photos of
// every colour kind).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/options_file.h"
#include "backup/backup_text.h"
#include "backup/hex_text.h"
#include "metadata/exif_data.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"
#include "tests/support/jpeg_fixture.h"

namespace fs = std::filesystem;

namespace {

// The corpus folder from the command line, set in main before any seed is written.
fs::path g_out;

// Creates the target's folder as needed and writes the bytes in binary mode, replacing any earlier
// seed of that name.
void Put(const std::string& target, const std::string& name, std::string_view bytes) {
    fs::create_directories(g_out / target);
    std::ofstream(g_out / target / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Segment(int marker, std::string_view payload) {
    std::size_t length = payload.size() + 2;
    // The big-endian length counts its own two bytes but not the marker: a 10-byte payload gives
    // FF, marker, 00, 0C.
    std::string out{'\xFF', char(marker), char(length >> 8), char(length & 0xFF)};
    return out.append(payload);
}

// The header up to its SOS segment and a little of the scan after it, and
// the first EXIF payload (well-formed samples only).
void SplitSample(std::string_view jpeg, std::string& header, std::string& exifPayload) {
    // Starts after the two SOI bytes; the walk stops at the first byte that is not 0xFF or when
    // fewer than four bytes remain.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == '\xFF') {
        int marker = static_cast<unsigned char>(jpeg[at + 1]);
        std::size_t length = (std::size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8) |
                             static_cast<unsigned char>(jpeg[at + 3]);
        std::string_view payload = jpeg.substr(at + 4, length - 2);
        // Only the first APP1 that starts with "Exif\0\0" is kept, that header included.
        if (marker == 0xE1 && payload.starts_with(std::string_view("Exif\0\0", 6)) && exifPayload.empty())
            exifPayload = payload;
        at += 2 + length;
        // The step past SOS already happened, so the header keeps the whole SOS segment. The min
        // below then adds up to 64 bytes of scan data, clamped to the file's end.
        if (marker == 0xDA) break;
    }
    header = jpeg.substr(0, std::min(jpeg.size(), at + 64));
}

metadata::ExifData EveryField(bool bigEndian, std::string_view caption) {
    metadata::ExifData exif;
    exif.bigEndian = bigEndian;
    exif.Append({metadata::kIfd0, 0x010F, metadata::kAscii, 6, std::string("Canon\0", 6)});
    // Orientation value 6 as one SHORT, written in the block's own byte order.
    exif.Append({metadata::kIfd0, 0x0112, metadata::kShort, 1, bigEndian ? std::string("\0\6", 2) : std::string("\6\0", 2)});
    exif.SetKeywords("Harbour; boats");
    exif.SetCaption(caption);
    exif.SetGrade("A");
    exif.SetNeedsWork(true);
    exif.SetOriginalFileName("IMG_0001.JPG");
    exif.SetDateTaken(1'100'000'000);
    exif.Append({metadata::kGpsIfd, 0x0001, metadata::kAscii, 2, std::string("N\0", 2)});
    exif.Append({metadata::kInteropIfd, 0x0001, metadata::kAscii, 4, std::string("R98\0", 4)});
    return exif;
}

void SamplesSeeds(const fs::path& folder) {
    std::vector<fs::path> samples;
    // The extension must be exactly ".jpg"; other spellings are not picked up.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".jpg") samples.push_back(entry.path());
    for (const auto& sample : samples) {
        std::string jpeg = ReadFile(sample), header, payload;
        SplitSample(jpeg, header, payload);
        std::string name = sample.stem().string();
        Put("photo_metadata", name, header);
        Put("photo_rewrite", name, header);
        if (!payload.empty()) Put("exif_block", name, payload);
        // Only samples of at most 16384 bytes go whole into the decode corpus.
        if (jpeg.size() <= 16384) Put("decode", name, jpeg);
    }
}

void WrittenSeeds() {
    using testing_support::JpegKind;
    // A 16×16 photo of one flat colour, the base for every written photo.
    const std::string small = testing_support::MakeFlatJpeg(16, 16, JpegKind::Colour, 200, 80, 20);
    std::string temp = (g_out / "seed.jpg").string();
    std::vector<backup::BackupRecord> records;
    for (bool big : {false, true}) {
        // The big-endian block gets a caption with non-ASCII letters and a CRLF line break; the
        // little-endian one gets plain text.
        metadata::ExifData exif = EveryField(big, big ? "Zwölf Boote\r\nim Hafen" : "Boats in the harbour");
        std::string block = exif.BuildBlock();
        std::string name = big ? "every_field_motorola" : "every_field_intel";
        Put("exif_block", name, block);
        // The base photo is written again on each pass, so the second photo does not also hold the
        // first one's block.
        platform::WriteFileAtomically(temp, small);
        metadata::WritePhotoExif(temp, exif);
        std::string photo = ReadFile(temp);
        Put("photo_metadata", name, photo);
        Put("photo_rewrite", name, photo);
        // Adding the bool gives the two records modification times that differ by one.
        records.push_back({name + ".jpg", block, 1'100'000'000 + big, false});
    }
    fs::remove(temp);

    std::string info = "Nabrel Vantelo Info\n\tKeywords: Boats\n\tCaption: Caf\xE9 by the sea\n\t"
                       "Create date/time: 2004-11-09 12:30:00\n\tNeeds work: true\n\t"
                       "Original file name: DSC_0042.JPG\n\t";
    // The APP5 text, with its closing NUL, and the COM segment go right after SOI, ahead of the
    // base photo's own segments.
    std::string legacy = small.substr(0, 2) + Segment(0xE5, info + '\0') + Segment(0xFE, "A comment\r\nin two lines") +
                         small.substr(2);
    Put("photo_metadata", "legacy_app5_com", legacy);
    Put("photo_rewrite", "legacy_app5_com", legacy);

    std::vector<const backup::BackupRecord*> kept;
    for (const auto& record : records) kept.push_back(&record);
    Put("backup_file", "two_records", backup::FormatBackupText(kept));
    // Both blocks in one entry, of two byte orders, as two cameras wrote them.
    std::string both = std::string(backup::kBackupHeader) + "<entry>\n  <filename>two_blocks.jpg</filename>\n";
    // Each record's block becomes one exifBlock element of the single entry, in record order.
    for (const auto& record : records) {
        both += "  <exifBlock>\n    ";
        backup::AppendHexLines(both, record.exifBlock);
        both += "\n  </exifBlock>\n";
    }
    Put("backup_file", "two_blocks_both_orders", both + "</entry>\n\n\n");

    // First the default settings, then a copy with several fields changed.
    AppSettings settings;
    Put("options_file", "defaults", EncodeSettings(settings));
    settings.m_strAutoNameFormat = "%Y%M%D-%S %F";
    settings.m_strLastFolder = "/home/user/Bilder/Urlaub 2004/";
    settings.m_strEditor = "/usr/bin/gimp";
    settings.m_rcMain = {10, 20, 810, 620};
    settings.m_nSortOrder = 1;
    Put("options_file", "changed", EncodeSettings(settings));

    const std::pair<JpegKind, const char*> kinds[] = {
        {JpegKind::Grey, "grey"}, {JpegKind::Colour, "colour"}, {JpegKind::Cmyk, "cmyk"}, {JpegKind::Ycck, "ycck"}};
    for (const auto& [kind, name] : kinds) {
        auto pixel = [](int x, int y, std::uint8_t out[4]) {
            // With 17 columns, x reaches 16, and 16 * 16 = 256 wraps to 0 in the uint8_t; x * y
            // peaks at 16 * 8 = 128.
            out[0] = std::uint8_t(x * 16);
            out[1] = std::uint8_t(y * 16);
            out[2] = std::uint8_t(x * y);
            out[3] = 40;
        };
        Put("decode", name, testing_support::MakeJpeg(17, 9, kind, pixel, {80, false}));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder> [sample folder...]\n");
        // With no corpus folder given, it exits with status 2 and writes nothing.
        return 2;
    }
    g_out = argv[1];
    for (int i = 2; i < argc; ++i) SamplesSeeds(argv[i]);
    // Written seeds come after the samples, so a sample seed sharing a written seed's target and
    // name is overwritten.
    WrittenSeeds();
    return 0;
}
