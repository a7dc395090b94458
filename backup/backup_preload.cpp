#include "backup/backup_preload.h"

#include <thread>

#include "backup/backup_file_read.h"
#include "platform/file_status.h"
#include "platform/thread_priority.h"

namespace backup {

struct BackupPreload::Read {
    std::string filePath;
    std::thread thread;
    // Written by the thread only; read after it has been joined.
    RecordTable records;
    platform::FileIdentity identity;
    bool loaded = false;

    void Run() {
        // An exception must not leave a thread. The store then reads the
        // file itself, where a failure is met as it always was.
        try {
            ReadAll();
        } catch (...) {
            records.clear();
            loaded = false;
        }
    }

    void ReadAll() {
        platform::LowerThisThreadPriority();
        platform::FileIdentity before;
        if (!platform::GetFileIdentity(filePath, before)) return;
        loaded = ReadBackupFile(filePath, records, kSplitReadAheadAbove);
        // A file replaced or written to while it was read may have given a
        // mixture of two versions.
        if (!platform::GetFileIdentity(filePath, identity) || !(identity == before)) loaded = false;
    }
};

BackupPreload::BackupPreload() = default;

BackupPreload::~BackupPreload() { Wait(); }

BackupPreload::BackupPreload(BackupPreload&&) noexcept = default;

BackupPreload& BackupPreload::operator=(BackupPreload&& other) noexcept {
    if (this != &other) {
        Wait();
        m_read = std::move(other.m_read);
    }
    return *this;
}

void BackupPreload::Wait() {
    if (m_read && m_read->thread.joinable()) m_read->thread.join();
}

void BackupPreload::Start(const std::string& filePath) {
    Wait();
    m_read = std::make_unique<Read>();
    m_read->filePath = filePath;
    Read* read = m_read.get();
    try {
        m_read->thread = std::thread([read] { read->Run(); });
    } catch (const std::system_error&) {
        m_read.reset();  // no thread to spare: the store reads the file itself
    }
}

bool BackupPreload::Take(const std::string& filePath, RecordTable& out, std::int64_t& modifiedNs) {
    std::unique_ptr<Read> read = std::move(m_read);
    if (!read) return false;
    if (read->thread.joinable()) read->thread.join();
    platform::FileIdentity now;
    if (read->filePath != filePath || !read->loaded || !platform::GetFileIdentity(filePath, now) ||
        !(now == read->identity))
        return false;
    out = std::move(read->records);
    modifiedNs = now.modifiedNs;
    return true;
}

}  // namespace backup
