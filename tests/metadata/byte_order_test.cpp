// Turning an entry's numbers into the other byte order: each number of a
// multi-byte type reversed on its own, everything read byte by byte, of an
// unknown type, or the maker note's left as it stands, but for the UTF-16
// units of a UNICODE comment.
#include <gtest/gtest.h>

#include "metadata/byte_order.h"
#include "metadata/byte_reader.h"
#include "tests/metadata/exif_fixtures.h"

namespace metadata {
namespace {

using namespace exif_fixtures;

// Eight different bytes, so reversing each 4-byte number, or the whole 8 bytes, shows plainly in
// the expected strings.
const std::string kEight = "\x01\x02\x03\x04\x05\x06\x07\x08"s;

// A SHORT pair such as 01 02 03 04 turns to 02 01 04 03, each number on its own. A RATIONAL
// reverses numerator and denominator apart, while DOUBLE reverses all eight bytes. Byte-sized
// types, unknown type 99 and the maker note stay unchanged.
TEST(ByteOrder, EachNumberIsTurnedOnItsOwn) {
    struct Case {
        const char* what;
        std::uint16_t directory, tag;
        int format;
        std::string value, turned;
    } cases[] = {
        {"SHORT", kIfd0, 0x0112, kShort, "\x01\x02\x03\x04"s, "\x02\x01\x04\x03"s},
        {"SSHORT", kIfd0, 0x0001, kSShort, "\x01\x02\x03\x04"s, "\x02\x01\x04\x03"s},
        {"LONG", kIfd0, 0x0100, kLong, kEight, "\x04\x03\x02\x01\x08\x07\x06\x05"s},
        {"SLONG", kIfd0, 0x0001, kSLong, kEight, "\x04\x03\x02\x01\x08\x07\x06\x05"s},
        {"FLOAT", kIfd0, 0x0001, kFloat, kEight, "\x04\x03\x02\x01\x08\x07\x06\x05"s},
        {"IFD (type 13)", kIfd0, 0x8769, 13, "\x01\x02\x03\x04"s, "\x04\x03\x02\x01"s},
        {"RATIONAL: numerator and denominator", kIfd0, 0x011A, kRational, kEight,
         "\x04\x03\x02\x01\x08\x07\x06\x05"s},
        {"SRATIONAL", kExifIfd, 0x9204, kSRational, kEight, "\x04\x03\x02\x01\x08\x07\x06\x05"s},
        {"DOUBLE", kIfd0, 0x0001, kDouble, kEight, "\x08\x07\x06\x05\x04\x03\x02\x01"s},
        {"BYTE", kGpsIfd, 0x0000, kByte, "\x02\x02\x00\x00"s, "\x02\x02\x00\x00"s},
        {"ASCII", kIfd0, 0x010F, kAscii, "NIKON\0"s, "NIKON\0"s},
        {"SBYTE", kIfd0, 0x0001, kSByte, "\x01\x02"s, "\x01\x02"s},
        {"UNDEFINED", kExifIfd, 0x9000, kUndefined, "0221"s, "0221"s},
        {"a type no reader knows", kIfd0, 0x0110, 99, "\x01\x02\x03\x04"s, "\x01\x02\x03\x04"s},
        {"the maker note", kExifIfd, kTagMakerNote, kUndefined, "MM\0\x2A\x01\x02"s, "MM\0\x2A\x01\x02"s},
        {"the maker note, declared LONG", kExifIfd, kTagMakerNote, kLong, kEight, kEight},
        {"the maker note's tag outside the EXIF directory", kIfd0, kTagMakerNote, kLong, "\x01\x02\x03\x04"s,
         "\x04\x03\x02\x01"s},
        {"a UNICODE comment: UTF-16 in the block's order", kExifIfd, 0x9286, kUndefined, "UNICODE\0\0Z\0w"s,
         "UNICODE\0Z\0w\0"s},
        {"a UNICODE comment with a byte-order mark", kExifIfd, 0x9286, kUndefined, "UNICODE\0\xFE\xFF\0Z"s,
         "UNICODE\0\xFE\xFF\0Z"s},
        {"an ASCII comment", kExifIfd, 0x9286, kUndefined, "ASCII\0\0\0Zw"s, "ASCII\0\0\0Zw"s},
    };
    // Each case builds an entry whose count follows from the value's length and the type's size,
    // then turns it twice.
    for (const auto& c : cases) {
        // FormatSize gives 0 for a type it has no size for, such as 99, so 4 stands in as the
        // divisor and the count never divides by zero; a 4-byte SHORT value thus has count 2.
        int size = FormatSize(c.format) == 0 ? 4 : FormatSize(c.format);
        ExifEntry entry{c.directory, c.tag, c.format, std::uint32_t(c.value.size()) / std::uint32_t(size), c.value};
        SwapByteOrder(entry);
        EXPECT_EQ(entry.value, c.turned) << c.what;
        // Turning twice must give back the first bytes, both for the cases that change and for
        // those left as they stand.
        SwapByteOrder(entry);
        EXPECT_EQ(entry.value, c.value) << c.what << ", turned twice";
    }
}

// Numbers written in Motorola order and turned must read as the same values through an Intel
// ByteReader.
TEST(ByteOrder, NumbersReadTheSameInTheOtherOrder) {
    ExifEntry exposure{kExifIfd, 0x829A, kRational, 1, U32(1, true) + U32(250, true)};
    // -3 is stored as its 32-bit two's complement, so the signed numerator of an SRATIONAL is
    // turned like any LONG.
    ExifEntry bias{kExifIfd, 0x9204, kSRational, 1, U32(std::uint32_t(-3), true) + U32(2, true)};
    ExifEntry iso{kExifIfd, 0x8827, kShort, 2, U16(200, true) + U16(400, true)};
    for (ExifEntry* entry : {&exposure, &bias, &iso}) SwapByteOrder(*entry);
    ByteReader intel(exposure.value, false);
    EXPECT_EQ(intel.U32(0), 1u);
    EXPECT_EQ(intel.U32(4), 250u);
    // Casting the unsigned read back to int32 checks that the sign survives the turn.
    EXPECT_EQ(std::int32_t(ByteReader(bias.value, false).U32(0)), -3);
    EXPECT_EQ(ByteReader(bias.value, false).U32(4), 2u);
    EXPECT_EQ(ByteReader(iso.value, false).U16(0), 200);
    EXPECT_EQ(ByteReader(iso.value, false).U16(2), 400);
}

}  // namespace
}  // namespace metadata
