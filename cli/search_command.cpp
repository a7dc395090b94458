// vantelo-cli search: the photos of a folder tree that match the criteria of
// the window's Search, one path a line, in the order the window lists them.
#include <string>

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "cli/backup_failures.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/photo_path.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "platform/file_status.h"

namespace cli {

namespace {

class SearchObserver : public folder::ScanObserver {
public:
    SearchObserver(const folder::SearchCriteria& criteria, ProgressBar& progress)
        : m_matcher(criteria), m_progress(progress) {}
    bool AcceptPhoto(const folder::FoundFile& found, const metadata::ExifData& exif) override {
        return m_matcher.MatchesPhoto(found.path, found.name, exif);
    }
    bool OnProgress(const std::string& text) override {
        m_progress.Step(text);
        return false;
    }

private:
    folder::PhotoMatcher m_matcher;
    ProgressBar& m_progress;
};

}  // namespace

int RunSearch(const SearchOptions& options, const AppSettings& settings, Console& console) {
    std::string folder = ResolveFolder(options.folder);
    if (!platform::DirectoryExists(folder)) {
        console.Fail(options.folder, "no such folder");
        return console.ExitCode();
    }
    folder::PhotoList found;
    backup::BackupStore backups;
    // A search restores nothing. Yet the walk is asked to restore, into a
    // queue that takes nothing: a walk that is not asked records a stripped
    // photo's new time as if its block had been read, and no later walk
    // would see that the photo lost its block and restore it.
    const std::string takesNothing = "Never";
    backup::RepairQueue notRepaired(takesNothing);
    folder::ScanTarget target{found, backups, notRepaired, settings.m_nSortOrder};
    SearchObserver observer(options.criteria, console.Progress());
    console.Progress().Start("Searching", 0);
    folder::ScanFolder(target, folder, options.recursive, true, observer);
    console.Progress().Clear();
    SaveBackups(backups, console);
    for (int i = 0; i < found.GetCount(); ++i) console.Print(found.GetPath(i), options.nulSeparated ? '\0' : '\n');
    return console.ExitCode();
}

}  // namespace cli
