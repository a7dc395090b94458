#pragma once
// Automatic file names from a format of %-codes, and the clean-up that every
// file name given to a photo goes through. Plain C++: the main window, the
// format page and the command line fill in the state and call these.
#include <ctime>
#include <string>
#include <string_view>

namespace editor {

// What the formatter reads of the current photo and of the settings.
struct AutoNameState {
    bool photoLoaded = false;
    std::time_t timePhoto = 0;   // the photo's naming date, used while a photo is loaded
    std::time_t now = 0;         // used when no photo is loaded
    std::string keywords, caption, sequence;
    bool keywordsOn = true, captionOn = true, sequenceOn = false;
    std::string loadedName;      // the file name as loaded or as last saved
    // The first file name stored in the backed-up block of loadedName; empty when none.
    std::string originalName;
    std::string prevName, prevSequence;  // of the photo saved last in this folder
    std::string format;          // the settings' format
    bool limit64 = true;
};

struct AutoNameOptions {
    bool wantSelection = false;  // compute the part of the name the user will want to type over
    bool sample = false;         // placeholders for empty values; `format` used even when empty
    std::string format{};        // empty (and not sample): the state's format
    bool noPrevRules = false;    // skip the previous-name and insertion rules
};

struct AutoName {
    std::string name;
    // Byte positions in `name`; set only when a selection was wanted and found.
    bool hasSelection = false;
    int selStart = 0, selEnd = 0;
};

AutoName MakeAutoName(const AutoNameState& state, const AutoNameOptions& options);

// Cleans a file name in place: control, non-ASCII and forbidden characters
// go; with stripSeparators, separators before the extension; with limit64,
// the name is cut to 64 characters keeping its extension.
void CleanFileName(std::string& name, bool stripSeparators, bool limit64);

// The successor of a sequence number, like an odometer: "9" gives "10",
// "az" gives "ba", "" gives "1".
std::string NextSequence(std::string_view text);

}  // namespace editor
