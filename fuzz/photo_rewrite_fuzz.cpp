// Saving a caption into a photo: when the rewrite says it succeeded, the new
// file must hold the same frame header and tables, in the same order, and the
// image data from the first scan on byte for byte, and read back with the
// caption just saved.
#include <string>

#include "fuzz/fuzz_input.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"

namespace {

bool IsStandalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }
bool IsAppOrComment(int marker) { return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE; }

// What decides the picture: every segment of the header but the APPn and COM
// ones, and the bytes from the first SOS on. Found by the JPEG standard's own
// layout, independent of the program's walk, so that the two can disagree.
struct Picture {
    std::string segments;  // marker and payload of each, one after another
    std::string_view scan;
    bool found = false;
};

Picture PictureOf(std::string_view jpeg) {
    Picture picture;
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    if (jpeg.size() < 2 || byte(0) != 0xFF || byte(1) != 0xD8) return picture;
    std::size_t at = 2;
    while (at < jpeg.size()) {
        if (byte(at) != 0xFF) {  // a stray byte between segments
            ++at;
            continue;
        }
        std::size_t m = at;
        while (m < jpeg.size() && byte(m) == 0xFF) ++m;
        if (m >= jpeg.size()) return picture;
        int marker = byte(m);
        if (marker == 0xDA || marker == 0xD9) {
            picture.scan = jpeg.substr(m - 1);
            picture.found = true;
            return picture;
        }
        if (marker == 0x00 || IsStandalone(marker)) {
            at = m + 1;
            continue;
        }
        if (m + 2 >= jpeg.size()) return picture;
        std::size_t length = (std::size_t(byte(m + 1)) << 8) | byte(m + 2);
        if (length < 2) return picture;
        if (!IsAppOrComment(marker)) {
            picture.segments += static_cast<char>(marker);
            picture.segments += jpeg.substr(m + 1, length);
        }
        at = m + 1 + length;
    }
    return picture;
}

constexpr std::string_view kCaption = "Saved by the fuzzer";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view photo = fuzzing::AsText(data, size);
    const std::string& path = fuzzing::WriteInputFile(data, size);
    metadata::ExifData exif;
    if (!metadata::ReadPhotoExif(path, exif)) exif = metadata::ExifData();
    exif.SetCaption(kCaption);
    if (!metadata::WritePhotoExif(path, photo, exif)) return 0;

    std::string saved;
    if (!platform::ReadWholeFile(path, saved, std::size_t(1) << 30)) fuzzing::Fail("the saved photo cannot be read");
    Picture before = PictureOf(photo), after = PictureOf(saved);
    if (!after.found) fuzzing::Fail("a saved photo without its image data");
    if (!before.found || after.segments != before.segments || after.scan != before.scan)
        fuzzing::Fail("the image data changed in a save");
    metadata::ExifData back;
    if (!metadata::ReadPhotoExif(path, back)) fuzzing::Fail("the saved photo does not read");
    if (back.GetCaption() != std::optional<std::string>(kCaption)) fuzzing::Fail("the saved caption does not read back");
    return 0;
}
