/*
 * Derives a folder's backup file name from a 32-bit rotate-and-add hash of its path, printed as
 * eight upper-case hex digits.
 */
#include "backup/backup_file_name.h"

#include <cstdio>

namespace backup {

std::uint32_t FolderHash(std::string_view folder) {
    std::uint32_t h = 0x18237A23u;
    for (char byte : folder) {
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
        auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
        // Each byte rotates the hash left by 5 bits and then adds itself, so byte order matters
        // and the sum wraps modulo 2^32.
        h = ((h << 5) | (h >> 27)) + c;
    }
    return h;
}

std::string VisibleBackupFileName(std::string_view folder) {
    char name[32];
    std::snprintf(name, sizeof name, "Captions-%08X.tdb", FolderHash(folder));
    return name;
}

std::string BackupFileName(std::string_view folder) { return "." + VisibleBackupFileName(folder); }

}  // namespace backup
