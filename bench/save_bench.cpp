// What saving a large photo costs beside the least any program must spend on
// the same work, both measured in the same run on the same folder:
//  1. SavePhoto with a new name, keywords, caption and grade (backup updated),
//     against a plain copy of the photo with fsync. Goal: within 1.3 times.
//  2. The same save with a 90° turn, against `jpegtran -copy all -rotate 90`
//     of the photo plus that plain copy. Goal: within 1.1 times.
// And what one save costs as the folder grows: a photographer's folder of
// 20,000 photos must not make saving one of them dearer than in a folder of
// one. Folders of small camera photos whose backup knows 1, 2,000 and 20,000
// photos; in each, per round:
//  3. One window save (SavePhoto of one photo with its keywords, caption and
//     grade changed), on a store that has scanned the folder as the window's
//     has; only the save is timed. Goal: the largest folder's within 1.5
//     times the 1-photo folder's.
//  4. `vantelo-cli set --caption TEXT PHOTO`, a fresh process, as a script
//     saves one photo. Goal: the same.
// Each round saves several photos in each folder, every save with a caption
// of its own so that it writes; the folders take turns in rising and falling
// order, and the window's saves and the command's take turns going first.
//
//   save_bench [--samples DIR] [--parent DIR] [--rounds N] [--saves N] [FOLDER SIZE...]
//
// Folder sizes default to 1 2000 20000, rounds to 3, saves per folder and
// round to 10. Each folder is built and scanned once per run, which for
// 20,000 photos takes minutes; small sizes make a quick run.
// The work folder is made in the current directory unless told otherwise:
// it must sit on the file system the photos live on, since fsync and rename
// cost what that file system makes them cost.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "backup/backup_store.h"
#include "bench/photo_folder_fixture.h"
#include "editor/photo_save.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"
#include "platform/file_status.h"
#include "tests/support/jpeg_fixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr const char* kJpegtran = "/usr/bin/jpegtran";
constexpr const char* kPhotoName = "IMG_0001.JPG";
// Hidden, so that a scan of the folder would not list it beside the photo.
constexpr const char* kFloorSource = ".floor-source.jpg";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "save_bench: %s\n", what.c_str());
    std::exit(1);
}

template <typename Work>
double Seconds(Work&& work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A 6000 x 4000 photo: gradients with grain, so that it compresses about as a
// camera's does, at quality 90 with 4:2:0 chroma, carrying a camera's EXIF
// block (thumbnail included) as a photo off a card would.
std::string MakeCameraPhoto(const std::string& samples, const std::string& folder) {
    constexpr int kWidth = 6000, kHeight = 4000;
    std::uint32_t state = 12345;
    testing_support::JpegOptions options;
    options.quality = 90;
    options.fullChroma = false;
    std::string encoded = testing_support::MakeJpeg(
        kWidth, kHeight, testing_support::JpegKind::Colour,
        [&](int x, int y, std::uint8_t out[4]) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;  // xorshift: cheap grain
            int grain = int(state % 24);
            out[0] = static_cast<std::uint8_t>((x * 200 / kWidth + grain) & 0xFF);
            out[1] = static_cast<std::uint8_t>((y * 180 / kHeight + grain) & 0xFF);
            out[2] = static_cast<std::uint8_t>(((x + y) * 100 / (kWidth + kHeight) + 60 + grain) & 0xFF);
        },
        options);
    std::string path = folder + "master.jpg";
    metadata::ExifData camera;
    if (!platform::WriteFileAtomically(path, encoded) || !metadata::ReadPhotoExif(samples + "/Canon_40D.jpg", camera) ||
        camera.IsEmpty() || !metadata::WritePhotoExif(path, camera))
        Fail("cannot make the photo");
    std::string photo;
    if (!platform::ReadWholeFile(path, photo, std::size_t(1) << 30)) Fail("cannot read " + path);
    fs::remove(path);
    return photo;
}

// What a scan leaves for a photo it meets first: its time and its block, as
// built, in the folder's backup file.
void RecordAsScanned(backup::BackupStore& backups, const std::string& path) {
    metadata::ExifData block;
    platform::FileStatus status;
    if (!metadata::ReadPhotoExif(path, block, &status)) Fail("cannot read " + path);
    backups.SetModTime(path, status.modified);
    block.Normalize();
    backups.SetExifBlock(path, block.BuildBlock(false));
    backups.PurgeStale();
    if (!backups.SaveIfDirty()) Fail("cannot write the backup");
}

// Every round starts alike: the folder holds the fresh photo and a copy of it
// for the floors, both on disk (fsync, then sync, so that no write-back of the
// preparation falls into a timed step) and in the page cache, and a backup
// that knows the photo.
void Prepare(const std::string& folder, const std::string& photo, std::unique_ptr<backup::BackupStore>& backups) {
    backups.reset();  // the last round's store, before its folder goes
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
    if (!platform::WriteFileAtomically(folder + kPhotoName, photo) ||
        !platform::WriteFileAtomically(folder + kFloorSource, photo))
        Fail("cannot write the photo");
    backups = std::make_unique<backup::BackupStore>();
    backups->SetFolder(folder);
    RecordAsScanned(*backups, folder + kPhotoName);
    ::sync();
}

// The floor of any rewrite: the file read whole into one buffer, written to a
// new file beside it, flushed to disk.
void PlainCopy(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (in < 0 || ::fstat(in, &st) != 0) Fail("cannot open " + from);
    std::size_t size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> buffer(new char[size]);
    for (std::size_t got = 0; got < size;) {
        ssize_t n = ::read(in, buffer.get() + got, size - got);
        if (n <= 0) Fail("cannot read " + from);
        got += static_cast<std::size_t>(n);
    }
    ::close(in);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) Fail("cannot create " + to);
    for (std::size_t put = 0; put < size;) {
        ssize_t n = ::write(out, buffer.get() + put, size - put);
        if (n <= 0) Fail("cannot write " + to);
        put += static_cast<std::size_t>(n);
    }
    if (::fsync(out) != 0 || ::close(out) != 0) Fail("cannot flush " + to);
}

// The floor of a turn: the usual tool, started as a process, as a user would.
void Jpegtran(const std::string& from, const std::string& to) {
    const char* argv[] = {kJpegtran, "-copy", "all", "-rotate", "90", "-outfile", to.c_str(), from.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, kJpegtran, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        Fail("cannot start jpegtran");
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("jpegtran failed");
}

void Save(const std::string& folder, backup::BackupStore& backups, int rotateBy) {
    editor::SaveRequest request;
    request.folder = folder;
    request.loadedName = kPhotoName;
    request.renameEnabled = true;
    request.typedName = "Harbour at dusk";
    request.rotateBy = rotateBy;
    request.fieldsChanged = true;
    request.keywords = "Harbour;Boats;Evening";
    request.caption = "Fishing boats coming in at dusk, the lighthouse already lit";
    request.grade = "★★★";
    editor::SaveResult result = editor::SavePhoto(request, backups, [] { return true; });
    if (!result.Ok() || !result.renamed || !result.fieldsWritten || result.rotated != (rotateBy != 0))
        Fail("the save failed");
}

struct Row {
    const char* label;
    double figure = 0, floor = 0, goal = 0;
    std::string floorText;
};

// Alternating which goes first, so that neither always finds the disk busier
// or the cache warmer than the other.
Row Measure(const std::string& folder, const std::string& photo, bool turn) {
    std::unique_ptr<backup::BackupStore> backups;
    std::vector<double> saves, floors, tools, copies;
    for (int round = 0; round < kRounds; ++round) {
        Prepare(folder, photo, backups);
        auto floor = [&] {
            double tool = 0;
            if (turn) {
                tool = Seconds([&] { Jpegtran(folder + kFloorSource, folder + ".floor-turned.jpg"); });
                fs::remove(folder + ".floor-turned.jpg");  // before its write-back can reach a timed step
            }
            double copy = Seconds([&] { PlainCopy(folder + kFloorSource, folder + ".floor-copy.jpg"); });
            fs::remove(folder + ".floor-copy.jpg");
            tools.push_back(tool);
            copies.push_back(copy);
            floors.push_back(tool + copy);
        };
        auto save = [&] {
            saves.push_back(Seconds([&] { Save(folder, *backups, turn ? 90 : 0); }));
            // The replaced files are let go a moment after the save; that work
            // must not fall into the floor's time either.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        };
        if (round % 2) {
            floor();
            save();
        } else {
            save();
            floor();
        }
    }
    Row row;
    row.figure = Median(saves);
    row.floor = Median(floors);
    char text[96];
    if (turn) {
        row.label = "save turned 90 degrees";
        row.goal = 1.1;
        std::snprintf(text, sizeof text, "jpegtran %.1f + copy %.1f ms", Median(tools) * 1e3, Median(copies) * 1e3);
    } else {
        row.label = "save (name, fields, backup)";
        row.goal = 1.3;
        std::snprintf(text, sizeof text, "plain copy with fsync");
    }
    row.floorText = text;
    backups.reset();
    return row;
}

// One folder of small camera photos whose backup knows them all, kept for
// the whole run.
struct SizedFolder {
    int count = 0;
    std::string path;
    std::vector<double> windowSaves, cliSaves;
};

void BuildScanned(SizedFolder& folder, const std::vector<std::string>& photos) {
    double seconds = Seconds([&] {
        fs::create_directory(folder.path);
        bench::BuildFolder(folder.path, photos, folder.count);
        backup::BackupStore backups;
        if (bench::ScanWhole(folder.path, backups) != folder.count) Fail("the scan missed photos");
    });
    ::sync();
    std::printf("  built and scanned %d photos in %.1f s\n", folder.count, seconds);
}

void CheckCaption(const std::string& path, const std::string& caption) {
    metadata::ExifData exif;
    if (!metadata::ReadPhotoExif(path, exif) || exif.GetCaption().value_or("") != caption)
        Fail(path + " did not get its caption");
}

// The window's saves: the store scans the folder as the window's does when
// the folder is opened, and then saves one photo after another.
void WindowSaves(SizedFolder& folder, int round, int saves) {
    auto backups = std::make_unique<backup::BackupStore>();
    if (bench::ScanWhole(folder.path, *backups) != folder.count) Fail("the scan missed photos");
    ::sync();
    for (int i = 0; i < saves; ++i) {
        editor::SaveRequest request;
        request.folder = folder.path;
        request.loadedName = bench::PhotoName(i % folder.count);
        request.fieldsChanged = true;
        request.keywords = "Harbour;Boats;Evening";
        request.caption = "Window save " + std::to_string(i + 1) + " of round " + std::to_string(round + 1);
        request.grade = "★★★";
        editor::SaveResult result;
        folder.windowSaves.push_back(
            Seconds([&] { result = editor::SavePhoto(request, *backups, [] { return false; }); }));
        if (!result.Ok() || !result.fieldsWritten) Fail("the save failed: " + request.loadedName);
        CheckCaption(folder.path + request.loadedName, request.caption);
        ::sync();  // nothing one save left to write back may fall into the next
    }
    backups.reset();  // as the window leaves the folder: untimed
    ::sync();
}

// The command's saves, other photos than the window's where the folder has them.
void CliSaves(SizedFolder& folder, int round, int saves) {
    const std::string cli = VANTELO_CLI;
    for (int i = 0; i < saves; ++i) {
        std::string path = folder.path + bench::PhotoName((saves + i) % folder.count);
        std::string caption = "Command line save " + std::to_string(i + 1) + " of round " + std::to_string(round + 1);
        bool ran = false;
        folder.cliSaves.push_back(Seconds([&] {
            ran = bench::RunProgram({cli, "--options", folder.path + ".no-options.dat", "set", "--caption", caption,
                                     path});
        }));
        if (!ran) Fail("vantelo-cli set failed on " + path);
        CheckCaption(path, caption);
        ::sync();
    }
}

void MeasureFolders(std::vector<SizedFolder>& folders, int rounds, int saves) {
    for (int round = 0; round < rounds; ++round) {
        bool windowFirst = round % 2 == 0;
        for (std::size_t k = 0; k < folders.size(); ++k) {
            SizedFolder& folder = folders[round % 2 ? folders.size() - 1 - k : k];
            std::size_t window = folder.windowSaves.size(), cli = folder.cliSaves.size();
            if (windowFirst) {
                WindowSaves(folder, round, saves);
                CliSaves(folder, round, saves);
            } else {
                CliSaves(folder, round, saves);
                WindowSaves(folder, round, saves);
            }
            std::vector<double> windowRound(folder.windowSaves.begin() + window, folder.windowSaves.end());
            std::vector<double> cliRound(folder.cliSaves.begin() + cli, folder.cliSaves.end());
            std::printf("  round %d, %6d photos: window save %7.1f ms, vantelo-cli set %7.1f ms (medians of %d)\n",
                        round + 1, folder.count, Median(windowRound) * 1e3, Median(cliRound) * 1e3, saves);
        }
    }
}

void Usage() {
    std::fprintf(stderr,
                 "usage: save_bench [--samples DIR] [--parent DIR] [--rounds N] [--saves N] [FOLDER SIZE...]\n");
    std::exit(2);
}

struct Options {
    std::string samples = VANTELO_SAMPLE_PHOTOS;
    std::string parent = fs::current_path().string();
    int folderRounds = 3, saves = 10;
    std::vector<int> sizes;  // rising, each once
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--samples" && hasValue) options.samples = argv[++i];
        else if (arg == "--parent" && hasValue) options.parent = argv[++i];
        else if (arg == "--rounds" && hasValue) options.folderRounds = std::atoi(argv[++i]);
        else if (arg == "--saves" && hasValue) options.saves = std::atoi(argv[++i]);
        else if (!arg.empty() && arg[0] != '-' && std::atoi(arg.c_str()) > 0)
            options.sizes.push_back(std::atoi(arg.c_str()));
        else Usage();
    }
    std::vector<int>& sizes = options.sizes;
    if (sizes.empty()) sizes = {1, 2000, 20000};
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    if (options.folderRounds < 1 || options.saves < 1) Usage();
    return options;
}

std::vector<SizedFolder> SizedFolders(const std::string& pattern, const std::vector<int>& sizes) {
    std::vector<SizedFolder> folders;
    for (int size : sizes) {
        SizedFolder sized;
        sized.count = size;
        sized.path = pattern + "/folder-" + std::to_string(size) + "/";
        folders.push_back(sized);
    }
    return folders;
}

void PrintRows(const Row (&rows)[2]) {
    std::printf("\n%-30s %10s %10s  %-32s %6s %6s\n", "", "figure", "floor", "floor is", "ratio", "goal");
    for (const Row& row : rows) {
        double ratio = row.figure / row.floor;
        std::printf("%-30s %7.1f ms %7.1f ms  %-32s %6.3f %6.1f  %s\n", row.label, row.figure * 1e3, row.floor * 1e3,
                    row.floorText.c_str(), ratio, row.goal, ratio <= row.goal ? "PASS" : "MISS");
    }
}

// Each folder's medians, and the larger folders' against the smallest.
void PrintFolders(const std::vector<SizedFolder>& folders, int savesEach) {
    std::printf("\n%-30s %14s %26s\n", "photos the backup knows", "window save",
                "vantelo-cli set --caption");
    for (const SizedFolder& sized : folders)
        std::printf("%-30d %11.1f ms %23.1f ms\n", sized.count, Median(sized.windowSaves) * 1e3,
                    Median(sized.cliSaves) * 1e3);
    std::printf("(medians of %d saves each)\n\n", savesEach);
    constexpr double kFolderGoal = 1.5;
    const SizedFolder& smallest = folders.front();
    for (std::size_t k = 1; k < folders.size(); ++k) {
        const SizedFolder& sized = folders[k];
        double window = Median(sized.windowSaves) / Median(smallest.windowSaves);
        double cli = Median(sized.cliSaves) / Median(smallest.cliSaves);
        std::printf("window save, %6d against %d photos:     %7.3f  goal <= %.1f  %s\n", sized.count,
                    smallest.count, window, kFolderGoal, window <= kFolderGoal ? "PASS" : "MISS");
        std::printf("vantelo-cli set, %6d against %d photos: %7.3f  goal <= %.1f  %s\n", sized.count,
                    smallest.count, cli, kFolderGoal, cli <= kFolderGoal ? "PASS" : "MISS");
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round as it ends, also into a log file
    const Options options = ParseOptions(argc, argv);
    const std::string& samples = options.samples;
    if (::access(kJpegtran, X_OK) != 0) Fail("jpegtran is missing (libjpeg-turbo-progs)");
    std::string pattern = options.parent + "/vantelo-save-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("cannot make a folder in " + options.parent);
    std::string folder = pattern + "/large/";
    fs::create_directory(folder);

    std::string photo = MakeCameraPhoto(samples, folder);
    std::printf("24-megapixel photo (6000 x 4000, quality 90, 4:2:0, Canon 40D EXIF block): %.1f MB\n",
                double(photo.size()) / 1e6);
    std::printf("work folder: %s\n", folder.c_str());
    std::printf("medians of %d rounds, each on a fresh copy, the save and its floor alternating\n\n", kRounds);

    Row rows[] = {Measure(folder, photo, false), Measure(folder, photo, true)};
    fs::remove_all(folder);

    std::vector<std::string> small;
    for (const std::string& sample : bench::UsableSamples(samples)) small.push_back(bench::ReadBytes(sample));
    if (small.empty()) Fail("no usable samples in " + samples);
    std::vector<SizedFolder> folders = SizedFolders(pattern, options.sizes);
    std::printf("\none save in folders of small camera photos whose backup knows them all:\n");
    for (SizedFolder& sized : folders) BuildScanned(sized, small);
    std::printf("%d rounds, %d window saves and %d vantelo-cli runs per folder and round\n", options.folderRounds,
                options.saves, options.saves);
    MeasureFolders(folders, options.folderRounds, options.saves);
    fs::remove_all(pattern);

    PrintRows(rows);
    PrintFolders(folders, options.folderRounds * options.saves);
    return 0;
}
