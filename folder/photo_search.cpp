/*
 * Tests photos against search criteria that are prepared once. Each field criterion is either
 * lowered or marked as asking for an empty field. MatchesPhoto reads keywords and captions from
 * the photo file only when the block at hand lacks its own and a criterion needs them.
 */
#include "folder/photo_search.h"

#include "metadata/jpeg_file.h"
#include "platform/text_encoding.h"

namespace folder {

bool ContainsLowered(std::string_view field, std::string_view loweredCriterion) {
    if (loweredCriterion.empty()) return true;
    return platform::LowerCase(field).find(loweredCriterion) != std::string::npos;
}

PhotoMatcher::FieldTest PhotoMatcher::MakeTest(const std::string& criterion) {
    FieldTest test;
    // The criterion must be exactly two double quotes or two single quotes; in that case `lowered`
    // stays empty.
    test.wantsEmpty = criterion == "\"\"" || criterion == "''";
    if (!test.wantsEmpty) test.lowered = platform::LowerCase(criterion);
    return test;
}

bool PhotoMatcher::FieldTest::Passes(const std::optional<std::string>& field) const {
    if (wantsEmpty) return !field || field->empty();
    if (lowered.empty()) return true;
    // A criterion "Sea" passes a field "Seaside" but never an absent field.
    return field && ContainsLowered(*field, lowered);
}

PhotoMatcher::PhotoMatcher(const SearchCriteria& criteria)
    : m_fileName(platform::LowerCase(criteria.fileName)),
      m_keywords(MakeTest(criteria.keywords)),
      m_caption(MakeTest(criteria.caption)),
      m_grade(MakeTest(criteria.grade)),
      m_needsWork(criteria.needsWork) {}

bool PhotoMatcher::Matches(std::string_view fileName, const metadata::ExifData& exif) const {
    // In the order the criteria are given, cheapest first as it happens.
    if (!ContainsLowered(fileName, m_fileName)) return false;
    if (!m_keywords.Passes(exif.GetKeywords())) return false;
    if (!m_caption.Passes(exif.GetCaption())) return false;
    if (!m_grade.Passes(exif.GetGrade())) return false;
    // When set, the needs-work criterion fails a photo whose mark is absent as well as one marked
    // false.
    return !m_needsWork || exif.GetNeedsWork().value_or(false);
}

bool PhotoMatcher::MatchesPhoto(const std::string& path, std::string_view fileName,
                                const metadata::ExifData& exif) const {
    // The name is tested first so that a failing name never costs a read of the file.
    if (!ContainsLowered(fileName, m_fileName)) return false;
    bool needsCopies = (m_keywords.Asks() && !exif.OwnKeywords()) || (m_caption.Asks() && !exif.OwnCaption());
    metadata::ExifData photo;
    // If the file cannot be read, the block is tested as given.
    if (!needsCopies || !metadata::ReadPhotoSharedFields(path, photo)) return Matches(fileName, exif);
    metadata::ExifData withCopies;
    withCopies.CopyFrom(exif);
    withCopies.xmp = photo.xmp;
    withCopies.iptc = photo.iptc;
    return Matches(fileName, withCopies);
}

}  // namespace folder
