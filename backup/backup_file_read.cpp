#include "backup/backup_file_read.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

#include "backup/backup_store.h"
#include "platform/file_status.h"
#include "platform/input_file.h"

namespace backup {

namespace {

// Below this a second thread costs about what it saves.
constexpr std::uint64_t kSplitAbove = std::uint64_t(8) << 20;
// How far past the middle an entry end is looked for; entries are a few
// tens of kilobytes at most, unless a camera wrote a huge block.
constexpr std::size_t kSplitSearch = std::size_t(1) << 20;

bool OpenBackupFile(platform::InputFile& file, const std::string& path) {
    return file.Open(path) && file.Size() != 0 && file.Size() <= kMaxBackupFileSize &&
           file.Status().modified >= OldestAcceptedBackupTime();
}

// The file from where it stands up to `limit` bytes further.
TextSource SourceOf(platform::InputFile& file, std::uint64_t limit) {
    return [&file, limit, done = std::uint64_t(0)](char* out, std::size_t size) mutable {
        std::size_t got = file.Read(out, static_cast<std::size_t>(std::min<std::uint64_t>(size, limit - done)));
        done += got;
        return got;
    };
}

// The second part of a large file: it starts just past the first entry end
// after the middle. Its records are kept apart, to be handed on after the
// first part's and only when reading the first part went on to its end, as
// reading the whole file in one go would have; where reading the second part
// stops, reading the whole file would have stopped too.
class SecondPart {
public:
    // False when the file is small, or no entry end was found near its middle.
    bool Open(const std::string& path, std::uint64_t size) {
        if (size < kSplitAbove || std::thread::hardware_concurrency() < 2) return false;
        if (!m_file.Open(path) || m_file.Size() != size || !m_file.Skip(size / 2)) return false;
        m_head.resize(kSplitSearch);
        m_head.resize(m_file.Read(m_head.data(), m_head.size()));
        std::size_t end = std::string_view(m_head).find(kBackupEntryEnd);
        if (end == std::string_view::npos) return false;
        m_headAt = end + kBackupEntryEnd.size();
        m_start = size / 2 + m_headAt;
        return true;
    }
    std::uint64_t Start() const { return m_start; }

    void Read() {
        TextSource source = [this](char* out, std::size_t size) {
            if (m_headAt < m_head.size()) {
                std::size_t count = std::min(size, m_head.size() - m_headAt);
                std::copy_n(m_head.data() + m_headAt, count, out);
                m_headAt += count;
                return count;
            }
            return m_file.Read(out, size);
        };
        try {
            ReadBackupEntries(source, [this](BackupRecord&& record) { m_records.push_back(std::move(record)); });
        } catch (...) {
            // Out of memory, say: it goes to the caller, as a reading in one go would have.
            m_failure = std::current_exception();
        }
    }
    void RethrowFailure() const {
        if (m_failure) std::rethrow_exception(m_failure);
    }

    void HandOn(const RecordSink& sink) {
        for (BackupRecord& record : m_records) sink(std::move(record));
        m_records.clear();
    }

private:
    platform::InputFile m_file{0};
    std::string m_head;
    std::size_t m_headAt = 0;
    std::uint64_t m_start = 0;
    std::vector<BackupRecord> m_records;
    std::exception_ptr m_failure;
};

}  // namespace

bool ReadBackupFile(const std::string& path, const RecordSink& sink) {
    platform::FileIdentity before, after;
    platform::InputFile file(0);
    if (!platform::GetFileIdentity(path, before) || !OpenBackupFile(file, path)) return false;
    SecondPart second;
    // Both parts must come from one version of the file.
    bool split = second.Open(path, file.Size()) && platform::GetFileIdentity(path, after) && after == before;
    std::thread thread;
    if (split) {
        try {
            thread = std::thread([&second] { second.Read(); });
        } catch (const std::system_error&) {
            split = false;
        }
    }
    if (!split) return ReadBackupText(SourceOf(file, file.Size()), sink);
    bool readToEnd = false;
    bool isBackup = false;
    try {
        isBackup = ReadBackupText(SourceOf(file, second.Start()), sink, &readToEnd);
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    second.RethrowFailure();
    if (isBackup && readToEnd) second.HandOn(sink);
    return isBackup;
}

bool ReadBackupFile(const std::string& path, RecordTable& table) {
    return ReadBackupFile(path, [&table](BackupRecord&& record) {
        std::string key = record.fileName;
        table.insert_or_assign(std::move(key), std::move(record));
    });
}

}  // namespace backup
