// What `vantelo-cli set` costs on 1,000 photos, started as a fresh process as
// a script starts it, beside its floor: 1,000 of the save benchmark's single
// writes (SavePhoto of one photo with its keywords, caption and grade
// changed, the folder's backup updated), in-process, measured in the same run
// on a folder built the same way. Goal: within 1.5 times.
//
//   cli_bench [photo count] [sample folder] [parent of the work folders]
//
// Both folders are scanned first, as the folder of a photographer who uses
// the window is; each round builds them afresh, so that every save writes.
// The work folders are made in the current directory unless told otherwise:
// they must sit on the file system the photos live on, since fsync and rename
// cost what that file system makes them cost.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "bench/photo_folder_fixture.h"
#include "editor/photo_save.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 3;
constexpr double kGoal = 1.5;
const std::string kKeywords = "Harbour;Boats;Evening";
const std::string kCaption = "Fishing boats coming in at dusk, the lighthouse already lit";
const std::string kGrade = "★★★";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "cli_bench: %s\n", what.c_str());
    std::exit(1);
}

std::vector<std::string> PhotoNames(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i + 1);
        names.push_back(name);
    }
    return names;
}

// A fresh folder of photos whose backup knows them all, on disk and in the page cache.
void Prepare(const std::string& folder, const std::vector<std::string>& photos, int count) {
    fs::remove_all(folder);
    fs::create_directory(folder);
    bench::BuildFolder(folder, photos, count);
    std::string restoreSetting = "Ask";
    folder::PhotoList list;
    backup::BackupStore backups;
    backup::RepairQueue queue{restoreSetting};
    folder::ScanTarget target{list, backups, queue, 0};
    folder::ScanObserver everyPhoto;
    if (folder::ScanFolder(target, folder, false, true, everyPhoto) != count) Fail("the scan missed photos");
    ::sync();
}

void SaveEach(const std::string& folder, const std::vector<std::string>& names) {
    backup::BackupStore backups;
    for (const std::string& name : names) {
        editor::SaveRequest request;
        request.folder = folder;
        request.loadedName = name;
        request.fieldsChanged = true;
        request.keywords = kKeywords;
        request.caption = kCaption;
        request.grade = kGrade;
        if (!editor::SavePhoto(request, backups, [] { return false; }).Ok()) Fail("a save failed: " + name);
    }
}

void RunCli(const std::string& cli, const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::string> args = {
        cli,       "--options", folder + ".no-options.dat", "set", "--keywords", kKeywords, "--caption", kCaption,
        "--grade", kGrade};
    for (const std::string& name : names) args.push_back(folder + name);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, cli.c_str(), nullptr, nullptr, argv.data(), environ) != 0) Fail("cannot start " + cli);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("vantelo-cli set failed");
}

// The command must have written what the floor wrote.
void CheckWritten(const std::string& path) {
    metadata::ExifData exif;
    if (!metadata::ReadPhotoExif(path, exif) || exif.GetGrade().value_or("") != kGrade) Fail(path + " was not saved");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round as it ends, also into a log file
    int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::string samples = argc > 2 ? argv[2] : std::string(VANTELO_SAMPLE_PHOTOS);
    std::string parent = argc > 3 ? argv[3] : fs::current_path().string();
    std::string cli = VANTELO_CLI;
    std::string pattern = parent + "/vantelo-cli-bench-XXXXXX";
    if (count < 1 || !mkdtemp(pattern.data())) Fail("cannot make a folder in " + parent);
    std::vector<std::string> photos;
    for (const std::string& sample : bench::UsableSamples(samples)) photos.push_back(bench::ReadBytes(sample));
    if (photos.empty()) Fail("no usable samples in " + samples);
    const std::string floorFolder = pattern + "/floor/", cliFolder = pattern + "/cli/";
    std::vector<std::string> names = PhotoNames(count);

    std::printf("%d camera photos in one folder, %d rounds, each on fresh folders, the two alternating\n", count,
                kRounds);
    std::vector<double> figures, floors;
    for (int round = 0; round < kRounds; ++round) {
        Prepare(floorFolder, photos, count);
        Prepare(cliFolder, photos, count);
        auto floor = [&] { floors.push_back(bench::Seconds([&] { SaveEach(floorFolder, names); })); };
        auto figure = [&] { figures.push_back(bench::Seconds([&] { RunCli(cli, cliFolder, names); })); };
        if (round % 2) {
            floor();
            figure();
        } else {
            figure();
            floor();
        }
        CheckWritten(cliFolder + names.back());
        std::printf("  round %d: vantelo-cli set %.2f s, SavePhoto x %d %.2f s\n", round + 1, figures.back(), count,
                    floors.back());
    }
    double figure = bench::Median(figures), floor = bench::Median(floors), ratio = figure / floor;
    std::printf("\n%-34s %9s %9s %7s %5s\n", "", "figure", "floor", "ratio", "goal");
    std::printf("%-34s %7.2f s %7.2f s %7.3f %5.1f  %s\n", "vantelo-cli set (fresh process)", figure, floor, ratio,
                kGoal, ratio <= kGoal ? "PASS" : "MISS");
    std::printf("per photo: %.2f ms against %.2f ms\n", figure * 1e3 / count, floor * 1e3 / count);
    fs::remove_all(pattern);
    return 0;
}
