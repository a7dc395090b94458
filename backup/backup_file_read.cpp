#include "backup/backup_file_read.h"

#include "backup/backup_store.h"
#include "platform/input_file.h"

namespace backup {

bool ReadBackupFile(const std::string& path, const RecordSink& sink) {
    platform::InputFile file(0);
    if (!file.Open(path) || file.Size() == 0 || file.Size() > kMaxBackupFileSize) return false;
    if (file.Status().modified < OldestAcceptedBackupTime()) return false;
    // Read in pieces: only the records' bytes stay, never the whole text.
    TextSource source = [&file](char* out, std::size_t size) { return file.Read(out, size); };
    return ReadBackupText(source, sink);
}

}  // namespace backup
