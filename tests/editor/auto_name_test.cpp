// Automatic file names from %-code formats, the clean-up every file name goes
// through, and the successor of a sequence number.
#include "editor/auto_name.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/local_time.h"

using editor::AutoName;
using editor::AutoNameOptions;
using editor::AutoNameState;
using testing_support::LocalTime;

namespace {

// Default format used by Photo() and many cases; the expected names show %Y-%M-%D giving the
// dashed date, %K the keywords and %C the caption.
constexpr const char* kDefaultFormat = "%Y-%M-%D %K - %C";

// A photo dated 8 March 2002, 23:47:03, numbering off, loaded as DSCN0172.JPG;
// the photo saved before it was "Party 7.jpg" with sequence number 7.
AutoNameState Photo(const std::string& format = kDefaultFormat) {
    AutoNameState state;
    state.photoLoaded = true;
    // The photo's time and the current time differ in every field, so a test can tell which of the
    // two a name was formatted from.
    state.timePhoto = LocalTime(2002, 3, 8, 23, 47, 3);
    state.now = LocalTime(2011, 11, 20, 9, 5, 1);
    state.loadedName = "DSCN0172.JPG";
    // Previous name and number feed the rules that reuse the last saved name when the new name
    // comes out empty or holds only the number.
    state.prevName = "Party 7.jpg";
    state.prevSequence = "7";
    state.format = format;
    return state;
}

// Same photo with numbering turned on; the sequence text is what %S inserts, or what gets appended
// when the format has no %S.
AutoNameState Numbered(const std::string& format, const std::string& sequence) {
    AutoNameState state = Photo(format);
    state.sequenceOn = true;
    state.sequence = sequence;
    return state;
}

// Both options default to off; the tests pass noPrevRules as true to check a result with the
// previous-name and insertion rules skipped.
AutoName Make(const AutoNameState& state, bool wantSelection = false, bool noPrevRules = false) {
    AutoNameOptions options;
    options.wantSelection = wantSelection;
    options.noPrevRules = noPrevRules;
    return editor::MakeAutoName(state, options);
}

// The name as the user sees it in the field: the selected text in brackets,
// a caret without selection as "|".
std::string Shown(const AutoName& result) {
    // Without a selection the bare name comes back, so a plain result compares equal to its
    // expected string.
    if (!result.hasSelection) return result.name;
    auto size = static_cast<int>(result.name.size());
    // std::string::insert throws std::out_of_range for a position past the end, so bad bounds are
    // turned into a readable failure instead.
    if (result.selStart < 0 || result.selStart > result.selEnd || result.selEnd > size) return "<selection out of range>";
    std::string shown = result.name;
    if (result.selStart == result.selEnd) return shown.insert(result.selStart, "|");
    // The closing bracket goes in first so selStart still points at the right place; for "Party
    // 8.jpg" with 0..6 this gives "Party ]8.jpg", then "[Party ]8.jpg".
    shown.insert(result.selEnd, "]");
    return shown.insert(result.selStart, "[");
}

// Designated initializers let each case set only what differs from the defaults.
struct NameCase {
    const char* format;
    const char* keywords = "";
    const char* caption = "";
    const char* sequence = nullptr;  // numbering off when absent
    // Defaults match the time Photo() sets, so only cases that name a time change it.
    int hour = 23, minute = 47, second = 3;
    const char* originalName = "";
    bool sample = false;  // the format page's sample, no photo loaded
    const char* expected;
};

AutoName MakeCase(const NameCase& c) {
    // The format is left empty here because it is assigned below, in one of two places depending
    // on sample.
    AutoNameState state = c.sequence ? Numbered("", c.sequence) : Photo("");
    state.keywords = c.keywords;
    state.caption = c.caption;
    state.originalName = c.originalName;
    state.timePhoto = LocalTime(2002, 3, 8, c.hour, c.minute, c.second);
    AutoNameOptions options;
    // In sample mode the state's own format is a decoy: the expected name only comes out if
    // options.format is the one used, and the absent photo makes the fields show placeholders.
    if (c.sample) {
        state.photoLoaded = false;
        state.format = "Holiday";  // the page's format wins over the settings'
        options.sample = true;
        options.format = c.format;
    } else {
        state.format = c.format;
    }
    return editor::MakeAutoName(state, options);
}

void ExpectNames(const NameCase* first, const NameCase* last) {
    for (const NameCase* c = first; c != last; ++c) {
        // The cases sit in one array, so the trace names the failing one by its format, keywords
        // and caption.
        SCOPED_TRACE(std::string(c->format) + " / " + c->keywords + " / " + c->caption);
        AutoName result = MakeCase(*c);
        EXPECT_EQ(result.name, c->expected);
        // Default options ask for no selection, so no case may return one.
        EXPECT_FALSE(result.hasSelection);
    }
}

}  // namespace

// Reading the hour cases: at 13:05, %hh gives the unpadded 24-hour "13", %h the padded 12-hour
// "01" and %a "PM"; a dot in a caption is dropped, so "3.5 mm" becomes "35 mm".
TEST(AutoName, DocumentedEdgeCases) {
    const NameCase cases[] = {
        {.format = kDefaultFormat, .keywords = "Beach", .caption = "Sunset", .expected = "2002-03-08 Beach - Sunset.jpg"},
        {.format = kDefaultFormat, .caption = "Sunset", .expected = "2002-03-08 - Sunset.jpg"},
        {.format = kDefaultFormat, .keywords = "Beach", .expected = "2002-03-08 Beach.jpg"},
        {.format = kDefaultFormat, .expected = "2002-03-08.jpg"},
        {.format = "%K", .keywords = "Beach", .sequence = "5", .expected = "Beach 5.jpg"},
        {.format = "%C", .caption = "Line one\r\nLine two", .expected = "Line one Line two.jpg"},
        {.format = "%C", .caption = "3.5 mm", .expected = "35 mm.jpg"},
        {.format = "%hh-%h %a", .hour = 0, .minute = 30, .second = 0, .expected = "0-00 AM.jpg"},
        {.format = "%hh-%h %a", .hour = 13, .minute = 5, .second = 0, .expected = "13-01 PM.jpg"},
        {.format = "%O %N", .originalName = "IMG_1234-5.JPG", .expected = "IMG_1234-5 1234-5.jpg"},
        {.format = "%K %C %S %O %N", .sample = true, .expected = "Keywords Caption 1 DSCN0172 0172.jpg"},
        {.format = "Holiday", .keywords = "Beach", .caption = "Sunset", .expected = "Holiday.jpg"},
    };
    // The array bounds are handed over as a pointer range.
    ExpectNames(std::begin(cases), std::end(cases));
}

// The cases show %MM as the month abbreviation, %M as the two-digit month and %m as the unpadded
// one, and %N keeping the digits, dashes and underscores of the original name.
TEST(AutoName, CodesAndCleaning) {
    const NameCase cases[] = {
        // Longer codes win over their prefixes.
        {.format = "%Y %y %MM %M %m %D %d %hh %h %t %s %a", .expected = "2002 02 Mar 03 3 08 8 23 11 47 03 PM.jpg"},
        {.format = "%hh %h %t %s %a", .hour = 9, .minute = 5, .second = 7, .expected = "9 09 05 07 AM.jpg"},
        {.format = "%hh %h %a", .hour = 12, .minute = 0, .expected = "12 12 PM.jpg"},
        // A format that names the number gets no second one.
        {.format = "%S-%K", .keywords = "Beach", .sequence = "5", .expected = "5-Beach.jpg"},
        // Without a stored first name the loaded name stands in.
        {.format = "%O %N", .expected = "DSCN0172 0172.jpg"},
        {.format = "%O %N", .originalName = "Holiday.JPG", .expected = "Holiday.jpg"},
        {.format = "%N", .originalName = "IMG_12_34b5.JPG", .expected = "12_34.jpg"},
        {.format = "%O", .originalName = "a.b.JPG", .expected = "ab.jpg"},
        // Leftovers of empty values.
        {.format = "%K (%C) [%S]", .keywords = "Beach", .expected = "Beach.jpg"},
        {.format = "%K_%C_%S", .keywords = "Beach", .expected = "Beach.jpg"},
        {.format = "%K_ _%C", .keywords = "Beach", .caption = "Sunset", .expected = "Beach_Sunset.jpg"},
        {.format = "%C", .caption = "Sun - - set -- now    here", .expected = "Sun - set - now here.jpg"},
        // Characters a file name cannot or should not hold.
        {.format = "%C", .caption = "Caf\xC3\xA9? Ol\xC3\xA9", .expected = "Caf Ol.jpg"},
        {.format = "%C", .caption = "a\\b/c:d*e?f\"g<h>i|j\tk", .expected = "abcdefghijk.jpg"},
    };
    ExpectNames(std::begin(cases), std::end(cases));
}

// Noon on the 8th of each month, checked against the abbreviation at index month - 1.
TEST(AutoName, MonthNames) {
    const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    AutoNameState state = Photo("%MM");
    for (int month = 1; month <= 12; ++month) {
        state.timePhoto = LocalTime(2002, month, 8, 12, 0, 0);
        EXPECT_EQ(Make(state).name, std::string(names[month - 1]) + ".jpg");
    }
}

// With no photo loaded the current time is used: 09:05 gives "9" from the unpadded %hh and "05"
// from %t, hence "905".
TEST(AutoName, DateOfPhotoOrNow) {
    AutoNameState state = Photo("%Y-%M-%D %hh.%t");
    EXPECT_EQ(Make(state).name, "2002-03-08 2347.jpg");
    state.photoLoaded = false;
    EXPECT_EQ(Make(state).name, "2011-11-20 905.jpg");
}

// Every case starts from a copy of base and clears a single flag, so each expected name differs
// from the first only by that field.
TEST(AutoName, FieldsNeedALoadedPhotoAndTheirBoxTicked) {
    AutoNameState base = Numbered("%K %C %S %O", "5");
    base.keywords = "Beach";
    base.caption = "Sunset";
    ASSERT_EQ(Make(base).name, "Beach Sunset 5 DSCN0172.jpg");
    const struct {
        // A pointer to a bool member lets one loop clear a different flag in each case.
        bool AutoNameState::*flag;
        const char* expected;
    } cases[] = {
        {&AutoNameState::keywordsOn, " Sunset 5 DSCN0172.jpg"},  // a leading blank stays
        {&AutoNameState::captionOn, "Beach 5 DSCN0172.jpg"},
        {&AutoNameState::sequenceOn, "Beach Sunset DSCN0172.jpg"},
        {&AutoNameState::photoLoaded, ".jpg"},
    };
    for (const auto& c : cases) {
        AutoNameState state = base;
        // Applies the pointer to member to this copy only; base stays untouched for the next case.
        state.*c.flag = false;
        EXPECT_EQ(Make(state).name, c.expected);
    }
}

// With the limit on, only 60 stem characters fit before ".jpg"; the cut leaves 59 a's and a blank,
// and the blank is dropped.
TEST(AutoName, SixtyFourCharacterLimit) {
    // 70 characters with a blank where the cut falls.
    std::string caption = std::string(59, 'a') + " beachy";
    AutoNameState state = Photo("%C");
    state.caption = caption;
    EXPECT_EQ(Make(state).name, std::string(59, 'a') + ".jpg");
    // With the limit off the whole caption is kept, so the name is 70 characters.
    state.limit64 = false;
    EXPECT_EQ(Make(state).name, caption + ".jpg");
}

// With no caption, "%C%S" yields only the number; the previous name "Party 7.jpg" then takes the
// number 8 in place of its 7.
TEST(AutoName, NumberAloneFollowsThePreviousName) {
    AutoNameState state = Numbered("%C%S", "8");
    EXPECT_EQ(Make(state).name, "Party 8.jpg");
    EXPECT_EQ(Make(state, false, true).name, "8.jpg") << "rules skipped";

    // The appended number brings its blank, so the name is not the number alone.
    EXPECT_EQ(Make(Numbered("%K", "8")).name, " 8.jpg");

    // The cases expect only the first match of prevSequence to be replaced, the rest of the
    // previous name selected for overtyping, a bare number with the caret before ".jpg" when
    // prevSequence is not found, and the number put in front of the selected previous name when
    // prevSequence is empty.
    const struct {
        const char* prevName;
        const char* prevSequence;
        const char* sequence;
        const char* shown;
    } cases[] = {
        {"Party 7.jpg", "7", "8", "[Party ]8.jpg"},
        {"Party 9.jpg", "9", "10", "[Party ]10.jpg"},
        {"7 Party.jpg", "7", "8", "8[ Party.jpg]"},
        {"Party 7 and 7.jpg", "7", "8", "[Party ]8 and 7.jpg"},
        {"7.jpg", "7", "8", "8|.jpg"},
        {"Party.jpg", "7", "8", "8|.jpg"},
        {"Party.jpg", "", "8", "8[Party.jpg]"},
        {"", "7", "8", "8|.jpg"},
    };
    // The same state carries over between cases; each case sets all three fields it depends on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prevName);
        state.prevName = c.prevName;
        state.prevSequence = c.prevSequence;
        state.sequence = c.sequence;
        EXPECT_EQ(Shown(Make(state, true)), c.shown);
    }
}

// "%K" with no keywords gives an empty name, so the previous name is taken whole; with a
// selection, only the part before the extension is selected.
TEST(AutoName, EmptyNameTakesThePreviousName) {
    AutoNameState state = Photo("%K");
    AutoName plain = Make(state);
    EXPECT_EQ(plain.name, "Party 7.jpg");
    EXPECT_FALSE(plain.hasSelection);
    EXPECT_EQ(Shown(Make(state, true)), "[Party 7].jpg");
    EXPECT_EQ(Make(state, false, true).name, ".jpg") << "rules skipped";

    // A previous name without an extension is taken with a caret at its start and nothing
    // selected.
    state.prevName = "Party";
    EXPECT_EQ(Shown(Make(state, true)), "|Party");
    state.prevName = "";
    EXPECT_EQ(Shown(Make(state, true)), "|.jpg");
}

// %X marks where the caret goes and never stays in the name; without it the caret sits before the
// extension, and with two marks the first one counts.
TEST(AutoName, CaretPlacement) {
    AutoNameState state = Photo();
    state.keywords = "Beach";
    state.caption = "Sunset";
    const struct {
        const char* format;
        const char* shown;
    } cases[] = {
        {kDefaultFormat, "2002-03-08 Beach - Sunset|.jpg"},
        {"%K %X- %C", "Beach |- Sunset.jpg"},
        {"%X%K", "|Beach.jpg"},
        {"%K%X %C%X", "Beach| Sunset.jpg"},
    };
    for (const auto& c : cases) {
        state.format = c.format;
        EXPECT_EQ(Shown(Make(state, true)), c.shown);
        EXPECT_EQ(Make(state).name.find("%X"), std::string::npos) << c.format;
    }

    // A marked place cut off by the length limit: the caret stays before the extension.
    state.format = "%C%X";
    // 70 a's are cut to 60, so the %X place lies past the cut.
    state.caption = std::string(70, 'a');
    EXPECT_EQ(Shown(Make(state, true)), std::string(60, 'a') + "|.jpg");
}

// The loaded name is compared with the freshly made one: when it equals the new name plus one
// inserted run of two or more characters, that run is kept and selected.
TEST(AutoName, TextInsertedIntoAnEarlierAutomaticName) {
    AutoNameState base = Photo();
    base.keywords = "Beach";
    base.caption = "Sunset";
    base.originalName = "DSCN0172.JPG";
    const struct {
        const char* loadedName;
        const char* originalName;
        const char* shown;
    } cases[] = {
        {"2002-03-08 Beach at Nice - Sunset.jpg", "DSCN0172.JPG", "2002-03-08 Beach [at Nice ]- Sunset.jpg"},
        {"Our 2002-03-08 Beach - Sunset.jpg", "DSCN0172.JPG", "[Our ]2002-03-08 Beach - Sunset.jpg"},
        {"2002-03-08 Beach - Sunset 2.jpg", "DSCN0172.JPG", "2002-03-08 Beach - Sunset[ 2].jpg"},
        // One character is not taken as an insertion.
        {"2002-03-08 Beach - Sunset!.jpg", "DSCN0172.JPG", "2002-03-08 Beach - Sunset|.jpg"},
        // Something was changed, not only inserted.
        {"2002-03-08 Sea - Sunset.jpg", "DSCN0172.JPG", "2002-03-08 Beach - Sunset|.jpg"},
        // The loaded name is the photo's first name: nothing was inserted by the user.
        {"2002-03-08 Beach at Nice - Sunset.jpg", "", "2002-03-08 Beach - Sunset|.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loadedName);
        AutoNameState state = base;
        state.loadedName = c.loadedName;
        state.originalName = c.originalName;
        EXPECT_EQ(Shown(Make(state, true)), c.shown);
    }

    base.loadedName = "2002-03-08 Beach at Nice - Sunset.jpg";
    // Skipping the rules also drops the inserted text; without a selection wanted, the plain new
    // name comes back.
    EXPECT_EQ(Shown(Make(base, true, true)), "2002-03-08 Beach - Sunset|.jpg") << "rules skipped";
    EXPECT_EQ(Shown(Make(base)), "2002-03-08 Beach - Sunset.jpg") << "no selection wanted";
}

// CleanFileName edits the name in place; the cases expect separator leftovers stripped only before
// the extension, a lone separator kept, and a name over 64 characters cut in its stem so the
// extension stays whole.
TEST(CleanFileName, Cases) {
    const struct {
        std::string name;
        bool stripSeparators;
        bool limit64;
        std::string expected;
    } cases[] = {
        {"Sun?set*: <a|b> \"c\"/d\\e.jpg", false, true, "Sunset ab cde.jpg"},
        {"Caf\xC3\xA9\r\n.jpg", false, true, "Caf.jpg"},
        {"Party - .jpg", false, true, "Party - .jpg"},
        {"Party - .jpg", true, true, "Party.jpg"},
        {"Party_..jpg", true, true, "Party.jpg"},
        {"a -.tar.gz", true, true, "a -.tar.gz"},
        {"-_.jpg", true, true, "-.jpg"},
        {"_.jpg", true, true, "_.jpg"},
        {"Party -", true, true, "Party -"},
        {std::string(66, 'a') + ".jpg", false, true, std::string(60, 'a') + ".jpg"},
        {std::string(66, 'a') + ".jpg", false, false, std::string(66, 'a') + ".jpg"},
        {std::string(60, 'a') + ".jpg", false, true, std::string(60, 'a') + ".jpg"},
        {std::string(60, 'a') + ".jpeg", false, true, std::string(59, 'a') + ".jpeg"},
        {std::string(58, 'a') + "   b.jpg", false, true, std::string(58, 'a') + ".jpg"},
        {std::string(70, 'a'), false, true, std::string(64, 'a')},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        editor::CleanFileName(name, c.stripSeparators, c.limit64);
        EXPECT_EQ(name, c.expected) << c.name;
    }
}

// The last character steps up with carry to the left, as on an odometer: 9 rolls to 0 and z to a,
// keeping case, and a carry into "-" turns it into the next character, ".". An overflow in front
// adds "1" for digits and "b" or "B" for letters, and an empty text gives "1".
TEST(NextSequence, Odometer) {
    const struct {
        const char* text;
        const char* next;
    } cases[] = {
        {"1", "2"},   {"09", "10"},  {"A9", "B0"}, {"a-9", "a.0"}, {"az", "ba"},  {"9", "10"},
        {"99", "100"}, {"z", "ba"},  {"Z", "BA"}, {"", "1"},       {"Zz9", "BAa0"},
    };
    for (const auto& c : cases) EXPECT_EQ(editor::NextSequence(c.text), c.next) << c.text;
}
