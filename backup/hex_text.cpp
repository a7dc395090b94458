#include "backup/hex_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Every byte value as its two digits and a space, padded to four characters
// so that one four-byte store writes a whole pair.
constexpr std::array<std::array<char, 4>, 256> MakeHexPairs() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> pairs{};
    for (int b = 0; b < 256; ++b) pairs[b] = {kDigits[b >> 4], kDigits[b & 0x0F], ' ', ' '};
    return pairs;
}

constexpr auto kHexPairs = MakeHexPairs();

// How far past the text a run may write: the last four-byte store spills
// one character, the last eight-byte group eight.
constexpr std::size_t kSpill = 8;

char* HexPairs(const unsigned char* in, std::size_t count, char* p) {
    for (const unsigned char* end = in + count; in < end; p += 3) std::memcpy(p, kHexPairs[*in++].data(), 4);
    return p;
}

#if defined(__x86_64__)
// Eight bytes at a time: their sixteen digits come from two byte shuffles
// and are spread to 24 characters with the spaces by two more. The hex of a
// backup is most of the time its first save takes.
__attribute__((target("ssse3"))) char* HexGroupsOfEight(const unsigned char* in, std::size_t groups, char* p) {
    const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
    const __m128i nibble = _mm_set1_epi8(0x0F);
    // Source digit of each character; -1 makes a zero, which the OR turns into a space.
    const __m128i front = _mm_setr_epi8(0, 1, -1, 2, 3, -1, 4, 5, -1, 6, 7, -1, 8, 9, -1, 10);
    const __m128i back = _mm_setr_epi8(11, -1, 12, 13, -1, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i frontSpaces = _mm_setr_epi8(0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, ' ', 0);
    const __m128i backSpaces = _mm_setr_epi8(0, ' ', 0, 0, ' ', 0, 0, ' ', 0, 0, 0, 0, 0, 0, 0, 0);
    for (; groups > 0; --groups, in += 8, p += 24) {
        __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
        __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
        __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(bytes, nibble));
        __m128i pairs = _mm_unpacklo_epi8(high, low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_or_si128(_mm_shuffle_epi8(pairs, front), frontSpaces));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), _mm_or_si128(_mm_shuffle_epi8(pairs, back), backSpaces));
    }
    return p;
}

char* HexLine(const unsigned char* in, std::size_t count, char* p) {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (!shuffles) return HexPairs(in, count, p);
    std::size_t grouped = count / 8 * 8;
    return HexPairs(in + grouped, count - grouped, HexGroupsOfEight(in, count / 8, p));
}
#else
char* HexLine(const unsigned char* in, std::size_t count, char* p) { return HexPairs(in, count, p); }
#endif

#if defined(__x86_64__)
// For each of the three characters of a triple: which byte of each of the
// three 16-byte loads holds it for triple k (-1 where that load does not, so
// that the shuffle gives zero there).
struct TripleMasks {
    std::int8_t from[3][3][16];
};

constexpr TripleMasks MakeTripleMasks() {
    TripleMasks masks{};
    for (int offset = 0; offset < 3; ++offset)
        for (int k = 0; k < 16; ++k)
            for (int source = 0; source < 3; ++source) {
                int at = 3 * k + offset - 16 * source;
                masks.from[offset][source][k] = static_cast<std::int8_t>(at >= 0 && at < 16 ? at : -1);
            }
    return masks;
}

constexpr TripleMasks kTripleMasks = MakeTripleMasks();

// Character `offset` of each of the 16 triples held by the loads a, b and c.
inline __attribute__((target("ssse3"), always_inline)) __m128i GatherTriples(__m128i a, __m128i b, __m128i c, int offset) {
    const auto* masks = reinterpret_cast<const __m128i*>(kTripleMasks.from[offset]);
    __m128i fromAB = _mm_or_si128(_mm_shuffle_epi8(a, _mm_loadu_si128(masks)),
                                  _mm_shuffle_epi8(b, _mm_loadu_si128(masks + 1)));
    return _mm_or_si128(fromAB, _mm_shuffle_epi8(c, _mm_loadu_si128(masks + 2)));
}

// Sixteen pairs at a time, each followed by one white-space character, as a
// backup's lines are written: 48 characters give 16 bytes. The values of the
// digits come from range checks, the pairs are gathered from the three
// loads by byte shuffles. Returns how many leading pairs of the 48
// characters have that shape; they are the bytes the one-pair loop would
// have decoded from them.
__attribute__((target("ssse3"))) std::size_t DecodeSixteenTriples(const unsigned char* in, unsigned char* out) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
    auto atMost = [](__m128i v, int limit) { return _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(char(limit))), v); };
    // A digit's value, and all ones in `valid` where the character is one.
    auto digits = [&](__m128i chars, __m128i& valid) {
        __m128i decimal = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
        __m128i letter = _mm_sub_epi8(_mm_or_si128(chars, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        __m128i isDecimal = atMost(decimal, 9), isLetter = atMost(letter, 5);
        valid = _mm_or_si128(isDecimal, isLetter);
        return _mm_or_si128(_mm_and_si128(isDecimal, decimal),
                            _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    };
    __m128i highValid, lowValid;
    __m128i high = digits(GatherTriples(a, b, c, 0), highValid);
    __m128i low = digits(GatherTriples(a, b, c, 1), lowValid);
    __m128i gap = GatherTriples(a, b, c, 2);
    __m128i isSpace = _mm_or_si128(_mm_cmpeq_epi8(gap, _mm_set1_epi8(' ')),
                                   atMost(_mm_sub_epi8(gap, _mm_set1_epi8('\t')), '\r' - '\t'));
    __m128i valid = _mm_and_si128(_mm_and_si128(highValid, lowValid), isSpace);
    unsigned shaped = ~static_cast<unsigned>(_mm_movemask_epi8(valid)) & 0x1FFFF;
    std::size_t count = static_cast<std::size_t>(__builtin_ctz(shaped));
    // Digit values are at most 15, so the 16-bit shift carries nothing across bytes.
    __m128i bytes = _mm_or_si128(_mm_slli_epi16(high, 4), low);
    if (out + 16 <= in + 3 * count) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
    } else {
        // The rest of the store would land on characters not read yet.
        alignas(16) unsigned char kept[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(kept), bytes);
        std::memcpy(out, kept, count);
    }
    return count;
}

#define VANTELO_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Sixteen characters at `at` in the low half, those 48 further on in the high half.
VANTELO_AVX2 __m256i LoadHalves(const unsigned char* in, int at) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at + 48)), 1);
}

VANTELO_AVX2 __m256i GatherWideTriples(__m256i a, __m256i b, __m256i c, int offset) {
    const auto* masks = reinterpret_cast<const __m128i*>(kTripleMasks.from[offset]);
    __m256i fromA = _mm256_shuffle_epi8(a, _mm256_broadcastsi128_si256(_mm_loadu_si128(masks)));
    __m256i fromB = _mm256_shuffle_epi8(b, _mm256_broadcastsi128_si256(_mm_loadu_si128(masks + 1)));
    __m256i fromC = _mm256_shuffle_epi8(c, _mm256_broadcastsi128_si256(_mm_loadu_si128(masks + 2)));
    return _mm256_or_si256(_mm256_or_si256(fromA, fromB), fromC);
}

VANTELO_AVX2 __m256i WideAtMost(__m256i v, char limit) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(limit)), v);
}

// A digit's value, and all ones in `valid` where the character is one.
VANTELO_AVX2 __m256i WideDigits(__m256i chars, __m256i& valid) {
    __m256i decimal = _mm256_sub_epi8(chars, _mm256_set1_epi8('0'));
    __m256i letter = _mm256_sub_epi8(_mm256_or_si256(chars, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
    __m256i isDecimal = WideAtMost(decimal, 9), isLetter = WideAtMost(letter, 5);
    valid = _mm256_or_si256(isDecimal, isLetter);
    return _mm256_or_si256(_mm256_and_si256(isDecimal, decimal),
                           _mm256_and_si256(isLetter, _mm256_add_epi8(letter, _mm256_set1_epi8(10))));
}

// The same for 32 triples, sixteen in each half of the registers (the byte
// shuffles work within a half): a written line of 24 pairs takes one call
// instead of two.
__attribute__((target("avx2"))) std::size_t DecodeThirtyTwoTriples(const unsigned char* in, unsigned char* out) {
    const __m256i a = LoadHalves(in, 0), b = LoadHalves(in, 16), c = LoadHalves(in, 32);
    __m256i highValid, lowValid;
    __m256i high = WideDigits(GatherWideTriples(a, b, c, 0), highValid);
    __m256i low = WideDigits(GatherWideTriples(a, b, c, 1), lowValid);
    __m256i gap = GatherWideTriples(a, b, c, 2);
    __m256i isSpace = _mm256_or_si256(_mm256_cmpeq_epi8(gap, _mm256_set1_epi8(' ')),
                                      WideAtMost(_mm256_sub_epi8(gap, _mm256_set1_epi8('\t')), '\r' - '\t'));
    __m256i valid = _mm256_and_si256(_mm256_and_si256(highValid, lowValid), isSpace);
    std::uint64_t shaped = ~static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(valid)));
    std::size_t count = static_cast<std::size_t>(__builtin_ctzll(shaped));
    __m256i bytes = _mm256_or_si256(_mm256_slli_epi16(high, 4), low);
    // A whole store is safe up to the characters just decoded, which are
    // never read again; a copy through memory would stall the store.
    if (out + 32 <= in + 3 * count) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    } else {
        alignas(32) unsigned char kept[32];
        _mm256_store_si256(reinterpret_cast<__m256i*>(kept), bytes);
        std::memcpy(out, kept, count);
    }
    return count;
}

#undef VANTELO_AVX2

std::size_t DecodeTriples(const unsigned char* in, const unsigned char* end, unsigned char* out) {
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide && end - in >= 96) return DecodeThirtyTwoTriples(in, out);
    if (!shuffles || end - in < 48) return 0;
    return DecodeSixteenTriples(in, out);
}
#else
std::size_t DecodeTriples(const unsigned char*, const unsigned char*, unsigned char*) { return 0; }
#endif

}  // namespace

void AppendHexLines(std::string& out, std::string_view bytes) {
    if (bytes.empty()) return;
    std::size_t lines = (bytes.size() + kPairsPerLine - 1) / kPairsPerLine;
    std::size_t at = out.size();
    // Three characters a byte, plus four spaces of indent for each line after the first.
    std::size_t length = bytes.size() * 3 + (lines - 1) * 4;
    out.resize(at + length + kSpill);
    char* p = out.data() + at;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t left = bytes.size();;) {
        std::size_t count = std::min(kPairsPerLine, left);
        p = HexLine(in, count, p);
        in += count;
        left -= count;
        if (left == 0) break;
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
        if (std::size_t triples = DecodeTriples(in, end, out)) {
            in += 3 * triples;
            out += triples;
            // A short run ends at a line's end: its indent is passed here,
            // where a shuffle that decodes nothing would cost as much as one
            // that decodes a whole run.
            while (in < end && IsSpace(*in)) ++in;
            continue;
        }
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
