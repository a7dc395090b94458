// Which photos a search keeps, one criterion at a time and together.
#include <gtest/gtest.h>

#include "folder/photo_search.h"
#include "platform/text_encoding.h"

// The table below leaves out the criteria and fields a case does not use.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// An empty optional leaves the field unset, which the cases tell apart from a field set to an
// empty text.
struct Fields {
    std::optional<std::string> keywords, caption, grade;
    std::optional<bool> needsWork;
};

metadata::ExifData PhotoWith(const Fields& fields) {
    metadata::ExifData exif;
    if (fields.keywords) exif.SetKeywords(*fields.keywords);
    if (fields.caption) exif.SetCaption(*fields.caption);
    if (fields.grade) exif.SetGrade(*fields.grade);
    if (fields.needsWork) exif.SetNeedsWork(*fields.needsWork);
    return exif;
}

}  // namespace

TEST(PhotoSearch, CriteriaAgainstFields) {
    using folder::SearchCriteria;
    // Criteria are given in the order file name, keywords, caption, grade, needs work. An empty
    // text asks nothing of its field, and text matches as a case-insensitive substring, grade
    // included (3 matches 13 and 3.5).
    struct Case {
        const char* what;
        // Two quotes alone ask for an empty or absent field: "" for keywords or grade, '' for
        // caption. In the file name they are literal text, as are one space and three quotes.
        SearchCriteria criteria;
        const char* fileName;
        Fields fields;
        // Every criterion given must pass, so one failing field, such as needs work cleared or
        // absent when asked for, rejects the photo.
        bool matches;
    } cases[] = {
        {"nothing asked", {}, "a.jpg", {}, true},
        {"\"\" and no keywords", {"", "\"\""}, "a.jpg", {}, true},
        {"\"\" and empty keywords", {"", "\"\""}, "a.jpg", {""}, true},
        {"\"\" and keywords", {"", "\"\""}, "a.jpg", {"sea"}, false},
        {"'' and empty caption", {"", "", "''"}, "a.jpg", {"sea", ""}, true},
        {"'' and a caption", {"", "", "''"}, "a.jpg", {{}, "Dawn"}, false},
        {"\"\" and no grade", {"", "", "", "\"\""}, "a.jpg", {"sea", "Dawn"}, true},
        {"\"\" and a grade", {"", "", "", "\"\""}, "a.jpg", {{}, {}, "3"}, false},
        {"a text and no keywords", {"", "sea"}, "a.jpg", {}, false},
        {"one space is literal", {"", " "}, "a.jpg", {"sea side"}, true},
        {"one space is literal, none there", {"", " "}, "a.jpg", {"seaside"}, false},
        {"three quotes are literal", {"", "\"\"\""}, "a.jpg", {"say \"\"\"hi"}, true},
        {"three quotes are literal, none there", {"", "\"\"\""}, "a.jpg", {}, false},
        {"grade 3 in 13", {"", "", "", "3"}, "a.jpg", {{}, {}, "13"}, true},
        {"grade 3 in 3.5", {"", "", "", "3"}, "a.jpg", {{}, {}, "3.5"}, true},
        {"grade 3 not in 4", {"", "", "", "3"}, "a.jpg", {{}, {}, "4"}, false},
        {"beach in Beach", {"", "beach"}, "a.jpg", {"Beach"}, true},
        {"beach in BEACHES", {"", "beach"}, "a.jpg", {"dunes;BEACHES"}, true},
        {"accented capitals fold", {"", "", "été"}, "a.jpg", {{}, "L'ÉTÉ À ROME"}, true},
        {"capitals in the criterion fold too", {"", "", "ÉTÉ"}, "a.jpg", {{}, "un été"}, true},
        {"img in IMG_0001.JPG", {"img"}, "IMG_0001.JPG", {}, true},
        {"img in Limg.jpg", {"img"}, "Limg.jpg", {}, true},
        {"file name not matched", {"img"}, "DSC_1.jpg", {}, false},
        {"file name \"\" is literal", {"\"\""}, "a.jpg", {}, false},
        {"file name \"\" is literal, there", {"\"\""}, "say\"\".jpg", {}, true},
        {"needs work set", {"", "", "", "", true}, "a.jpg", {{}, {}, {}, true}, true},
        {"needs work cleared", {"", "", "", "", true}, "a.jpg", {{}, {}, {}, false}, false},
        {"needs work absent", {"", "", "", "", true}, "a.jpg", {}, false},
        {"all must pass", {"a", "sea", "", "", true}, "a.jpg", {"sea", {}, {}, false}, false},
        {"all pass", {"a", "sea", "dawn", "2", true}, "a.jpg", {"Sea", "At DAWN", "2", true}, true},
    };
    // Each case builds its own matcher, and a failure names the case by its what text.
    for (const Case& c : cases) {
        folder::PhotoMatcher matcher(c.criteria);
        EXPECT_EQ(matcher.Matches(c.fileName, PhotoWith(c.fields)), c.matches) << c.what;
    }
}

TEST(PhotoSearch, LowerCaseFollowsUnicodeWhateverTheLocale) {
    // Capitals fold in accented Latin, Greek and Cyrillic, while digits and spaces stay as they
    // are, whatever the process locale.
    EXPECT_EQ(platform::LowerCase("ÀÉÎÕÜ ÇÑ ΑΒΓ ДЖ ABC xyz 123"), "àéîõü çñ αβγ дж abc xyz 123");
    // Bytes that are not valid UTF-8 are read as a single-byte code page and come out lowered in
    // UTF-8.
    EXPECT_EQ(platform::LowerCase("\xC9T\xC9"), "été") << "a text written on Windows, in its code page";
}
