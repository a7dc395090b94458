#pragma once
// Reading a backup file from disk, shared by the store and its read-ahead.
#include <string>

#include "backup/backup_text.h"

namespace backup {

// Hands every record of the file at `path` to `sink`. False when the file is
// missing, empty, too large, older than any trusted version, or not a backup
// file at all.
bool ReadBackupFile(const std::string& path, const RecordSink& sink);
// The same into `table`, where a later record of a name replaces an earlier one.
bool ReadBackupFile(const std::string& path, RecordTable& table);

}  // namespace backup
