#pragma once
// The copy and the move of photos, as the window's Copy and Move commands
// run them: three photos of the folder "From/" go to the folder "To/" beside
// it. One holds its own block; one replaces a photo of its name there, which
// the user agrees to; one was stripped by another program after the first
// scan, so that its fields are in its folder's backup alone. The move across
// file systems takes the photos from a folder under /dev/shm instead.
#include <string>
#include <vector>

#include "tests/safety/safety_operations.h"

namespace backup {
class BackupStore;
}

namespace safety {

inline constexpr Operation kTransferOperations[] = {Operation::Copy, Operation::Move, Operation::MoveAcross};

bool IsTransfer(Operation operation);

// The folders (ending in '/') for the operation run on `folder`.
std::string SourceFolder(Operation operation, const std::string& folder);
std::string DestinationFolder(const std::string& folder);
// False where the move across has no second file system to go to.
bool HasOtherFileSystem(Operation operation, const std::string& folder);
// Removes what Prepare put outside `folder`.
void CleanUpTransfer(Operation operation, const std::string& folder);

// The photos copied or moved, by name.
std::vector<std::string> TransferredPhotos();
// The fields the photo of the name holds, or its backup holds for it; `replaced`:
// the photo of the name in "To/" before the operation.
PhotoFields TransferredFields(const std::string& name, bool replaced = false);

void PrepareTransfer(Operation operation, const std::string& folder);
bool RunTransfer(Operation operation, const std::string& folder, backup::BackupStore& backups, std::string& report);

}  // namespace safety
