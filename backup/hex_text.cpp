#include "backup/hex_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace backup {

namespace {

constexpr std::size_t kPairsPerLine = 24;
constexpr std::uint8_t kNotHex = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeHexValues() {
    std::array<std::uint8_t, 256> values{};
    for (auto& v : values) v = kNotHex;
    for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::uint8_t>(c - 'a' + 10);
    return values;
}

constexpr std::array<std::uint8_t, 256> kHexValues = MakeHexValues();

// The white space of the C library's isspace in the "C" locale.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Every byte value as its two digits and a space, padded to four characters
// so that one four-byte store writes a whole pair.
constexpr std::array<std::array<char, 4>, 256> MakeHexPairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> pairs{};
    for (int b = 0; b < 256; ++b) pairs[b] = {kDigits[b >> 4], kDigits[b & 0x0F], ' ', ' '};
    return pairs;
}

constexpr auto kHexPairs = MakeHexPairs();

void AppendHexLines(std::string& out, std::string_view bytes) {
    if (bytes.empty()) return;
    std::size_t lines = (bytes.size() + kPairsPerLine - 1) / kPairsPerLine;
    std::size_t at = out.size();
    // Three characters a byte, plus four spaces of indent for each line after
    // the first, plus one for the spill of the last four-byte store.
    std::size_t length = bytes.size() * 3 + (lines - 1) * 4;
    out.resize(at + length + 1);
    char* p = out.data() + at;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = in + bytes.size();
    for (;;) {
        const unsigned char* lineEnd = in + std::min<std::size_t>(kPairsPerLine, end - in);
        for (; in < lineEnd; p += 3) std::memcpy(p, kHexPairs[*in++].data(), 4);
        if (in == end) break;
        // The space after the line's last pair becomes its line end.
        std::memcpy(p - 1, "\n    ", 5);
        p += 4;
    }
    out.resize(at + length);
}

std::size_t DecodeHexInPlace(char* text, std::size_t size) {
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = in + size;
    auto* out = reinterpret_cast<unsigned char*>(text);
    const auto* start = out;
    while (in < end) {
        if (IsSpace(*in)) {
            ++in;
            continue;
        }
        if (end - in < 2) break;
        std::uint8_t high = kHexValues[in[0]], low = kHexValues[in[1]];
        if (high == kNotHex || low == kNotHex) break;
        // Each pair takes two characters and gives one byte, so `out` stays behind `in`.
        *out++ = static_cast<unsigned char>(high << 4 | low);
        in += 2;
    }
    return static_cast<std::size_t>(out - start);
}

}  // namespace backup
