// The EXIF block parser, then every text getter and formatter on what it read.
#include <vector>

#include "fuzz/fuzz_input.h"
#include "metadata/exif_data.h"
#include "metadata/exif_describe.h"
#include "metadata/exif_format.h"
#include "metadata/jpeg_error.h"

namespace {

// Keeps a result alive so that the call cannot be optimised away.
volatile std::size_t g_sink;

void Use(const std::string& text) { g_sink = g_sink + text.size(); }
void Use(const std::optional<std::string>& text) {
    if (text) Use(*text);
}

void ReadEveryEntry(const metadata::ExifData& exif) {
    for (const metadata::ExifEntry& entry : exif.Entries()) {
        if (entry.value.size() != entry.ValueSize()) fuzzing::Fail("an entry's value is not its declared size");
        Use(metadata::FormatValue(entry, exif.IsBigEndian()));
        Use(metadata::GetAsciiText(entry, 0));
        Use(metadata::GetWideText(entry));
        Use(exif.GetAscii(entry.directory, entry.tag));
        Use(exif.GetText(entry.directory, entry.tag));
    }
}

void ReadOwnFields(const metadata::ExifData& exif) {
    Use(exif.GetKeywords());
    Use(exif.GetCaption());
    Use(exif.GetGrade());
    Use(exif.GetOriginalFileName());
    if (auto needsWork = exif.GetNeedsWork()) g_sink = g_sink + *needsWork;
    if (auto taken = exif.GetDateTaken()) g_sink = g_sink + static_cast<std::size_t>(*taken);
    std::vector<metadata::ExifRow> rows;
    metadata::DescribeExif(exif, rows, true);
    for (const auto& row : metadata::ExifInfoRows(exif)) Use(row.value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    metadata::ExifData exif;
    try {
        exif.Parse(fuzzing::AsText(data, size));
    } catch (const metadata::JpegError&) {
        // Entries read before the fault stay, and are shown like any others.
    }
    ReadEveryEntry(exif);
    ReadOwnFields(exif);
    return 0;
}
