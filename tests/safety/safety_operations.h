#pragma once
// The writes a user's photos depend on, each set up in a fresh folder and run
// the way the program runs it: a save that renames, turns and changes the
// fields of a photo; a save that only turns a photo saved before (the lossless
// turn, with no new block); the repair of a photo another program stripped;
// the save of a folder's backup file. The crash driver and the fault tests share them.
//
// Four more work on a folder of several photos whose backup file is large
// beside one photo's record, so that saves go into the backup's journal: a
// save of one photo; a batch of photos saved with one store, as
// `vantelo-cli set` saves them (one of them stripped, so that the store loads
// the folder in the middle and merges at the end); the same batch with no
// photo stripped, whose photos are written several at a time on threads of
// their own; and the merge of a
// journal an earlier run left, which holds a save that reached its photo, one
// that never did, and one whose photo another program stripped since.
//
// And the copy and the move of photos from one folder to another (see
// transfer_operations.h).
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/exif_data.h"

namespace safety {

enum class Operation {
    Save, Turn, Repair, BackupSave, JournalSave, BatchSave, WriterBatch, JournalMerge,
    Copy, Move, MoveAcross  // see transfer_operations.h
};

inline constexpr Operation kOperations[] = {Operation::Save, Operation::Turn, Operation::Repair, Operation::BackupSave};
inline constexpr Operation kJournalOperations[] = {Operation::JournalSave, Operation::BatchSave,
                                                   Operation::WriterBatch, Operation::JournalMerge};

std::string_view OperationName(Operation operation);
bool OperationByName(std::string_view name, Operation& out);

// The photo's name before and after the operation (the same unless it renames);
// for the operations of several photos, the first photo the operation saves.
std::string OldName(Operation operation);
std::string NewName(Operation operation);

// The modification time the operation is to leave on the photo it rewrites:
// the save is asked for another one than the photo has, the others keep its own.
timespec WantedTime(Operation operation);

// Puts the photo and its folder's backup file into folder (ending in '/').
void Prepare(Operation operation, const std::string& folder);

// Runs the operation; true when it reported success. `report` gets what the
// program would tell the user about a failure.
bool Run(Operation operation, const std::string& folder, std::string& report);

// The fields a user gives a photo, as the window's form shows them: a field
// the photo lacks is empty there, as one it holds empty.
struct PhotoFields {
    std::string keywords, caption, grade;
    bool operator==(const PhotoFields&) const = default;
};
PhotoFields FieldsOf(const metadata::ExifData& exif);
std::string Describe(const PhotoFields& fields);

// The photos prepared without a block of their own, each with the fields its
// backup may rightly give it back: those it had before the operation, and
// those the operation gives it.
std::map<std::string, std::vector<PhotoFields>> StrippedPhotos(Operation operation);

// The photos the operation, or the earlier run it follows, saves or strips.
std::vector<std::string> TouchedPhotos(Operation operation);

// Every keyword a photo of the operation's folder holds, was given by an
// earlier save or is given by the operation, whether or not it reached the photo.
std::vector<std::string> Keywords(Operation operation);

// Every file of a folder by name, with its bytes.
using FolderState = std::map<std::string, std::string>;
FolderState ReadFolder(const std::string& folder);

}  // namespace safety
