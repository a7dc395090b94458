// Reading a whole photo's fields: the header walk, every EXIF block, the
// older APP5 and COM forms and their merging into the block.
#include "fuzz/fuzz_input.h"
#include "metadata/jpeg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzing::WriteInputFile(data, size);
    metadata::ExifData exif;
    if (!metadata::ReadPhotoExif(path, exif)) return 0;
    // What a visit does next with the fields it read.
    volatile std::size_t sink = 0;
    if (auto keywords = exif.GetKeywords()) sink = sink + keywords->size();
    if (auto caption = exif.GetCaption()) sink = sink + caption->size();
    if (auto name = exif.GetOriginalFileName()) sink = sink + name->size();
    if (auto taken = exif.GetDateTaken()) sink = sink + static_cast<std::size_t>(*taken);
    sink = sink + exif.Normalize();
    return 0;
}
