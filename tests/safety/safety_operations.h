#pragma once
// The writes a user's photos depend on, each set up in a fresh folder and run
// the way the program runs it: a save that renames, turns and changes the
// fields of a photo; a save that only turns a photo saved before (the lossless
// turn, with no new block); the repair of a photo another program stripped;
// the save of a folder's backup file. The crash driver and the fault tests share them.
#include <ctime>
#include <map>
#include <string>
#include <string_view>

namespace safety {

enum class Operation { Save, Turn, Repair, BackupSave };

inline constexpr Operation kOperations[] = {Operation::Save, Operation::Turn, Operation::Repair, Operation::BackupSave};

std::string_view OperationName(Operation operation);
bool OperationByName(std::string_view name, Operation& out);

// The photo's name before and after the operation (the same unless it renames).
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

// Every file of a folder by name, with its bytes.
using FolderState = std::map<std::string, std::string>;
FolderState ReadFolder(const std::string& folder);

}  // namespace safety
