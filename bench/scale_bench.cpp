// The program at the scale of a large collection: one folder of 20,000 photos
// and a tree of 200 folders of 100 photos, made of small copies of the sample
// photos (a third of them with keywords and a caption).
//
//   scale_bench [photos in the folder] [tree folders] [photos per tree folder] [sample folder] [--cold]
//
// Each phase runs in a fresh process, as the user meets it: a start of the
// program on a folder met for the first time (first scan, no backup) or met
// before (re-scan, its backup present); the re-sort of the listed folder,
// both ways, in the process that scanned it; the batch backup of the tree,
// first with no backup in it and again with every backup present; a search of
// the tree by keyword; and the folder's backup file of 20,000 records loaded
// and saved after one photo changed. Each phase prints its time (median of
// three processes), the process's peak resident memory (VmHWM) and its
// memory above idle (VmHWM less the resident memory the process had before
// the phase began) per photo. The files are in the page cache unless --cold
// is given, which evicts it before each process (needs root).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "backup/backup_file_name.h"
#include "backup/backup_store.h"
#include "backup/photo_repair.h"
#include "backup/repair_queue.h"
#include "bench/photo_folder_fixture.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "folder/photo_order.h"
#include "folder/photo_search.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
const char* const kSearchedKeyword = "dunes";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "scale_bench: %s\n", what.c_str());
    std::exit(1);
}

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    return 0;
}

// ---- the phases, each in its own process --------------------------------

struct PhaseResult {
    double seconds = 0;
    int photos = 0;
};

// Counts what a walk that lists nothing did, as the batch backup does.
class BatchObserver : public folder::ScanObserver {
public:
    bool AcceptPhoto(const folder::FoundFile&, const metadata::ExifData&) override {
        ++seen;
        return false;
    }
    int seen = 0;
};

class SearchObserver : public folder::ScanObserver {
public:
    explicit SearchObserver(const folder::SearchCriteria& criteria) : m_matcher(criteria) {}
    bool AcceptPhoto(const folder::FoundFile& found, const metadata::ExifData& exif) override {
        ++seen;
        return m_matcher.MatchesPhoto(found.path, found.name, exif);
    }
    int seen = 0;

private:
    folder::PhotoMatcher m_matcher;
};

// What the main window owns while a folder is listed.
struct Window {
    std::string restoreSetting = "Ask";
    folder::PhotoList list;
    backup::BackupStore backups;
    backup::RepairQueue queue{restoreSetting};
    folder::ScanTarget target{list, backups, queue, folder::kOrderByDate};
    int Scan(const std::string& folder) {
        folder::ScanObserver everyPhoto;
        folder::ScanFolder(target, folder, false, true, everyPhoto);
        return list.GetCount();
    }
};

// The batch command: the walk of the tree, its repairs, every backup saved.
int BatchBackup(const std::string& tree) {
    const std::string restoreSetting = "Always - no confirm";
    folder::PhotoList unlisted;
    backup::BackupStore backups;
    backup::RepairQueue queue(restoreSetting);
    folder::ScanTarget target{unlisted, backups, queue};
    BatchObserver observer;
    folder::ScanFolder(target, tree, true, true, observer);
    backup::RepairQueuedPhotos(queue, backups, nullptr, nullptr);
    backups.SaveIfDirty();
    return observer.seen;
}

PhaseResult RunPhase(const std::string& phase, const std::string& path, double& second) {
    PhaseResult result;
    if (phase == "first-scan" || phase == "re-scan") {
        Window window;
        result.seconds = bench::Seconds([&] { result.photos = window.Scan(path); });
    } else if (phase == "re-sort") {
        Window window;
        result.photos = window.Scan(path);
        result.seconds = bench::Seconds([&] { folder::ResortPhotoList(window.list, window.backups, folder::kOrderByFileName); });
        second = bench::Seconds([&] { folder::ResortPhotoList(window.list, window.backups, folder::kOrderByDate); });
    } else if (phase == "batch-backup") {
        result.seconds = bench::Seconds([&] { result.photos = BatchBackup(path); });
    } else if (phase == "search") {
        std::string restoreSetting = "Ask";
        folder::PhotoList list;
        backup::BackupStore backups;
        backup::RepairQueue queue{restoreSetting};
        folder::ScanTarget target{list, backups, queue, folder::kOrderByDate};
        folder::SearchCriteria criteria;
        criteria.keywords = kSearchedKeyword;
        SearchObserver observer(criteria);
        result.seconds = bench::Seconds([&] { folder::ScanFolder(target, path, true, false, observer); });
        result.photos = observer.seen;
        second = list.GetCount();  // the photos found
    } else if (phase == "backup-file") {
        backup::BackupStore backups;
        result.seconds = bench::Seconds([&] { backups.SetFolder(path); });
        const std::string photo = path + "IMG_00001.JPG";
        metadata::ExifData block;
        if (!backups.GetExif(photo, block)) Fail("the backup file does not hold " + photo);
        block.SetCaption("Changed once more");
        backups.SetExif(photo, block);
        second = bench::Seconds([&] {
            if (!backups.Save()) Fail("the backup file was not saved");
        });
    } else {
        Fail("no phase " + phase);
    }
    return result;
}

int PhaseMain(const std::string& phase, const std::string& path) {
    long idle = StatusKb("VmRSS:");
    double second = 0;
    PhaseResult result = RunPhase(phase, path, second);
    std::printf("%.6f %d %ld %ld %.6f\n", result.seconds, result.photos, idle, StatusKb("VmHWM:"), second);
    return 0;
}

// ---- the parent: fixture, processes, report ---------------------------------

struct Measured {
    double seconds = 0, second = 0;
    int photos = 0;
    long idleKb = 0, peakKb = 0;
};

Measured Spawn(const std::string& phase, const std::string& path) {
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--phase", phase, path};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) Fail("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid;
    if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) Fail("cannot start " + self);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail(phase + " failed");
    Measured m;
    if (std::sscanf(text.c_str(), "%lf %d %ld %ld %lf", &m.seconds, &m.photos, &m.idleKb, &m.peakKb, &m.second) != 5)
        Fail(phase + " printed no figures");
    return m;
}

// Median of the runs by time; the memory of that same run. `before` readies
// the files for each run (a first scan must find no backup).
Measured Measure(const std::string& phase, const std::string& path, bool cold, const std::function<void()>& before) {
    std::vector<Measured> runs;
    for (int i = 0; i < kRuns; ++i) {
        if (before) before();
        ::sync();
        if (cold && !bench::EvictPageCache()) Fail("the page cache cannot be evicted by this process");
        runs.push_back(Spawn(phase, path));
    }
    std::sort(runs.begin(), runs.end(), [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

void Report(const char* label, const Measured& m, int photos, double seconds) {
    std::printf("  %-38s %9.1f ms   peak %7.1f MB   idle %5.1f MB   %6.0f bytes/photo above idle\n", label,
                seconds * 1e3, m.peakKb / 1024.0, m.idleKb / 1024.0,
                photos ? double(m.peakKb - m.idleKb) * 1024.0 / photos : 0.0);
}

// Plain copies: no fsync for 40,000 fixture files.
void BuildFolder(const std::string& folder, const std::vector<std::string>& photos, int count, int offset) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i + 1);
        const std::string& bytes = photos[std::size_t(offset + i) % photos.size()];
        std::ofstream(folder + name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
}

void RemoveBackups(const std::string& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename().string().starts_with(".Captions-")) fs::remove(entry.path());
}

void BuildTree(const std::string& tree, const std::vector<std::string>& photos, int folders, int perFolder) {
    for (int f = 0; f < folders; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "folder%03d/", f + 1);
        BuildFolder(tree + name, photos, perFolder, f);
    }
}

// The phases on the one large folder: its scans and its re-sorts.
void MeasureFolder(const std::string& flat, int flatCount, bool cold, const std::string& backupPath) {
    Measured first = Measure("first-scan", flat, cold, [&] { fs::remove(backupPath); });
    if (first.photos != flatCount) Fail("the first scan listed " + std::to_string(first.photos));
    Report("first scan (no backup)", first, flatCount, first.seconds);
    Measured rescan = Measure("re-scan", flat, cold, nullptr);
    if (rescan.photos != flatCount) Fail("the re-scan listed " + std::to_string(rescan.photos));
    Report("re-scan (backup present)", rescan, flatCount, rescan.seconds);
    Measured resort = Measure("re-sort", flat, cold, nullptr);
    Report("re-sort by file name", resort, flatCount, resort.seconds);
    Report("re-sort by date", resort, flatCount, resort.second);
    std::printf("    (the re-sorts run in the process that scanned the folder: its peak is the scan's and theirs)\n");
}

// The phases on the tree of folders: its batch backups and a search.
void MeasureTree(const std::string& tree, int treeCount, bool cold) {
    Measured batch = Measure("batch-backup", tree, cold, [&] { RemoveBackups(tree); });
    if (batch.photos != treeCount) Fail("the batch backup met " + std::to_string(batch.photos));
    Report("batch backup of the tree (none yet)", batch, treeCount, batch.seconds);
    Measured batchAgain = Measure("batch-backup", tree, cold, nullptr);
    Report("batch backup again (all present)", batchAgain, treeCount, batchAgain.seconds);
    Measured search = Measure("search", tree, cold, nullptr);
    if (search.photos != treeCount) Fail("the search met " + std::to_string(search.photos));
    Report("search of the tree by keyword", search, treeCount, search.seconds);
    std::printf("    (%d of %d photos found)\n", int(search.second), treeCount);
}

void MeasureBackupFile(const std::string& flat, int flatCount, bool cold, const std::string& backupPath) {
    Measured file = Measure("backup-file", flat, cold, nullptr);
    std::printf("  backup file of %d records: %ju bytes\n", flatCount, std::uintmax_t(fs::file_size(backupPath)));
    Report("backup file loaded", file, flatCount, file.seconds);
    Report("backup file saved (one photo changed)", file, flatCount, file.second);
    std::printf("    (load and save run in one process: its peak is theirs together)\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--phase") return PhaseMain(argv[2], argv[3]);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<std::string> args(argv + 1, argv + argc);
    bool cold = std::erase(args, std::string("--cold")) > 0;
    int flatCount = args.size() > 0 ? std::atoi(args[0].c_str()) : 20000;
    int treeFolders = args.size() > 1 ? std::atoi(args[1].c_str()) : 200;
    int perFolder = args.size() > 2 ? std::atoi(args[2].c_str()) : 100;
    std::string samples = args.size() > 3 ? args[3] : std::string(VANTELO_SAMPLE_PHOTOS);
    std::string pattern = (fs::temp_directory_path() / "vantelo-scale-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("cannot make a work folder");
    const std::string flat = pattern + "/flat/", tree = pattern + "/tree/";

    std::vector<std::string> photos = bench::CaptionedVariants(samples, pattern + "/scratch.jpg");
    if (photos.empty()) Fail("no usable samples in " + samples);
    double built = bench::Seconds([&] {
        BuildFolder(flat, photos, flatCount, 0);
        BuildTree(tree, photos, treeFolders, perFolder);
    });
    // Written back now, so that no phase waits for the fixture's pages to reach the disk.
    ::sync();
    const int treeCount = treeFolders * perFolder;
    std::printf("scale: %d photos in one folder, %d in %d folders of %d (%s; built in %.1f s)\n", flatCount,
                treeCount, treeFolders, perFolder, pattern.c_str(), built);
    std::printf("each phase a fresh process, %s, median of %d runs\n",
                cold ? "page cache evicted before each" : "files in the page cache", kRuns);

    const std::string backupPath = flat + backup::BackupFileName(flat);
    MeasureFolder(flat, flatCount, cold, backupPath);
    MeasureTree(tree, treeCount, cold);
    MeasureBackupFile(flat, flatCount, cold, backupPath);

    fs::remove_all(pattern);
    return 0;
}
