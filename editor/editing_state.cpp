/*
 * Holds a photo's fields and name as loaded beside the form's current values, its turn and what
 * the previous photo was given. Load sets the snapshot that every change check compares against.
 * Reload keeps only the fields the user had changed from the old snapshot. Clear keeps the
 * switches and the previous photo, so copying forward carries on to the next one. TakeSaveResult
 * moves the snapshot up to what a save actually wrote.
 */
#include "editor/editing_state.h"

#include "editor/auto_name.h"

namespace editor {

namespace {

// The one rule for a copied-forward field: switched on and copying, it holds
// the previous photo's value, and the photo had none of its own.
bool CopiedForward(bool copying, const std::string& now, const std::string& previous, const std::string& loaded) {
    // Example: copying on, previous "sky", now "sky", loaded "" gives true. Had the photo loaded
    // "sky" itself, the value is its own and this gives false.
    return copying && !now.empty() && now == previous && loaded.empty();
}

void FillFrom(bool copying, std::string& now, const std::string& previous) {
    // Only an empty field is filled, so a value the photo had or the user typed is never replaced.
    if (copying && now.empty()) now = previous;
}

}  // namespace

void EditingState::Load(const PhotoFields& fields, const std::string& name) {
    m_loaded = true;
    m_loadedFields = current = fields;
    m_loadedName = typedName = name;
    rotation = m_savedRotation = 0;
    lastAutoName = kNoAutoName;
}

void EditingState::Reload(const PhotoFields& fields, const std::string& name) {
    // The copy is needed because Load overwrites both the snapshot and the form values that keep
    // compares.
    EditingState before = *this;
    Load(fields, name);
    auto keep = [](auto& now, const auto& typed, const auto& loaded) {
        if (typed != loaded) now = typed;
    };
    keep(current.keywords, before.current.keywords, before.m_loadedFields.keywords);
    keep(current.caption, before.current.caption, before.m_loadedFields.caption);
    keep(current.grade, before.current.grade, before.m_loadedFields.grade);
    keep(current.needsWork, before.current.needsWork, before.m_loadedFields.needsWork);
    keep(typedName, before.typedName, before.m_loadedName);
    // The photo read again shows any turn saved before; only the unsaved one is left.
    rotation = ((before.rotation - before.m_savedRotation) % 360 + 360) % 360;
    lastAutoName = before.lastAutoName;
}

void EditingState::Clear() {
    // Everything else resets, including m_loaded, so IsModified and HasUserChanges give false
    // until the next Load.
    FieldSwitches switches = on;
    PhotoFields previous = m_previous;
    std::string previousName = m_previousName, previousSequence = m_previousSequence;
    *this = EditingState();
    on = switches;
    m_previous = previous;
    m_previousName = previousName;
    m_previousSequence = previousSequence;
}

void EditingState::FillAutomatic(const EditingRules& rules) {
    FillFrom(rules.copyKeywords && on.keywords, current.keywords, m_previous.keywords);
    FillFrom(rules.copyCaption && on.caption, current.caption, m_previous.caption);
    // The number is worked out again from the previous photo's number each time, never stepped
    // from this photo's own.
    if (on.sequence) sequence = NextSequence(m_previousSequence);
}

bool EditingState::KeywordsCopiedForward(const EditingRules& rules) const {
    return CopiedForward(rules.copyKeywords && on.keywords, current.keywords, m_previous.keywords,
                         m_loadedFields.keywords);
}

bool EditingState::CaptionCopiedForward(const EditingRules& rules) const {
    return CopiedForward(rules.copyCaption && on.caption, current.caption, m_previous.caption,
                         m_loadedFields.caption);
}

bool EditingState::SequenceFilledIn() const { return sequence == NextSequence(m_previousSequence); }

bool EditingState::NameFilledIn(const EditingRules& rules) const {
    // A generated name equal to the loaded one changes nothing, so it does not count as filled in.
    return rules.autoName && typedName == lastAutoName && lastAutoName != m_loadedName;
}

bool EditingState::IsModified() const {
    if (!m_loaded) return false;
    return current != m_loadedFields || typedName != m_loadedName || rotation != m_savedRotation;
}

bool EditingState::HasUserChanges(const EditingRules& rules) const {
    if (!m_loaded) return false;
    // Unlike IsModified, a value copied forward from the previous photo is excused here.
    if (current.keywords != m_loadedFields.keywords && !KeywordsCopiedForward(rules)) return true;
    if (current.caption != m_loadedFields.caption && !CaptionCopiedForward(rules)) return true;
    if (current.grade != m_loadedFields.grade || current.needsWork != m_loadedFields.needsWork) return true;
    if (rotation != m_savedRotation) return true;
    if (typedName == m_loadedName) return false;
    // A name the program made, or one the clean-up turns back into the
    // loaded name, is not the user's change.
    std::string cleaned = typedName;
    // The cleaning runs on a copy, so typedName keeps what the user typed.
    CleanFileName(cleaned, rules.autoName, rules.limit64);
    return cleaned != m_loadedName && !(rules.autoName && cleaned == lastAutoName);
}

void EditingState::Revert() {
    current = m_loadedFields;
    typedName = m_loadedName;
    // The photo may carry a turn saved since it was loaded: that one stays.
    rotation = m_savedRotation;
}

SaveRequest EditingState::MakeSaveRequest(const std::string& folder, const EditingRules& rules,
                                          std::time_t modified) const {
    SaveRequest request;
    request.folder = folder;
    request.loadedName = m_loadedName;
    request.renameEnabled = on.fileName;
    request.typedName = typedName;
    request.stripSeparators = rules.autoName;
    request.limit64 = rules.limit64;
    // This is the unsaved part of the turn only. Example: rotation 0, saved 90 gives -90, then
    // 270.
    request.rotateBy = ((rotation - m_savedRotation) % 360 + 360) % 360;
    request.fieldsChanged = current != m_loadedFields;
    request.keywords = current.keywords;
    request.caption = current.caption;
    request.grade = current.grade;
    request.needsWork = current.needsWork;
    request.modified = modified;
    return request;
}

void EditingState::TakeSaveResult(const SaveResult& result) {
    // Both names take the new name, so typedName matches the loaded name again and no rename is
    // pending.
    if (result.renamed) m_loadedName = typedName = result.name;
    // Whether the turn went into the pixels or into the Orientation alone,
    // the photo now shows what the preview shows.
    if (result.rotated) m_savedRotation = rotation;
    if (result.fieldsWritten) m_loadedFields = current;
}

void EditingState::RememberAsPrevious() {
    // The form's values are remembered, not the loaded ones, so an unsaved edit is still copied
    // forward.
    m_previous = current;
    m_previousName = m_loadedName;
    m_previousSequence = sequence;
}

void EditingState::ForgetPrevious() {
    m_previous = PhotoFields();
    m_previousName.clear();
    m_previousSequence.clear();
}

}  // namespace editor
