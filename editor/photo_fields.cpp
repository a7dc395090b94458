/*
 * Builds the form's field values from a photo's metadata block, with empty text or false for any
 * field the block lacks.
 */
#include "editor/photo_fields.h"

#include "metadata/caption_lines.h"

namespace editor {

PhotoFields FieldsOf(const metadata::ExifData& block) {
    PhotoFields fields;
    fields.keywords = block.GetKeywords().value_or("");
    fields.caption = metadata::CaptionWithCrLf(block.GetCaption().value_or(""));
    fields.grade = block.GetGrade().value_or("");
    fields.needsWork = block.GetNeedsWork().value_or(false);
    return fields;
}

}  // namespace editor
