#pragma once
// The editing state of the current photo as plain data: what the photo holds,
// what the form says now, what the photo before it was given, its turn and
// its name. The window shows this state and feeds the user's edits into it;
// the rules of what counts as a change live here, and nowhere else.
#include <ctime>
#include <string>

#include "editor/photo_fields.h"
#include "editor/photo_save.h"

namespace editor {

// The fields the form has switched on.
struct FieldSwitches {
    bool keywords = true, caption = true, grade = false, sequence = false, fileName = true;
};

// The settings the editing rules follow.
struct EditingRules {
    bool copyKeywords = false, copyCaption = false;
    bool autoName = false, limit64 = true;
};

class EditingState {
public:
    // A photo just read: its fields, and its name as the file system's bytes.
    void Load(const PhotoFields& fields, const std::string& name);
    // The same photo read again (another program changed it): the user's
    // changes stay over what it holds now.
    void Reload(const PhotoFields& fields, const std::string& name);
    void Clear();
    bool IsLoaded() const { return m_loaded; }

    // What the program fills in without the user: the fields the previous
    // photo was given, copied into empty ones, and the next number.
    void FillAutomatic(const EditingRules& rules);
    // The field holds what the previous photo was given, copied into a
    // photo that had none.
    bool KeywordsCopiedForward(const EditingRules& rules) const;
    bool CaptionCopiedForward(const EditingRules& rules) const;
    bool SequenceFilledIn() const;
    bool NameFilledIn(const EditingRules& rules) const;

    // Anything differs from the photo: Save has something to write.
    bool IsModified() const;
    // Something differs that the user did: leaving the photo asks first.
    bool HasUserChanges(const EditingRules& rules) const;

    void Revert();
    // The save of the form as it stands.
    SaveRequest MakeSaveRequest(const std::string& folder, const EditingRules& rules, std::time_t modified) const;
    // What a save did, also when a later step of it failed.
    void TakeSaveResult(const SaveResult& result);
    // The photo becomes the one the next photo copies from.
    void RememberAsPrevious();
    void ForgetPrevious();

    const PhotoFields& Loaded() const { return m_loadedFields; }
    const std::string& LoadedName() const { return m_loadedName; }
    int SavedRotation() const { return m_savedRotation; }
    const PhotoFields& Previous() const { return m_previous; }
    const std::string& PreviousName() const { return m_previousName; }
    const std::string& PreviousSequence() const { return m_previousSequence; }

    FieldSwitches on;
    PhotoFields current;       // as the form holds them
    std::string sequence;
    // The name in the form: the loaded name until the user types another,
    // so that a name that is no valid UTF-8 stays the photo's own bytes.
    std::string typedName;
    int rotation = 0;          // clockwise, as the preview shows the photo, from the photo as loaded
    // The name the program put into the form last; never a file name, so
    // that no typed name matches it by chance, before the program puts one.
    static constexpr const char* kNoAutoName = "~~~~~~~~~~~~~~~~~~";
    std::string lastAutoName = kNoAutoName;

private:
    bool m_loaded = false;
    PhotoFields m_loadedFields;
    std::string m_loadedName;
    int m_savedRotation = 0;
    PhotoFields m_previous;
    std::string m_previousName, m_previousSequence;
};

}  // namespace editor
