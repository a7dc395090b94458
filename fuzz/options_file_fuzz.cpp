// The options file's loader: any bytes give some record, and that record is
// written and read back unchanged.
#include "app/options_file.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AppSettings settings;
    DecodeSettings(fuzzing::AsText(data, size), settings);
    AppSettings again;
    DecodeSettings(EncodeSettings(settings), again);
    if (!(again == settings)) fuzzing::Fail("a loaded record does not survive its own save");
    return 0;
}
