#pragma once
// Reading a backup file from disk, shared by the store and its read-ahead.
#include <cstdint>
#include <string>

#include "backup/backup_text.h"

namespace backup {

// A file larger than this is read in two parts on two threads at once; below
// it a second thread costs about what it saves.
inline constexpr std::uint64_t kSplitReadingAbove = std::uint64_t(8) << 20;
// The same for a reading ahead, which has the start-up delay to finish in: a
// second thread, which would take the processor from the opening window, is
// worth it only for a file one thread would not read in that time.
inline constexpr std::uint64_t kSplitReadAheadAbove = std::uint64_t(64) << 20;

// Hands every record of the file at `path` to `sink`. False when the file is
// missing, empty, too large, older than any trusted version, or not a backup
// file at all. `modifiedNs`, when given, gets the modification time of the
// version read, in nanoseconds since the epoch.
bool ReadBackupFile(const std::string& path, const RecordSink& sink, std::uint64_t splitAbove = kSplitReadingAbove,
                    std::int64_t* modifiedNs = nullptr);
// The same into `table`, where a later record of a name replaces an earlier one.
bool ReadBackupFile(const std::string& path, RecordTable& table, std::uint64_t splitAbove = kSplitReadingAbove,
                    std::int64_t* modifiedNs = nullptr);

}  // namespace backup
