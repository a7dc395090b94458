#include "backup/backup_file_read.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "backup/backup_store.h"
#include "platform/positional_file.h"

namespace backup {

namespace {

using SharedFile = std::shared_ptr<const platform::PositionalFile>;

// How far past the middle an entry end is looked for; entries are a few
// tens of kilobytes at most, unless a camera wrote a huge block.
constexpr std::size_t kSplitSearch = std::size_t(1) << 20;

SharedFile OpenBackupFile(const std::string& path) {
    auto file = std::make_shared<platform::PositionalFile>();
    if (!file->Open(path) || file->Size() == 0 || file->Size() > kMaxBackupFileSize ||
        file->Status().modified < OldestAcceptedBackupTime())
        return nullptr;
    return file;
}

// The file from `from` up to `limit`.
TextSource SourceOf(const platform::PositionalFile& file, std::uint64_t from, std::uint64_t limit) {
    return [&file, at = from, limit](char* out, std::size_t size) mutable {
        std::size_t got = file.ReadAt(at, out, static_cast<std::size_t>(std::min<std::uint64_t>(size, limit - at)));
        at += got;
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
    explicit SecondPart(SharedFile file) : m_file(std::move(file)) {}

    // False when the file is not above `splitAbove`, or no entry end was found near its middle.
    bool Find(std::uint64_t splitAbove) {
        std::uint64_t size = m_file->Size();
        if (size <= splitAbove || std::thread::hardware_concurrency() < 2) return false;
        std::string head(kSplitSearch, '\0');
        head.resize(m_file->ReadAt(size / 2, head.data(), head.size()));
        std::size_t end = std::string_view(head).find(kBackupEntryEnd);
        if (end == std::string_view::npos) return false;
        m_start = size / 2 + end + kBackupEntryEnd.size();
        return true;
    }
    std::uint64_t Start() const { return m_start; }

    void Read() {
        TextFile from{m_file, m_start};
        try {
            ReadBackupEntries(
                SourceOf(*m_file, m_start, m_file->Size()),
                [this](BackupRecord&& record) { m_records.push_back(std::move(record)); }, &from);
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
    SharedFile m_file;
    std::uint64_t m_start = 0;
    std::vector<BackupRecord> m_records;
    std::exception_ptr m_failure;
};

}  // namespace

bool ReadBackupFile(const std::string& path, const RecordSink& given, std::uint64_t splitAbove,
                    std::int64_t* modifiedNs) {
    // A removal means something only in a journal; a backup file lists what it holds.
    RecordSink sink = [&given](BackupRecord&& record) {
        if (!record.HasData()) return;
        record.removed = false;
        given(std::move(record));
    };
    // Both parts, and every block read again later, come from the one version
    // of the file that was opened.
    SharedFile file = OpenBackupFile(path);
    if (!file) return false;
    if (modifiedNs) *modifiedNs = std::int64_t(file->Status().modified) * 1'000'000'000 + file->Status().modifiedNs;
    TextFile whole{file, 0};
    SecondPart second(file);
    bool split = second.Find(splitAbove);
    std::thread thread;
    if (split) {
        try {
            thread = std::thread([&second] { second.Read(); });
        } catch (const std::system_error&) {
            split = false;
        }
    }
    if (!split) return ReadBackupText(SourceOf(*file, 0, file->Size()), sink, nullptr, &whole);
    bool readToEnd = false;
    bool isBackup = false;
    try {
        isBackup = ReadBackupText(SourceOf(*file, 0, second.Start()), sink, &readToEnd, &whole);
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    second.RethrowFailure();
    if (isBackup && readToEnd) second.HandOn(sink);
    return isBackup;
}

bool ReadBackupFile(const std::string& path, RecordTable& table, std::uint64_t splitAbove, std::int64_t* modifiedNs) {
    auto sink = [&table](BackupRecord&& record) {
        std::string key = record.fileName;
        table.insert_or_assign(std::move(key), std::move(record));
    };
    return ReadBackupFile(path, sink, splitAbove, modifiedNs);
}

}  // namespace backup
