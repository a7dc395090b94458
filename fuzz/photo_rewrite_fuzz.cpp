// Saving a caption into a photo: when the rewrite says it succeeded, the new
// file must hold the image data from the frame header on byte for byte, and
// read back with the caption just saved.
#include <string>

#include "fuzz/fuzz_input.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsStandalone(int marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }
bool IsFrameOrEnd(int marker) {
    return marker == 0xD9 || (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC);
}

// Where the image data begins (the FF of the first frame header, or of an EOI
// met first), by the JPEG standard's own layout and independent of the
// program's walk, so that the two can disagree.
std::size_t ImageDataOffset(std::string_view jpeg) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    if (jpeg.size() < 2 || byte(0) != 0xFF || byte(1) != 0xD8) return kNone;
    std::size_t at = 2;
    while (at < jpeg.size()) {
        if (byte(at) != 0xFF) {  // a stray byte between segments
            ++at;
            continue;
        }
        std::size_t m = at;
        while (m < jpeg.size() && byte(m) == 0xFF) ++m;
        if (m >= jpeg.size()) return kNone;
        int marker = byte(m);
        if (IsFrameOrEnd(marker)) return m - 1;
        if (marker == 0xDA) return kNone;
        if (marker == 0x00 || IsStandalone(marker)) {
            at = m + 1;
            continue;
        }
        if (m + 2 >= jpeg.size()) return kNone;
        std::size_t length = (std::size_t(byte(m + 1)) << 8) | byte(m + 2);
        if (length < 2) return kNone;
        at = m + 1 + length;
    }
    return kNone;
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
    std::size_t savedData = ImageDataOffset(saved);
    std::size_t oldData = ImageDataOffset(photo);
    if (savedData == kNone || oldData == kNone) fuzzing::Fail("a saved photo without its frame header");
    if (std::string_view(saved).substr(savedData) != photo.substr(oldData))
        fuzzing::Fail("the image data changed in a save");
    metadata::ExifData back;
    if (!metadata::ReadPhotoExif(path, back)) fuzzing::Fail("the saved photo does not read");
    if (back.GetCaption() != std::optional<std::string>(kCaption)) fuzzing::Fail("the saved caption does not read back");
    return 0;
}
