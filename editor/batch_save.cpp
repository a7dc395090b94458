#include "editor/batch_save.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "backup/repair_queue.h"
#include "platform/atomic_file.h"

namespace editor {

namespace {

// Long enough that the journal's sync costs little beside the photos' own,
// short enough that little memory holds the planned blocks. The first run is
// shorter, so that the writing starts soon.
constexpr std::size_t kRunLength = 64;
constexpr std::size_t kFirstRunLength = 16;
// Runs handed over and not yet written, at most: the reading waits beyond.
constexpr std::size_t kRunsAhead = 2;
// Writers at once: each photo's sync waits on the disk for most of its
// time, and the disk takes several at once; more than four gained nothing
// measurable on a folder of a hundred photos.
constexpr int kWriters = 4;

}  // namespace

BatchSave::BatchSave(backup::BackupStore& backups, bool force, Report report)
    : m_backups(backups), m_force(force), m_report(std::move(report)) {
    for (int i = 0; i < kWriters; ++i)
        m_writerStores.push_back(std::make_unique<backup::BackupStore>(backup::BackupStore::Beside{}));
}

BatchSave::~BatchSave() { StopWriters(); }

bool BatchSave::Holds(const std::string& path) {
    auto holds = [&](const Run& run) {
        return std::any_of(run.intents.begin(), run.intents.end(), [&](const auto& intent) { return intent.path == path; });
    };
    if (holds(*m_gathered)) return true;
    std::lock_guard lock(m_mutex);
    return std::any_of(m_handedOver.begin(), m_handedOver.end(), [&](const auto& run) { return holds(*run); });
}

void BatchSave::Add(SaveRequest request, metadata::ExifData block, std::time_t modTime, std::size_t id) {
    std::vector<Save>& saves = m_gathered->saves;
    std::size_t length = m_runsStarted == 0 ? kFirstRunLength : kRunLength;
    bool otherFolder = !saves.empty() && saves.front().request.folder != request.folder;
    if (otherFolder || saves.size() == length) Flush();
    // The store leaves a folder with a merge, which must see every photo of
    // it that was handed over written.
    if (otherFolder) WaitForWriters();
    PlanBlock(request, block);
    m_gathered->intents.push_back(
        {request.folder + request.loadedName, std::move(block), request.modified ? request.modified : modTime});
    request.recordJournaled = true;
    m_gathered->saves.push_back({id, std::move(request), {}, {}});
}

void BatchSave::SaveOne(Save& save, backup::BackupStore& backups, platform::FolderSyncBatch& folderSync) {
    save.result = SavePhoto(save.request, backups, [this] { return m_force; }, &folderSync);
    save.backupFailures = backups.TakeWriteFailures();
}

// Photos are written several at a time: each one's rebuilding runs while
// the disk takes the others' bytes, where one after another the processor
// would wait for every sync, and the disk takes their syncs together. Their
// records already stand in the journal, so the order in which they reach the
// disk makes no difference to a loading. The folders written to are synced
// once the writers stop, by the thread that stops them.
void BatchSave::Write(backup::BackupStore& store) {
    platform::FolderSyncBatch folderSync;
    std::unique_lock lock(m_mutex);
    for (;;) {
        auto open = std::find_if(m_handedOver.begin(), m_handedOver.end(),
                                 [](const std::unique_ptr<Run>& run) { return run->taken < run->saves.size(); });
        if (open == m_handedOver.end()) {
            if (m_stopping) {
                for (std::string& folder : folderSync.TakeFolders()) m_writtenFolders.push_back(std::move(folder));
                return;
            }
            m_changed.wait(lock);
            continue;
        }
        Run& run = **open;
        Save& save = run.saves[run.taken++];
        lock.unlock();
        SaveOne(save, store, folderSync);
        lock.lock();
        ++run.done;
        m_changed.notify_all();
    }
}

void BatchSave::StartWriters() {
    if (!m_writers.empty()) return;
    for (auto& store : m_writerStores) {
        try {
            m_writers.emplace_back([this, &store = *store] { Write(store); });
        } catch (const std::system_error&) {
            return;  // no thread to be had: the writers there are write them all
        }
    }
}

void BatchSave::Flush() {
    if (m_gathered->saves.empty()) return;
    std::unique_ptr<Run> run = std::exchange(m_gathered, std::make_unique<Run>());
    ++m_runsStarted;
    bool journaled = m_backups.Intend(run->intents);
    for (std::size_t i = 0; i < run->saves.size(); ++i) {
        run->saves[i].request.recordJournaled = journaled;
        run->saves[i].request.startingBlock = &run->intents[i].exif;
    }
    // A store with the folder loaded keeps its table in step with every
    // write, which only this thread may do; without the journal each save
    // writes its own record, as it must before its photo. A lone photo is
    // not worth starting threads for.
    bool handOver = journaled && !m_backups.IsLoaded() && (run->saves.size() > 1 || !m_writers.empty());
    if (handOver) StartWriters();
    if (!handOver || m_writers.empty()) {
        WaitForWriters();
        platform::FolderSyncBatch folderSync;
        for (Save& save : run->saves) SaveOne(save, m_backups, folderSync);
        for (const Save& save : run->saves) Tell(save);
        return;
    }
    ReportWritten(false);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] {
        return std::count_if(m_handedOver.begin(), m_handedOver.end(), [](const std::unique_ptr<Run>& r) {
                   return r->done < r->saves.size();
               }) < static_cast<long>(kRunsAhead);
    });
    m_handedOver.push_back(std::move(run));
    lock.unlock();
    m_changed.notify_all();
}

void BatchSave::ReportWritten(bool all) {
    for (;;) {
        std::unique_ptr<Run> run;
        {
            std::unique_lock lock(m_mutex);
            auto frontWritten = [&] {
                return !m_handedOver.empty() && m_handedOver.front()->done == m_handedOver.front()->saves.size();
            };
            if (all) m_changed.wait(lock, [&] { return m_handedOver.empty() || frontWritten(); });
            if (!frontWritten()) return;
            run = std::move(m_handedOver.front());
            m_handedOver.pop_front();
        }
        for (const Save& save : run->saves) Tell(save);
    }
}

void BatchSave::WaitFor(const std::string& path) {
    if (!Holds(path)) return;
    Flush();
    WaitForWriters();
}

metadata::ExifData BatchSave::StartingBlock(const std::string& path, metadata::ExifData read) {
    if (backup::HoldsNoExifBlock(read)) WaitForWriters();
    return editor::StartingBlock(m_backups, path, std::move(read));
}

void BatchSave::Finish() {
    Flush();
    // The journal holds all there is to merge when the store leaves the
    // folder: its file is read meanwhile.
    if (!m_writers.empty()) m_backups.PreloadForMerge();
    WaitForWriters();
}

void BatchSave::WaitForWriters() {
    ReportWritten(true);
    StopWriters();
    for (auto& store : m_writerStores) m_backups.TakeWrittenFrom(*store);
}

void BatchSave::StopWriters() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& writer : m_writers) writer.join();
    m_writers.clear();
    m_stopping = false;
    {
        platform::FolderSyncBatch folderSync;
        for (std::string& folder : std::exchange(m_writtenFolders, {})) folderSync.DeferFolder(std::move(folder));
    }
}

}  // namespace editor
