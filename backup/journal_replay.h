#pragma once
// Taking a folder's journal into its backup table on loading. A save puts its
// record in the journal before it replaces the photo, so a record may stand
// for a write that never happened (the program was killed in between, the
// disk was full): each photo is asked what it holds before its record is
// believed, and no record can pair an old photo with new fields.
#include <functional>
#include <string>
#include <vector>

#include "backup/backup_record.h"

namespace backup {

// True for a photo whose last journal entry this run wrote and saw written:
// it needs no reading.
using KnownWritten = std::function<bool(const std::string& name)>;

// Applies the journal's entries, in the order written, to `table` of the
// folder `folder` (ending in '/'). For each photo, the last entry that the
// photo agrees with stands; a photo with no block takes the last one, to be
// repaired from it; a photo that agrees with none is read again by the next
// scan. True when the table changed.
bool ReplayJournal(const std::string& folder, std::vector<BackupRecord> entries, RecordTable& table,
                   const KnownWritten& knownWritten);

}  // namespace backup
