#pragma once
// Renaming and deleting with the rules the rest of the program expects:
// a move never replaces an existing file, and a read-only file is never deleted.
#include <string>

namespace platform {

// Renames from -> to; fails (and leaves both files) when "to" already exists.
bool MoveFile(const std::string& from, const std::string& to);

// Renames from -> to over a file of that name, which the user agreed to lose.
// On failure errno tells why (EXDEV: another file system).
bool ReplaceFile(const std::string& from, const std::string& to);

// Deletes a file; fails for a read-only file, which unlink alone would remove.
bool DeleteFile(const std::string& path);

// Creates a folder (its parent must exist).
bool CreateDirectory(const std::string& path);

}  // namespace platform
