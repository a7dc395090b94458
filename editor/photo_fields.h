#pragma once
// A photo's own fields as the editing form holds them.
#include <string>

#include "metadata/exif_data.h"

namespace editor {

struct PhotoFields {
    std::string keywords, caption, grade;
    bool needsWork = false;
    bool operator==(const PhotoFields&) const = default;
};

// Missing fields are empty; caption line breaks are CR LF, as typed into the form.
PhotoFields FieldsOf(const metadata::ExifData& block);

}  // namespace editor
