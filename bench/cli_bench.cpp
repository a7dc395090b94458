// What `vantelo-cli set` costs on a folder of 100, 1,000 and 5,000 photos,
// started as a fresh process as a script starts it, beside its floor measured
// in the same run on a folder built the same way: the least any program must
// do for the same result, written out here with none of the program's save
// steps (only its EXIF block builder and backup text writer). Each photo is read, its EXIF segment rebuilt with the new
// keywords, caption and grade and spliced in, the copy written to a temporary
// file, fsynced and renamed over the photo; at the end the folder's backup is
// written once (temporary file, fsync, rename) from every photo's new block,
// and the folder synced once so that the renames are on disk too. The floor
// writes one photo at a time; the command writes four at a time (each one's
// rebuilding overlaps the others' waits for the disk, which takes their syncs
// together), so the same floor on four threads is measured beside it too,
// for reference: the goals are against the floor of one thread.
// Goals: the command within 1.3 times its floor at every size, and its time
// per photo at the largest size within 1.2 times that at the smallest: a
// folder ten times larger must not make each photo dearer.
//
//   cli_bench [--samples DIR] [--parent DIR] [--rounds N] [--budget MINUTES] [PHOTO COUNT...]
//
// Photo counts default to 100 1000 5000, rounds to 3. Every round builds the
// three folders afresh and scans them, as the folder of a photographer who
// uses the window is, so that every save writes and the backup knows every
// photo; the three take turns to go first. A size whose first round shows
// that all its rounds would take longer than the budget (default 20 minutes)
// stops after that round, and the output says so.
// The work folders are made in the current directory unless told otherwise:
// they must sit on the file system the photos live on, since fsync and rename
// cost what that file system makes them cost.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "backup/backup_record.h"
#include "backup/backup_store.h"
#include "backup/backup_text.h"
#include "bench/photo_folder_fixture.h"
#include "metadata/exif_data.h"
#include "metadata/jpeg_file.h"

namespace fs = std::filesystem;

namespace {

constexpr double kFloorGoal = 1.3;
constexpr double kPerPhotoGoal = 1.2;
// The photos the command writes at once; the threaded floor writes as many.
constexpr int kCommandWriters = 4;
const std::string kKeywords = "Harbour;Boats;Evening";
const std::string kCaption = "Fishing boats coming in at dusk, the lighthouse already lit";
const std::string kGrade = "★★★";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "cli_bench: %s\n", what.c_str());
    std::exit(1);
}

// A fresh folder of photos whose backup knows them all, on disk and in the
// page cache; the path of its backup file.
std::string Prepare(const std::string& folder, const std::vector<std::string>& photos, int count) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    bench::BuildFolder(folder, photos, count);
    std::string backupPath;
    {
        backup::BackupStore backups;
        if (bench::ScanWhole(folder, backups) != count) Fail("the scan missed photos");
        backupPath = backups.FilePath();
    }
    if (backupPath.empty() || !fs::exists(backupPath)) Fail("the scan left no backup file");
    ::sync();
    return backupPath;
}

// ext4 passes over inodes deleted within the last few seconds when it
// allocates a new one (for minutes while their table blocks are unwritten),
// so a run right after another pays for the files the other replaced, and
// both pay for the folders removed before them. Each timed run starts once
// what came before it has settled.
void Settle() {
    ::sync();
    std::this_thread::sleep_for(std::chrono::seconds(6));
}

std::string ReadAll(const std::string& path, struct stat& st) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &st) != 0) Fail("cannot open " + path);
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    for (std::size_t got = 0; got < bytes.size();) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) Fail("cannot read " + path);
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
}

// Temporary file, fsync, rename: the least a write must do to leave the old
// file or the new one after a crash, never half of one.
void ReplaceSynced(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".floor.tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail("cannot create " + temp);
    for (std::size_t put = 0; put < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n <= 0) Fail("cannot write " + temp);
        put += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) Fail("cannot flush " + temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) Fail("cannot rename " + temp);
}

// Where the photo's EXIF segment stands: [start, end) from its marker on.
// A photo without one gets it right after the start of image.
void FindExifSegment(const std::string& jpeg, const std::string& path, std::size_t& start, std::size_t& end) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    if (jpeg.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) Fail(path + " is no JPEG");
    start = end = 2;
    for (std::size_t at = 2; at + 4 <= jpeg.size();) {
        if (byte(at) != 0xFF) Fail(path + " has stray bytes between its segments");
        int marker = byte(at + 1);
        if (marker == 0xDA || marker == 0xD9) return;
        std::size_t length = std::size_t(byte(at + 2)) << 8 | byte(at + 3);
        if (at + 2 + length > jpeg.size()) Fail(path + " is cut short");
        if (marker == 0xE1 && jpeg.compare(at + 4, 6, std::string_view("Exif\0\0", 6)) == 0) {
            start = at;
            end = at + 2 + length;
            return;
        }
        at += 2 + length;
    }
}

// One photo of the floor: rebuilt, written beside itself, synced and renamed
// over itself; its record for the backup.
backup::BackupRecord FloorPhoto(const std::string& folder, const std::string& name) {
    std::string path = folder + name;
    struct stat st{};
    std::string jpeg = ReadAll(path, st);
    std::size_t start, end;
    FindExifSegment(jpeg, path, start, end);
    metadata::ExifData exif;
    if (start == end || !exif.Parse(std::string_view(jpeg).substr(start + 4, end - start - 4)))
        Fail(path + " has no EXIF block to change");
    exif.SetKeywords(kKeywords);
    exif.SetCaption(kCaption);
    exif.SetGrade(kGrade);
    std::string block = exif.BuildBlock();
    if (block.size() + 2 > 0xFFFF) Fail(path + ": the new block does not fit a segment");
    std::string out;
    out.append(jpeg, 0, start);
    out += '\xFF';
    out += '\xE1';
    out += static_cast<char>((block.size() + 2) >> 8);
    out += static_cast<char>((block.size() + 2) & 0xFF);
    out += block;
    out.append(jpeg, end);
    ReplaceSynced(path, out);
    backup::BackupRecord record;
    record.fileName = name;
    record.exifBlock = backup::BlockBytes(exif.BuildBlock(false));
    record.modTime = st.st_mtime;
    return record;
}

// The floor for one folder, its photos written by `threads` threads at once.
void FloorSave(const std::string& folder, const std::vector<std::string>& names, const std::string& backupPath,
               int threads) {
    std::vector<backup::BackupRecord> records(names.size());
    std::atomic<std::size_t> next = 0;
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < names.size();) records[i] = FloorPhoto(folder, names[i]);
    };
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i) others.emplace_back(work);
    work();
    for (std::thread& other : others) other.join();
    std::vector<const backup::BackupRecord*> order;
    for (const backup::BackupRecord& record : records) order.push_back(&record);
    ReplaceSynced(backupPath, backup::FormatBackupText(order));
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0 || ::close(dir) != 0) Fail("cannot sync " + folder);
}

void RunCli(const std::string& cli, const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::string> args = {
        cli,       "--options", folder + ".no-options.dat", "set", "--keywords", kKeywords, "--caption", kCaption,
        "--grade", kGrade};
    for (const std::string& name : names) args.push_back(folder + name);
    if (!bench::RunProgram(args)) Fail("vantelo-cli set failed");
}

// Both must have written what was asked, into the photo and its backup.
void CheckWritten(const std::string& folder, const std::string& name, int count) {
    metadata::ExifData exif;
    if (!metadata::ReadPhotoExif(folder + name, exif) || exif.GetGrade().value_or("") != kGrade ||
        exif.GetCaption().value_or("") != kCaption)
        Fail(folder + name + " was not saved");
    backup::BackupStore backups;
    backups.SetFolder(folder);
    metadata::ExifData backedUp;
    if (backups.RecordCount() != static_cast<std::size_t>(count) || !backups.GetExif(folder + name, backedUp) ||
        backedUp.GetGrade().value_or("") != kGrade)
        Fail("the backup of " + folder + " does not hold the saves");
}

struct SizeResult {
    int count = 0;
    int rounds = 0;
    double figure = 0, floor = 0, threadedFloor = 0;
    std::string note;
};

// Medians of an odd count only: two more rounds, or none. Why the size
// stops after `done` rounds, or nothing when it goes on.
std::string OverBudget(int done, int rounds, double spent, double budget) {
    if (done % 2 == 0 || done + 2 > rounds || spent / done * (done + 2) <= budget) return {};
    char note[160];
    std::snprintf(note, sizeof note, "%d of %d rounds: %.1f min so far, two more would pass the %g-minute budget",
                  done, rounds, spent / 60, budget / 60);
    return note;
}

SizeResult MeasureSize(const std::string& work, const std::string& cli, const std::vector<std::string>& photos,
                       int count, int rounds, double budget) {
    const std::string floorFolder = work + "/floor/", threadedFolder = work + "/threaded/", cliFolder = work + "/cli/";
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(bench::PhotoName(i));
    std::printf("%d photos in one folder:\n", count);
    SizeResult result;
    result.count = count;
    std::vector<double> figures, floors, threadedFloors;
    auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        std::string floorBackup = Prepare(floorFolder, photos, count);
        std::string threadedBackup = Prepare(threadedFolder, photos, count);
        Prepare(cliFolder, photos, count);
        std::function<void()> runs[] = {
            [&] { figures.push_back(bench::Seconds([&] { RunCli(cli, cliFolder, names); })); },
            [&] { floors.push_back(bench::Seconds([&] { FloorSave(floorFolder, names, floorBackup, 1); })); },
            [&] {
                threadedFloors.push_back(bench::Seconds(
                    [&] { FloorSave(threadedFolder, names, threadedBackup, kCommandWriters); }));
            },
        };
        // Each goes first, second and last in turn.
        for (int i = 0; i < 3; ++i) {
            Settle();
            runs[(round + i) % 3]();
        }
        CheckWritten(cliFolder, names.back(), count);
        CheckWritten(floorFolder, names.back(), count);
        CheckWritten(threadedFolder, names.back(), count);
        std::printf("  round %d: vantelo-cli set %.2f s, floor %.2f s, floor on %d threads %.2f s\n", round + 1,
                    figures.back(), floors.back(), kCommandWriters, threadedFloors.back());
        double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        result.note = OverBudget(round + 1, rounds, spent, budget);
        if (!result.note.empty()) {
            std::printf("  stopping: %s\n", result.note.c_str());
            break;
        }
    }
    for (const std::string& folder : {floorFolder, threadedFolder, cliFolder}) fs::remove_all(folder);
    result.rounds = static_cast<int>(figures.size());
    result.figure = bench::Median(figures);
    result.floor = bench::Median(floors);
    result.threadedFloor = bench::Median(threadedFloors);
    return result;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: cli_bench [--samples DIR] [--parent DIR] [--rounds N] [--budget MINUTES] [PHOTO COUNT...]\n");
    std::exit(2);
}

struct Options {
    std::string samples = VANTELO_SAMPLE_PHOTOS;
    std::string parent = fs::current_path().string();
    int rounds = 3;
    double budget = 20 * 60;  // seconds
    std::vector<int> counts;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--samples" && hasValue) options.samples = argv[++i];
        else if (arg == "--parent" && hasValue) options.parent = argv[++i];
        else if (arg == "--rounds" && hasValue) options.rounds = std::atoi(argv[++i]);
        else if (arg == "--budget" && hasValue) options.budget = std::atof(argv[++i]) * 60;
        else if (!arg.empty() && arg[0] != '-' && std::atoi(arg.c_str()) > 0)
            options.counts.push_back(std::atoi(arg.c_str()));
        else Usage();
    }
    if (options.counts.empty()) options.counts = {100, 1000, 5000};
    if (options.rounds < 1 || options.budget <= 0) Usage();
    return options;
}

void PrintTable(const std::vector<SizeResult>& results) {
    std::printf("\n%8s %7s %10s %10s %7s %14s %17s %16s %14s\n", "photos", "rounds", "figure", "floor", "ratio",
                "per photo", "floor per photo", "threaded floor", "ratio to it");
    for (const SizeResult& r : results)
        std::printf("%8d %7d %8.2f s %8.2f s %7.3f %11.2f ms %14.2f ms %14.2f s %14.3f\n", r.count, r.rounds,
                    r.figure, r.floor, r.figure / r.floor, r.figure * 1e3 / r.count, r.floor * 1e3 / r.count,
                    r.threadedFloor, r.figure / r.threadedFloor);
    for (const SizeResult& r : results)
        if (!r.note.empty()) std::printf("note: %d photos: %s\n", r.count, r.note.c_str());
}

void PrintGoals(const std::vector<SizeResult>& results) {
    for (const SizeResult& r : results) {
        double ratio = r.figure / r.floor;
        std::printf("vantelo-cli set, %5d photos, against its floor:       %7.3f  goal <= %.1f  %s\n", r.count, ratio,
                    kFloorGoal, ratio <= kFloorGoal ? "PASS" : "MISS");
    }
    if (results.size() > 1) {
        const SizeResult *smallest = &results.front(), *largest = &results.front();
        for (const SizeResult& r : results) {
            if (r.count < smallest->count) smallest = &r;
            if (r.count > largest->count) largest = &r;
        }
        double ratio = (largest->figure / largest->count) / (smallest->figure / smallest->count);
        std::printf("vantelo-cli set per photo, %5d against %5d photos: %7.3f  goal <= %.1f  %s\n", largest->count,
                    smallest->count, ratio, kPerPhotoGoal, ratio <= kPerPhotoGoal ? "PASS" : "MISS");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round as it ends, also into a log file
    const Options options = ParseOptions(argc, argv);
    std::string cli = VANTELO_CLI;
    std::string work = options.parent + "/vantelo-cli-bench-XXXXXX";
    if (!mkdtemp(work.data())) Fail("cannot make a folder in " + options.parent);
    std::vector<std::string> photos;
    for (const std::string& sample : bench::UsableSamples(options.samples)) photos.push_back(bench::ReadBytes(sample));
    if (photos.empty()) Fail("no usable samples in " + options.samples);

    std::printf("vantelo-cli set --keywords --caption --grade on every photo of one folder, a fresh process,\n"
                "against its floor (each photo's EXIF segment rebuilt and spliced in, temp + fsync + rename;\n"
                "one backup write, temp + fsync + rename; one folder sync), one photo at a time; the command\n"
                "writes %d photos at a time, and the same floor on %d threads is shown beside it.\n"
                "Work folder: %s\n",
                kCommandWriters, kCommandWriters, work.c_str());
    std::printf("up to %d rounds per size, each on fresh folders, the three taking turns to go first; medians\n\n",
                options.rounds);
    std::vector<SizeResult> results;
    for (int count : options.counts)
        results.push_back(MeasureSize(work, cli, photos, count, options.rounds, options.budget));
    fs::remove_all(work);

    PrintTable(results);
    std::printf("\n");
    PrintGoals(results);
    return 0;
}
