#pragma once
// Renaming a photo within its folder in one move that never replaces a file;
// only a change of letter case on a volume that ignores it goes through a
// temporary name.
#include <string>

namespace editor {

enum class RenameResult { Renamed, Duplicate, Failed };

// Renames folder+from to folder+to. Duplicate when another file (not the
// photo under another spelling) has the new name; on Failed the photo keeps
// its old name.
RenameResult RenamePhotoFile(const std::string& folder, const std::string& from, const std::string& to);

}  // namespace editor
