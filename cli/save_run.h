#pragma once
// The photos of a `vantelo-cli set` saved in runs: the records of a run go
// into its folder's journal with one sync, then its photos are written while
// the next run is read and planned.
#include <condition_variable>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backup/backup_store.h"
#include "cli/commands.h"
#include "cli/photo_path.h"
#include "editor/photo_save.h"

namespace cli {

class Console;

class SaveRun {
public:
    SaveRun(const SetOptions& options, backup::BackupStore& backups, Console& console);
    ~SaveRun();  // waits for the photos being written
    SaveRun(const SaveRun&) = delete;
    SaveRun& operator=(const SaveRun&) = delete;

    // Plans the save of `photo` from `block` (as read), into the run being gathered.
    void Add(const PhotoPath& photo, editor::SaveRequest request, metadata::ExifData block, std::time_t modTime);
    // Puts the gathered run's records into the journal and hands its photos
    // to the writers.
    void Flush();
    // Waits for every photo handed over and reports how each went. The
    // backup store is the caller's again only after this.
    void Finish();
    // Whether `photo` is among those gathered or not yet reported.
    bool Holds(const PhotoPath& photo);

private:
    struct Save {
        const PhotoPath* photo;
        editor::SaveRequest request;
        editor::SaveResult result;
        std::vector<backup::BackupWriteFailure> backupFailures;
    };
    struct Run {
        std::vector<Save> saves;
        std::vector<backup::BackupStore::Intent> intents;
        std::size_t taken = 0, done = 0;  // by the writers
    };

    void SaveOne(Save& save, backup::BackupStore& backups);
    void StartWriters();
    void Write(backup::BackupStore& store);
    // Reports the runs at the front that are written; with `all`, waits for every one.
    void ReportWritten(bool all);
    void Report(const Save& save);

    const SetOptions& m_options;
    backup::BackupStore& m_backups;
    Console& m_console;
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
};

}  // namespace cli
