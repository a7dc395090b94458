/*
 * Turns a photo's EXIF block into the editing form's fields, optionally first taking in the XMP
 * and IPTC copies read from the photo on disk.
 */
#include "cli/photo_fields.h"

#include "backup/backup_store.h"
#include "metadata/jpeg_file.h"
#include "preview/photo_info.h"

namespace cli {

PhotoFields FieldsOf(const metadata::ExifData& block) {
    PhotoFields fields;
    fields.keywords = block.GetKeywords().value_or("");
    fields.caption = CaptionWithCrLf(block.GetCaption().value_or(""));
    fields.grade = block.GetGrade().value_or("");
    fields.needsWork = block.GetNeedsWork().value_or(false);
    return fields;
}

PhotoFields FieldsOfPhoto(const std::string& path, metadata::ExifData block) {
    metadata::ExifData copies;
    // The block is taken by value, so only this copy gets the photo's XMP and IPTC; if the read
    // fails, the block's own are kept.
    if (metadata::ReadPhotoSharedFields(path, copies)) {
        block.xmp = copies.xmp;
        block.iptc = copies.iptc;
    }
    return FieldsOf(block);
}

}  // namespace cli
