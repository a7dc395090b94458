#include <gtest/gtest.h>

#include "platform/text_encoding.h"

using namespace platform;

TEST(TextEncoding, LegacyTextKeepsUtf8AndConvertsWindows1252) {
    struct Case { std::string in, out; } cases[] = {
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},          // already UTF-8
        {"Caf\xE9", "Caf\xC3\xA9"},              // Windows-1252 é
        {"\x80 5", "\xE2\x82\xAC 5"},            // the euro sign of Windows-1252
        {"\xC3", "\xC3\x83"},                    // a cut UTF-8 sequence is not UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // an encoded surrogate is not valid
    };
    for (const auto& c : cases) EXPECT_EQ(LegacyTextToUtf8(c.in), c.out) << c.in;
}

TEST(TextEncoding, Utf16RoundTripsInBothByteOrders) {
    std::string text = "Beach;Sun \xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xB7";  // été and a camera emoji
    for (bool big : {false, true}) {
        std::string wide = Utf8ToUtf16(text, big);
        EXPECT_EQ(wide.size(), 2u * 16);  // 14 characters, and the emoji takes a surrogate pair
        EXPECT_EQ(Utf16ToUtf8(wide, big), text);
    }
    EXPECT_EQ(Utf8ToUtf16("B", false), std::string("B\0", 2));
    EXPECT_EQ(Utf8ToUtf16("B", true), std::string("\0B", 2));
    EXPECT_EQ(Utf16ToUtf8(std::string("\x00\xD8", 2), false), "\xEF\xBF\xBD");  // lone surrogate
}

TEST(TextEncoding, FirstCharactersNeverCutsOneInTwo) {
    EXPECT_EQ(platform::FirstCharacters("Zoë Ångström", 3), "Zoë");
    EXPECT_EQ(platform::FirstCharacters("Zoë Ångström", 5), "Zoë Å");
    EXPECT_EQ(platform::FirstCharacters("abc", 127), "abc");
    EXPECT_EQ(platform::FirstCharacters(std::string(200, 'x'), 127), std::string(127, 'x'));
}
