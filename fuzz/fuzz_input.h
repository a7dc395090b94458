#pragma once
// Readers that take a file name get the fuzzer's bytes through one file per
// process, kept in a private temporary folder and removed at exit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzing {

// The bytes written whole to this process's input file; returns its path.
const std::string& WriteInputFile(const std::uint8_t* data, std::size_t size);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Aborts with the message: libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* what);

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
