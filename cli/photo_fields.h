#pragma once
// A photo's own fields as the editing form holds them, and the block a save
// of the photo starts from.
#include <string>

#include "metadata/exif_data.h"

namespace backup {
class BackupStore;
}

namespace cli {

struct PhotoFields {
    std::string keywords, caption, grade;
    bool needsWork = false;
    bool operator==(const PhotoFields&) const = default;
};

// Missing fields are empty; caption line breaks are CR LF, as typed into the form.
PhotoFields FieldsOf(const metadata::ExifData& block);
// The fields as the window shows the photo at `path`: those of `block` (from
// the backup, which keeps no XMP or IPTC copy) with the keywords and caption
// of the photo's XMP packet and IPTC record, so that a save keeps them.
PhotoFields FieldsOfPhoto(const std::string& path, metadata::ExifData block);

}  // namespace cli
