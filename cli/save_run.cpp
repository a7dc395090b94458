#include "cli/save_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <system_error>

#include "cli/backup_failures.h"
#include "cli/console.h"
#include "cli/photo_saving.h"
#include "platform/atomic_file.h"

namespace cli {

namespace {

// Long enough that the journal's sync costs little beside the photos' own,
// short enough that little memory holds the planned blocks. The first run is
// shorter, so that the writing starts soon and the reading of the next run
// has something to overlap.
constexpr std::size_t kRunLength = 64;
constexpr std::size_t kFirstRunLength = 16;

}  // namespace

SaveRun::SaveRun(const SetOptions& options, backup::BackupStore& backups, Console& console)
    : m_options(options), m_backups(backups), m_console(console) {}

SaveRun::~SaveRun() {
    for (std::thread& writer : m_writers) writer.join();
}

bool SaveRun::Holds(const PhotoPath& photo) const {
    auto same = [&](const Save& save) { return save.photo->Full() == photo.Full(); };
    return std::any_of(m_gathered.saves.begin(), m_gathered.saves.end(), same) ||
           std::any_of(m_writing.saves.begin(), m_writing.saves.end(), same);
}

void SaveRun::Add(const PhotoPath& photo, editor::SaveRequest request, metadata::ExifData block,
                  std::time_t modTime) {
    std::vector<Save>& saves = m_gathered.saves;
    std::size_t length = m_runsStarted == 0 ? kFirstRunLength : kRunLength;
    if (!saves.empty() && (saves.front().photo->folder != photo.folder || saves.size() == length)) Flush();
    editor::PlanBlock(request, block);
    m_gathered.intents.push_back({photo.Full(), std::move(block), request.modified ? request.modified : modTime});
    request.recordJournaled = true;
    saves.push_back({&photo, std::move(request), {}, {}});
}

void SaveRun::SaveOne(Save& save, backup::BackupStore& backups) {
    bool force = m_options.force;
    save.result = editor::SavePhoto(save.request, backups, [force] { return force; });
    save.backupFailures = backups.TakeWriteFailures();
}

// Two photos are written at a time: each one's rebuilding runs while the
// disk takes the other one's bytes, where one after another the processor
// would wait for every sync. Their records already stand in the journal, so
// the order in which they reach the disk makes no difference to a loading.
void SaveRun::StartWriters() {
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    for (backup::BackupStore& store : m_writerStores) {
        auto writeSome = [this, next, &store] {
            platform::FolderSyncBatch folderSync;
            for (std::size_t i; (i = next->fetch_add(1)) < m_writing.saves.size();) SaveOne(m_writing.saves[i], store);
        };
        try {
            m_writers.emplace_back(writeSome);
        } catch (const std::system_error&) {
            // No thread to be had: the writers there are, or this thread, write them all.
            if (m_writers.empty()) writeSome();
            return;
        }
    }
}

void SaveRun::Flush() {
    Finish();
    if (m_gathered.saves.empty()) return;
    m_writing = std::move(m_gathered);
    m_gathered = {};
    ++m_runsStarted;
    bool journaled = m_backups.Intend(m_writing.intents);
    for (std::size_t i = 0; i < m_writing.saves.size(); ++i) {
        m_writing.saves[i].request.recordJournaled = journaled;
        m_writing.saves[i].request.startingBlock = &m_writing.intents[i].exif;
    }
    // A store with the folder loaded keeps its table in step with every
    // write, which only this thread may do; without the journal each save
    // writes its own record, as it must before its photo.
    if (journaled && !m_backups.IsLoaded()) {
        StartWriters();
        return;
    }
    platform::FolderSyncBatch folderSync;
    for (Save& save : m_writing.saves) SaveOne(save, m_backups);
}

void SaveRun::Finish() {
    for (std::thread& writer : m_writers) writer.join();
    m_writers.clear();
    for (backup::BackupStore& store : m_writerStores) m_backups.TakeWrittenFrom(store);
    for (const Save& save : m_writing.saves) Report(save);
    m_writing = {};
}

void SaveRun::Report(const Save& save) {
    if (!save.result.Ok()) m_console.Fail(save.photo->given, SaveFailureText(save.result));
    ReportBackupFailures(save.backupFailures, m_console);
    m_console.Progress().Step(save.photo->given);
}

}  // namespace cli
