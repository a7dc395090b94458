#pragma once
// The name of a folder's backup file comes from a hash of the folder's path,
// so that the file stays tied to the folder it describes.
#include <cstdint>
#include <string>
#include <string_view>

namespace backup {

// Letter case of A-Z does not count; bytes above 0x7F add as negative values.
std::uint32_t FolderHash(std::string_view folder);

// "Captions-%08X.tdb" for the folder (which ends with its separator).
std::string VisibleBackupFileName(std::string_view folder);

// The name actually used here: hidden by a leading dot.
std::string BackupFileName(std::string_view folder);

}  // namespace backup
