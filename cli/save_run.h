#pragma once
// The photos of a `vantelo-cli set` saved in runs: the records of a run go
// into its folder's journal with one sync, then its photos are written while
// the next run is read and planned.
#include <ctime>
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
    // Puts the gathered run's records into the journal and starts writing
    // its photos, once the run before it is written.
    void Flush();
    // Waits for the photos being written and reports how each went. The
    // backup store is the caller's again only after this.
    void Finish();
    // Whether `photo` is among those gathered or being written.
    bool Holds(const PhotoPath& photo) const;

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
    };

    void SaveOne(Save& save, backup::BackupStore& backups);
    void StartWriters();
    void Report(const Save& save);

    const SetOptions& m_options;
    backup::BackupStore& m_backups;
    Console& m_console;
    Run m_gathered, m_writing;
    // The stores of the two writers, beside the caller's.
    backup::BackupStore m_writerStores[2] = {backup::BackupStore(backup::BackupStore::Beside{}),
                                             backup::BackupStore(backup::BackupStore::Beside{})};
    std::vector<std::thread> m_writers;
    int m_runsStarted = 0;
};

}  // namespace cli
