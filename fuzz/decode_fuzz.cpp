// Decoding for display, at one eighth (the quick look) and at full size.
#include "fuzz/fuzz_input.h"
#include "imaging/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzing::WriteInputFile(data, size);
    for (bool fullSize : {false, true}) {
        DecodedPhoto photo;
        if (!DecodeJpegFile(path, fullSize, photo)) continue;
        if (photo.jpegWidth <= 0 || photo.jpegHeight <= 0) fuzzing::Fail("a decoded photo without a size");
    }
    return 0;
}
