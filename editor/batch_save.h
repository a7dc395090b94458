#pragma once
// Photos of one or more folders saved in runs, as a batch saves them: the
// records of a run go into its folder's journal with one sync, then its
// photos are written, several at a time, while the next run is read and planned.
// Plain C++; the caller reads the photos, plans each save and reports.
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_store.h"
#include "editor/photo_save.h"
#include "platform/atomic_file.h"

namespace editor {

class BatchSave {
public:
    // How one save went, told on the caller's thread, in the order the
    // saves were added: `id` as given to Add, and the backup writes that
    // failed meanwhile.
    using Report = std::function<void(std::size_t id, const SaveResult& result,
                                      const std::vector<backup::BackupWriteFailure>& backupFailures)>;

    // A read-only photo is changed only with `force`.
    BatchSave(backup::BackupStore& backups, bool force, Report report);
    ~BatchSave();  // waits for the photos being written
    BatchSave(const BatchSave&) = delete;
    BatchSave& operator=(const BatchSave&) = delete;

    // Waits for the photo at `path` to be written when it is among the
    // photos gathered or being written: a photo given twice is read for its
    // second save only after its first.
    void WaitFor(const std::string& path);
    // The block the save of the photo at `path` starts from, as StartingBlock
    // gives it from what was just read of the photo. When the backup file
    // must be read for it, the photos being written are waited for first.
    metadata::ExifData StartingBlock(const std::string& path, metadata::ExifData read);
    // Plans the save of `request` (no rename, no turn) from `block`, the
    // photo's StartingBlock, into the run being gathered; `modTime`: the
    // photo's modification time as read. The save is reported later.
    void Add(SaveRequest request, metadata::ExifData block, std::time_t modTime, std::size_t id);
    // Saves what is still gathered, waits for every photo and reports how
    // each went. The backup store is the caller's again after this.
    void Finish();

private:
    struct Save {
        std::size_t id;
        SaveRequest request;
        SaveResult result;
        std::vector<backup::BackupWriteFailure> backupFailures;
    };
    struct Run {
        std::vector<Save> saves;
        std::vector<backup::BackupStore::Intent> intents;
        std::size_t taken = 0, done = 0;  // by the writers
    };

    // Puts the gathered run's records into the journal and hands its photos
    // to the writers.
    void Flush();
    // Waits for every photo handed over and reports how each went.
    void WaitForWriters();
    // Lets the writers end once every photo handed over is written, and
    // syncs the folders they wrote to.
    void StopWriters();
    bool Holds(const std::string& path);
    void SaveOne(Save& save, backup::BackupStore& backups, platform::FolderSyncBatch& folderSync);
    void StartWriters();
    void Write(backup::BackupStore& store);
    // Reports the runs at the front that are written; with `all`, waits for every one.
    void ReportWritten(bool all);
    void Tell(const Save& save) { m_report(save.id, save.result, save.backupFailures); }

    backup::BackupStore& m_backups;
    bool m_force;
    Report m_report;
    std::unique_ptr<Run> m_gathered = std::make_unique<Run>();
    int m_runsStarted = 0;

    // The runs handed to the writers, oldest first, until reported.
    std::deque<std::unique_ptr<Run>> m_handedOver;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    // The stores of the writers, beside the caller's.
    std::vector<std::unique_ptr<backup::BackupStore>> m_writerStores;
    std::vector<std::thread> m_writers;
    std::vector<std::string> m_writtenFolders;  // by writers that stopped, to sync
};

}  // namespace editor
