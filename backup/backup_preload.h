#pragma once
// Reading a folder's backup file ahead, on a thread of its own, while the
// program is still starting: the records are what the first scan needs
// first, and the file of a large folder takes longer to read than the
// windows take to open. The records are handed over only when the file is
// still the very one that was read.
#include <cstdint>
#include <memory>
#include <string>

#include "backup/backup_record.h"

namespace backup {

class BackupPreload {
public:
    BackupPreload();
    ~BackupPreload();  // waits for a read still running
    BackupPreload(const BackupPreload&) = delete;
    BackupPreload& operator=(const BackupPreload&) = delete;
    // The thread works on a heap block of its own, which a move hands over.
    BackupPreload(BackupPreload&&) noexcept;
    BackupPreload& operator=(BackupPreload&&) noexcept;  // waits for its own read first

    void Start(const std::string& filePath);
    // Waits for the read of `filePath` and moves its records into `out`; false
    // (and nothing moved) when no read of that file was started, it failed,
    // or the file has changed since. Either way the read-ahead is used up.
    // `modifiedNs` gets the file's modification time in nanoseconds.
    bool Take(const std::string& filePath, RecordTable& out, std::int64_t& modifiedNs);

private:
    void Wait();
    struct Read;
    std::unique_ptr<Read> m_read;
};

}  // namespace backup
