// Start-up as the user meets it: a fresh process reads its options file,
// opens the last folder, re-scans it with its backup file present, and
// decodes the first photo into its display image (offscreen). Folders of
// 2,000 and 20,000 camera photos are built from the samples; the backup file
// comes from a first start, which is not measured.
//
//   startup_bench [sample folder [photo count...]]
//   startup_bench --program <options file>        one start, as measured
//   startup_bench --options <folder> <options file>  writes options that open the folder
//
// The last two let a profiler watch a single start on a folder of one's own.
//
// The floor, run in the same way as a fresh process of its own (startup_floor):
// listing the folder with one status per entry, reading the backup file's
// bytes, and decoding the first photo. The program may not begin its scan
// before its fixed 200 ms start-up delay, so the floor the ratio is taken
// against adds that delay. Peak memory is the child's maximum resident size;
// "idle" is the same start on a folder of a single photo.
//
// Journal present: the same start on the same folder after the last tenth
// of its photos was saved by vantelo-cli set (a fresh process, not
// measured), which leaves their records in the journal beside the backup
// file for the start to read and check against each of those photos. It is
// held to the same floor and goals, and compared with the start without a
// journal. Each round saves those photos again, with keywords of their own,
// just before its start, and afterwards a scan of the folder merges the
// journal, as the window does when the user leaves the folder, so that the
// start without a journal meets none. Rounds alternate the two starts, the
// floor between them; each figure is the median of its rounds.
#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/options_file.h"
#include "app/photo_app.h"
#include "backup/backup_file_name.h"
#include "bench/photo_folder_fixture.h"
#include "editor/photo_edit_dlg.h"

#ifndef VANTELO_CLI
#error "VANTELO_CLI must name the vantelo-cli binary"
#endif

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStartupDelayMs = 200;
constexpr int kRuns = 3;

// ---- the child: the program's own start-up, watched for the first photo ----

bool FirstPhotoShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<CPhotoEditDlg*>(widget); window && !window->Display().Image().IsEmpty())
            return true;
    return false;
}

[[noreturn]] void Report(const char* text, int status) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    // Tearing the windows down is not part of starting up.
    _exit(status);
}

int RunProgram(const char* optionsPath) {
    int argc = 1;
    char name[] = "vantelo";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    QApplication::setApplicationName("vantelo");
    QApplication::setQuitOnLastWindowClosed(false);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        if (FirstPhotoShown()) Report("shown\n", 0);
    });
    watch.start(1);
    QTimer::singleShot(120000, [] { Report("timed out\n", 1); });
    StartupOptions options;
    options.optionsPath = optionsPath;
    // The child ends without tearing down, so its socket goes where the parent cleans up.
    QString place = QString::fromStdString(fs::path(optionsPath).parent_path().string());
    options.instanceKey = QString("%1/instance-%2").arg(place).arg(getpid());
    CPhotoApp app(options);
    app.InitInstance({});
    Report("closed without a photo\n", 1);
}

// ---- the parent ----

struct Measured {
    double ms = 0;
    double cpuMs = 0;  // user and system time: a check on a machine that is busy with other work
    double rssMiB = 0;
    bool ok = false;
};

// Runs a command as a fresh process; the time runs until it says "shown" on
// its output (the program) or exits (the floor).
Measured Spawn(const std::vector<std::string>& command, bool waitForLine) {
    int out[2];
    if (pipe(out) != 0) return {};
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    Measured m;
    char line[64] = {};
    ssize_t got = read(out[0], line, sizeof line - 1);
    if (waitForLine) m.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!waitForLine) m.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    m.rssMiB = usage.ru_maxrss / 1024.0;
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    m.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && (!waitForLine || (got > 0 && line[0] == 's'));
    if (!m.ok) std::fprintf(stderr, "%s failed: %s", command[0].c_str(), got > 0 ? line : "no output\n");
    return m;
}

// The run of median time, with the highest peak and failed if any failed.
Measured MedianRun(std::vector<Measured> runs) {
    std::sort(runs.begin(), runs.end(), [](const Measured& a, const Measured& b) { return a.ms < b.ms; });
    Measured median = runs[runs.size() / 2];
    for (const Measured& run : runs) {
        median.rssMiB = std::max(median.rssMiB, run.rssMiB);
        median.ok = median.ok && run.ok;
    }
    return median;
}

Measured MedianOf(const std::vector<std::string>& command, bool waitForLine) {
    std::vector<Measured> runs;
    for (int i = 0; i < kRuns; ++i) runs.push_back(Spawn(command, waitForLine));
    return MedianRun(std::move(runs));
}

const char* Verdict(double ratio, double goal) { return ratio <= goal ? "PASS" : "MISS"; }

// The program may not begin its scan before its fixed start-up delay, so
// its floor includes that delay.
double RatioToFloor(const Measured& program, const Measured& floor) {
    return program.ms / (floor.ms + kStartupDelayMs);
}

// The rows of one start against the floor; `above` is its peak above an idle start's.
void ReportStart(const Measured& program, const Measured& floor, double idleMs, double above, double backupMiB) {
    double ratio = RatioToFloor(program, floor);
    std::printf("  start-up to the first photo   %8.1f ms (processor %.1f ms)%s\n", program.ms, program.cpuMs,
                program.ok ? "" : "  (FAILED)");
    std::printf("  floor                         %8.1f ms (processor %.1f ms) + %.0f ms fixed delay\n", floor.ms,
                floor.cpuMs, kStartupDelayMs);
    std::printf("  ratio                         %8.2f  (goal <= 1.3) %s\n", ratio, Verdict(ratio, 1.3));
    // The re-scan as a whole process. Past the fixed delay also lies the
    // program's own start (libraries, fonts, the window), which a start on
    // one photo spends as well; beyond that start is what the folder adds.
    double pastDelay = program.ms - kStartupDelayMs, beyondIdle = program.ms - idleMs;
    std::printf("  re-scan, past the fixed delay %8.1f ms, %.2f of the floor (idle start: %.1f ms)\n", pastDelay,
                pastDelay / floor.ms, idleMs - kStartupDelayMs);
    std::printf("  re-scan, beyond an idle start %8.1f ms, %.2f of the floor (goal <= 2.5) %s\n", beyondIdle,
                beyondIdle / floor.ms, Verdict(beyondIdle / floor.ms, 2.5));
    std::printf("  peak resident                 %8.1f MiB, %.1f MiB above idle = %.2f of the backup file"
                " (goal <= 0.5) %s\n",
                program.rssMiB, above, above / backupMiB, Verdict(above / backupMiB, 0.5));
}

// What the window does to a folder whose journal an earlier program left,
// when the user leaves it: it has been scanned, and the store merges.
bool MergeJournal(const std::string& folder, const std::string& backupPath) {
    {
        backup::BackupStore backups;
        bench::ScanWhole(folder, backups);
    }
    return !bench::JournalPresent(backupPath);
}

// Plain writes: the folder is scenery, not what is measured.
void BuildFolder(const std::string& folder, const std::vector<std::string>& photos, int count) {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i + 1);
        std::ofstream(folder + name, std::ios::binary) << photos[i % photos.size()];
    }
}

std::string WriteOptions(const std::string& place, const std::string& folder) {
    AppSettings settings;
    settings.m_strLastFolder = folder;
    settings.m_bShowWelcome = 0;
    std::string path = place + "/VanteloOptions.dat";
    std::ofstream(path, std::ios::binary) << EncodeSettings(settings);
    return path;
}

struct Setup {
    std::string folder, options, backup, firstPhoto;
};

Setup MakeSetup(const std::string& root, const std::string& label, const std::vector<std::string>& photos,
                int count) {
    Setup s;
    s.folder = root + "/" + label + "/";
    fs::create_directories(s.folder);
    BuildFolder(s.folder, photos, count);
    s.options = WriteOptions(root, s.folder);
    fs::rename(s.options, root + "/" + label + ".options");
    s.options = root + "/" + label + ".options";
    s.backup = s.folder + backup::BackupFileName(s.folder);
    s.firstPhoto = s.folder + "IMG_00001.JPG";
    return s;
}

// What the measurement of every folder shares.
struct Context {
    std::string self, floorProgram, root;
    std::vector<std::string> photos;
    Measured idle;
};

Measured MeasureIdle(const Context& ctx) {
    Setup idle = MakeSetup(ctx.root, "one", ctx.photos, 1);
    Spawn({ctx.self, "--program", idle.options}, true);
    Measured idleRun = MedianOf({ctx.self, "--program", idle.options}, true);
    std::printf("idle (a folder of one photo): %.0f ms (processor %.0f ms), peak resident %.1f MiB\n", idleRun.ms,
                idleRun.cpuMs, idleRun.rssMiB);
    return idleRun;
}

// The medians of one folder's rounds.
struct Rounds {
    Measured program, floor, journal;
    std::uintmax_t journalBytes = 0;
    bool mergedByStart = false;
};

Rounds RunRounds(const Context& ctx, const Setup& s, const std::vector<std::string>& journaled) {
    Rounds r;
    std::vector<Measured> programRuns, floorRuns, journalRuns;
    auto plainStart = [&] { programRuns.push_back(Spawn({ctx.self, "--program", s.options}, true)); };
    auto floorRun = [&] { floorRuns.push_back(Spawn({ctx.floorProgram, s.folder, s.backup, s.firstPhoto}, false)); };
    auto journalStart = [&] {
        r.journalBytes = bench::SaveIntoJournal(VANTELO_CLI, s.folder, s.backup, journaled);
        if (r.journalBytes == 0) std::exit(1);
        journalRuns.push_back(Spawn({ctx.self, "--program", s.options}, true));
        // Merged before the first photo showed, the figure holds that merge.
        if (!bench::JournalPresent(s.backup)) r.mergedByStart = true;
        if (!MergeJournal(s.folder, s.backup)) {
            std::fprintf(stderr, "the journal of %s was not merged\n", s.folder.c_str());
            std::exit(1);
        }
    };
    for (int round = 0; round < kRuns; ++round) {
        if (round % 2 == 0) {
            plainStart();
            floorRun();
            journalStart();
        } else {
            journalStart();
            floorRun();
            plainStart();
        }
    }
    r.program = MedianRun(programRuns);
    r.floor = MedianRun(floorRuns);
    r.journal = MedianRun(journalRuns);
    return r;
}

// Builds a folder of `count` photos, measures its starts and reports them.
Rounds MeasureFolder(const Context& ctx, int count) {
    Setup s = MakeSetup(ctx.root, std::to_string(count), ctx.photos, count);
    Measured first = Spawn({ctx.self, "--program", s.options}, true);
    double backupMiB = fs::file_size(s.backup) / (1024.0 * 1024.0);
    std::vector<std::string> journaled = bench::JournaledNames(count);
    Rounds r = RunRounds(ctx, s, journaled);
    double above = r.program.rssMiB - ctx.idle.rssMiB;
    std::printf("%d photos (backup file %.1f MiB; first start without it %.0f ms)\n", count, backupMiB, first.ms);
    ReportStart(r.program, r.floor, ctx.idle.ms, above, backupMiB);
    std::printf("  journal present: %.0f KiB, the last %d%% of the photos (%zu) saved by vantelo-cli set%s\n",
                r.journalBytes / 1024.0, bench::kJournalSharePercent, journaled.size(),
                r.mergedByStart ? "; merged by the start itself" : "");
    double journalAbove = r.journal.rssMiB - ctx.idle.rssMiB;
    ReportStart(r.journal, r.floor, ctx.idle.ms, journalAbove, backupMiB);
    fs::remove_all(s.folder);
    return r;
}

// The summary line of a folder's start with a journal against its start without.
std::string AgainstNone(int count, const Rounds& r, double idleMs) {
    const Measured &program = r.program, &journal = r.journal;
    // A folder too small to add to an idle start leaves nothing to divide by.
    char beyond[32] = "n/a";
    if (program.ms - idleMs >= 1)
        std::snprintf(beyond, sizeof beyond, "%.2f", (journal.ms - idleMs) / (program.ms - idleMs));
    char line[200];
    std::snprintf(line, sizeof line,
                  "%d photos, journal present against none: start-up %.2f, re-scan beyond an idle start %s,"
                  " peak resident %+.1f MiB",
                  count, journal.ms / program.ms, beyond, journal.rssMiB - program.rssMiB);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--program") return RunProgram(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "--options") {
        fs::path written = WriteOptions(fs::path(argv[3]).parent_path().string(), argv[2]);
        fs::rename(written, argv[3]);
        return 0;
    }
    std::string samples = argc > 1 ? argv[1] : std::string(VANTELO_SAMPLE_PHOTOS);
    Context ctx;
    ctx.self = fs::read_symlink("/proc/self/exe").string();
    ctx.floorProgram = (fs::path(ctx.self).parent_path() / "startup_floor").string();

    for (const std::string& sample : bench::UsableSamples(samples)) ctx.photos.push_back(bench::ReadBytes(sample));
    if (ctx.photos.empty()) return 1;
    ctx.root = (fs::temp_directory_path() / "vantelo-startup-bench-XXXXXX").string();
    if (!mkdtemp(ctx.root.data())) return 1;
    ctx.idle = MeasureIdle(ctx);

    double lastRatio = 0, lastRss = 0;
    std::vector<std::string> againstNone;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {2000, 20000};
    for (int count : counts) {
        Rounds r = MeasureFolder(ctx, count);
        againstNone.push_back(AgainstNone(count, r, ctx.idle.ms));
        std::fflush(stdout);
        lastRatio = RatioToFloor(r.program, r.floor);
        lastRss = r.program.rssMiB;
    }
    fs::remove_all(ctx.root);
    for (const std::string& line : againstNone) std::printf("%s\n", line.c_str());
    std::printf("ratio %.2f rss %.0f MiB\n", lastRatio, lastRss);
    return 0;
}
