/*
 * Implements the entry list of an EXIF block: lookups by directory and tag, replacing or removing
 * every entry of a field, and deep copy and comparison of the entries.
 */
#include "metadata/exif_data.h"

#include <algorithm>

namespace metadata {

int FormatSize(int format) {
    // Indexed by format code; codes outside 0 to 13, and code 0, give 0.
    static constexpr int kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return format >= 0 && format <= 13 ? kSizes[format] : 0;
}

int DirectoryIndex(std::uint16_t directory) {
    switch (directory) {
    case kIfd0: return 0;
    case kExifIfd: return 1;
    case kGpsIfd: return 2;
    case kInteropIfd: return 3;
    default: return -1;
    }
}

// A tag is a pointer exactly when its number is one of the sub-directory ids; IFD1 has none.
bool IsPointerTag(std::uint16_t tag) { return tag == kExifIfd || tag == kGpsIfd || tag == kInteropIfd; }

namespace {
bool SameField(const ExifEntry& entry, std::uint16_t directory, std::uint16_t tag) {
    return entry.directory == directory && entry.tag == tag;
}
}  // namespace

const ExifEntry* ExifData::Find(std::uint16_t directory, std::uint16_t tag) const {
    for (const ExifEntry& entry : m_entries)
        if (SameField(entry, directory, tag)) return &entry;
    return nullptr;
}

void ExifData::Set(const ExifEntry& entry) {
    // The first match keeps its place in the list, so replacing a field does not change the entry
    // order; later duplicates are erased from after it.
    auto first = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const ExifEntry& e) { return SameField(e, entry.directory, entry.tag); });
    if (first == m_entries.end()) {
        m_entries.push_back(entry);
        return;
    }
    first->format = entry.format;
    first->count = entry.count;
    first->value = entry.value;
    first->sourceOffset = entry.sourceOffset;
    m_entries.erase(std::remove_if(first + 1, m_entries.end(),
                                   [&](const ExifEntry& e) { return SameField(e, entry.directory, entry.tag); }),
                    m_entries.end());
}

bool ExifData::Remove(std::uint16_t directory, std::uint16_t tag) {
    auto size = m_entries.size();
    // Every entry of the field goes, duplicates included; the result is true when at least one
    // did.
    std::erase_if(m_entries, [&](const ExifEntry& e) { return SameField(e, directory, tag); });
    return m_entries.size() != size;
}

void ExifData::CopyFrom(const ExifData& other) {
    // needsRewrite and lastError are left as they are.
    if (&other == this) return;
    m_entries = other.m_entries;
    bigEndian = other.bigEndian;
    xmp = other.xmp;
    iptc = other.iptc;
    thumbnail = other.thumbnail;
    makerNoteTail = other.makerNoteTail;
}

bool ExifData::Equals(const ExifData& other) const {
    // The four-iterator form makes lists of different lengths unequal; the thumbnail and maker
    // note tail are not compared.
    return std::equal(m_entries.begin(), m_entries.end(), other.m_entries.begin(), other.m_entries.end(),
                      [](const ExifEntry& a, const ExifEntry& b) {
                          return a.directory == b.directory && a.tag == b.tag && a.format == b.format &&
                                 a.count == b.count && a.value == b.value && a.sourceOffset == b.sourceOffset;
                      });
}

}  // namespace metadata
