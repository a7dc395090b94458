#pragma once
// Which photos a search keeps: parts of the file name, keywords, caption and
// grade, without regard to letter case, and the needs-work mark.
#include <optional>
#include <string>
#include <string_view>

#include "metadata/exif_data.h"

namespace folder {

struct SearchCriteria {
    std::string fileName, keywords, caption, grade;  // empty: any
    bool needsWork = false;                          // false: any
};

// The criteria once, ready for many photos.
class PhotoMatcher {
public:
    explicit PhotoMatcher(const SearchCriteria& criteria);
    // `fileName` is the name alone, never its folder.
    bool Matches(std::string_view fileName, const metadata::ExifData& exif) const;
    // The same for the photo at `path`, whose block may come from the backup:
    // that holds no XMP or IPTC copy, so keywords or a caption only those
    // hold are read from the photo itself when a criterion asks for them.
    bool MatchesPhoto(const std::string& path, std::string_view fileName, const metadata::ExifData& exif) const;

private:
    // A field criterion: "" or '' asks for an empty field; any other text is
    // looked for, letter case aside, anywhere in the field.
    struct FieldTest {
        std::string lowered;
        bool wantsEmpty = false;
        bool Passes(const std::optional<std::string>& field) const;
        bool Asks() const { return wantsEmpty || !lowered.empty(); }
    };
    static FieldTest MakeTest(const std::string& criterion);

    std::string m_fileName;
    FieldTest m_keywords, m_caption, m_grade;
    bool m_needsWork;
};

// True when `field` holds `loweredCriterion` once both are in lower case;
// an empty criterion is in every text.
bool ContainsLowered(std::string_view field, std::string_view loweredCriterion);

}  // namespace folder
