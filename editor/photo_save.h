#pragma once
// The file steps of saving a photo: its new name, its turn, its fields written
// into its EXIF block, its times and mode kept, its backup following. Plain
// C++; the main window asks and reports, the steps here only do and tell.
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "metadata/exif_data.h"

namespace backup { class BackupStore; }
namespace platform { class FolderSyncBatch; }

namespace editor {

enum class SaveFailure {
    None,
    InvalidName,       // nothing usable is left of the typed name
    Inaccessible,      // the file's status cannot be read
    ReadOnlyDeclined,  // the user kept the read-only photo as it is
    ReadOnlyStuck,     // its read-only state cannot be cleared
    DuplicateName,     // another file has the new name
    RenameFailed,
    RotateFailed,
    WriteFailed,       // the fields could not be written into the photo
};

struct SaveRequest {
    std::string folder;        // ends with '/'
    std::string loadedName;    // the photo's name now
    bool renameEnabled = false;
    std::string typedName;     // the new name as typed
    bool stripSeparators = false;
    bool limit64 = true;
    int rotateBy = 0;          // clockwise turn still to apply, to the photo as viewers show it: 0, 90, 180 or 270
    bool fieldsChanged = false;
    std::string keywords, caption, grade;
    bool needsWork = false;
    std::time_t modified = 0;  // put back on the file after every write; 0: as found
    // The backup's journal holds the photo's new record already (a batch
    // puts many in with one sync, see PlannedRecord).
    bool recordJournaled = false;
    // The block the save starts from, as StartingBlock (or PlanBlock) gave
    // it just before; null: read here.
    const metadata::ExifData* startingBlock = nullptr;
};

// What was done; on a failure the steps before it stay done.
struct SaveResult {
    SaveFailure failure = SaveFailure::None;
    std::string name;          // the photo's name now
    std::string newName;       // the cleaned new name ("" when the name stays)
    bool renamed = false;
    bool rotated = false;      // the user's turn is in the photo, in its pixels or its Orientation
    bool pixelsTurned = false; // in its pixels, losslessly (its Orientation is then 1)
    int orientation = 1;       // the Orientation the photo is shown by now, 1 to 8
    bool fieldsWritten = false;
    bool Ok() const { return failure == SaveFailure::None; }
};

// True when the text holds a character a file name may not hold.
bool ContainsForbiddenCharacter(std::string_view text);

// The cleaned name the photo is to get: "" when it keeps its name. A name
// that would hide the photo (empty, or starting with '.') comes back as ".".
std::string NewFileName(const SaveRequest& request);

// The block a save starts from: the photo's own, with the thumbnail and maker
// note the backup leaves out, and never older than the photo; the backed-up
// one only when the photo's block is gone, so that a stripped photo gets its
// camera data back.
metadata::ExifData StartingBlock(backup::BackupStore& backups, const std::string& path);
// The same from what ReadPhotoExif just read of the photo, with its XMP and
// IPTC copies: the backup is read only when the photo's block is gone.
metadata::ExifData StartingBlock(backup::BackupStore& backups, const std::string& path, metadata::ExifData read);

// Turns the block a save of `request` starts from (StartingBlock) into the
// one it writes, for a save that neither renames nor turns: a batch puts
// the records of many photos into the backup's journal with one sync
// before it saves them.
void PlanBlock(const SaveRequest& request, metadata::ExifData& block);

// Runs the steps in order. confirmReadOnly is asked before a read-only photo
// is changed; the mode is put back exactly afterwards, whatever happened.
// A save without a turn leaves the photo's pixels and Orientation alone. A
// turn goes into the pixels when it can be made losslessly and whole (the
// Orientation then becomes 1), else into the Orientation alone. `folderSync`:
// the batch of a larger job that takes the sync of the folders written (the
// photo's and its backup's); null: the save syncs them itself.
SaveResult SavePhoto(const SaveRequest& request, backup::BackupStore& backups,
                     const std::function<bool()>& confirmReadOnly, platform::FolderSyncBatch* folderSync = nullptr);

}  // namespace editor
