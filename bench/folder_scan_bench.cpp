// Folder scan speed against its floors, on a folder of camera photos built
// from the samples.
//
//   folder_scan_bench [photo count] [sample folder]
//
// Floors, measured in the same run on the same folder:
//   header read  opening each photo and reading its segments up to the image
//                data (a small first read, then exact segment reads);
//   write        writing the backup file the first scan produced, through a
//                temporary file and a rename, as the program writes it;
//   stat walk    listing the folder and reading each file's status;
//   backup read  reading the backup file whole.
// The first scan (no backup yet) is compared with header read + write, the
// re-scan of the unchanged folder by a new run (the backup read from disk)
// with stat walk + backup read. Figures are medians of several runs with the
// files in the page cache ("warm"), then single runs after evicting the page
// cache ("cold") when this process may do that.
//
// Journal present: the same re-scan, after the last tenth of the folder was
// saved by vantelo-cli set (a fresh process, not measured), which leaves
// those photos' records in the journal beside the backup file. Each round
// saves them again, with keywords of its own, so that every measured re-scan
// meets a journal and reads it, and checks each journaled photo against it.
// The floors stay the same stat walk + backup read: the journal's work is the
// program's own. Leaving the folder afterwards merges the journal into the
// backup file; that is shown on its own line, being no part of the re-scan
// (the window does it when the user moves on or quits). The ratio against the
// re-scan without a journal compares the two up to the end of the listing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "backup/backup_file_name.h"
#include "bench/photo_folder_fixture.h"
#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"
#include "platform/directory.h"
#include "platform/file_status.h"
#include "platform/input_file.h"

#ifndef VANTELO_CLI
#error "VANTELO_CLI must name the vantelo-cli binary"
#endif

namespace fs = std::filesystem;

namespace {

using bench::Median;
using bench::Seconds;

// Up to the first SOS: markers byte by byte, every segment read exactly.
void ReadHeaders(const std::string& path, std::string& payload) {
    platform::InputFile file;
    if (!file.Open(path) || file.ReadByte() != 0xFF || file.ReadByte() != 0xD8) return;
    for (;;) {
        int c = file.ReadByte();
        while (c == 0xFF) c = file.ReadByte();
        if (c < 0 || c == 0xDA || c == 0xD9) return;
        int high = file.ReadByte(), low = file.ReadByte();
        if (low < 0) return;
        std::size_t length = static_cast<std::size_t>(high << 8 | low);
        if (length < 2) return;
        payload.resize(length - 2);
        if (file.Read(payload.data(), payload.size()) != payload.size()) return;
    }
}

std::vector<std::string> PhotoPaths(const std::string& folder) {
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(folder, entries);
    std::vector<std::string> paths;
    for (const auto& e : entries)
        if (!e.hidden && folder::IsPhotoFileName(e.name)) paths.push_back(folder + e.name);
    return paths;
}

struct Run {
    std::string restoreSetting = "Ask";
    folder::PhotoList list;
    // Merges its folder's journal when it goes, as the window's does on leaving the folder.
    backup::BackupStore backups;
    backup::RepairQueue repairQueue{restoreSetting};
    folder::ScanTarget target{list, backups, repairQueue, 0};
    int Scan(const std::string& folder) {
        folder::ScanObserver observer;
        return folder::ScanFolder(target, folder, false, true, observer);
    }
};

struct Figures {
    double header = 0, write = 0, statWalk = 0, backupRead = 0, firstScan = 0, rescan = 0;
    // Up to the end of the listing, with the folder still open: the re-scan
    // without a journal, and with one; then leaving the folder with the journal.
    double rescanListed = 0, journalRescan = 0, journalLeave = 0;
    double journalBytes = 0;
};

// A run's scan of the folder: the time from the run's start to the end of
// its listing into `listed`, and the whole, the run's end included.
double ScanInRun(const std::string& folder, int& listed, double& listedAfter) {
    auto start = std::chrono::steady_clock::now();
    return Seconds([&] {
        Run run;
        listed = run.Scan(folder);
        listedAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
}

Figures MeasureOnce(const std::string& folder, const std::string& backupPath, bool cold, int expected,
                    const std::vector<std::string>& journaled) {
    Figures f;
    auto prepare = [&] {
        if (cold) bench::EvictPageCache();
    };
    std::string payload;
    prepare();
    f.header = Seconds([&] {
        for (const auto& path : PhotoPaths(folder)) ReadHeaders(path, payload);
    });

    fs::remove(backupPath);
    fs::remove(backup::JournalPathOf(backupPath));
    prepare();
    int listed = 0;
    f.firstScan = Seconds([&] {
        Run run;
        listed = run.Scan(folder);
    });
    if (listed != expected) std::fprintf(stderr, "first scan listed %d of %d\n", listed, expected);

    std::string text;
    platform::ReadWholeFile(backupPath, text, backup::kMaxBackupFileSize);
    std::string copy = folder + ".floor-copy";
    f.write = Seconds([&] { platform::WriteFileAtomically(copy, text); });
    fs::remove(copy);

    prepare();
    f.statWalk = Seconds([&] {
        std::vector<platform::DirEntry> entries;
        platform::ListDirectory(folder, entries);
        platform::FileStatus status;
        for (const auto& e : entries) platform::GetFileStatus(folder + e.name, status);
    });
    prepare();
    f.backupRead = Seconds([&] {
        std::string again;
        platform::ReadWholeFile(backupPath, again, backup::kMaxBackupFileSize);
    });
    prepare();
    f.rescan = ScanInRun(folder, listed, f.rescanListed);
    if (listed != expected) std::fprintf(stderr, "re-scan listed %d of %d\n", listed, expected);

    f.journalBytes = double(bench::SaveIntoJournal(VANTELO_CLI, folder, backupPath, journaled));
    if (f.journalBytes == 0) std::exit(1);
    prepare();
    {
        auto start = std::chrono::steady_clock::now();
        auto run = std::make_unique<Run>();
        listed = run->Scan(folder);
        f.journalRescan = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The scan itself merges only a journal grown past a quarter of the
        // backup file: were it gone here, the figure would hold that merge.
        if (!bench::JournalPresent(backupPath)) std::fprintf(stderr, "the re-scan merged the journal\n");
        f.journalLeave = Seconds([&] { run.reset(); });
    }
    if (listed != expected) std::fprintf(stderr, "re-scan with a journal listed %d of %d\n", listed, expected);
    if (bench::JournalPresent(backupPath)) std::fprintf(stderr, "leaving the folder left its journal\n");
    return f;
}

const char* Verdict(double ratio, double goal) { return ratio <= goal ? "PASS" : "MISS"; }

void Report(const char* label, const Figures& f, std::size_t journaledCount) {
    double firstScan = f.firstScan / (f.header + f.write), rescan = f.rescan / (f.statWalk + f.backupRead),
           journalRescan = f.journalRescan / (f.statWalk + f.backupRead);
    std::printf("%s\n", label);
    std::printf("  header read floor   %8.1f ms\n", f.header * 1e3);
    std::printf("  backup write floor  %8.1f ms\n", f.write * 1e3);
    std::printf("  first scan          %8.1f ms   ratio %.2f (goal <= 1.5) %s\n", f.firstScan * 1e3, firstScan,
                Verdict(firstScan, 1.5));
    std::printf("  stat walk floor     %8.1f ms\n", f.statWalk * 1e3);
    std::printf("  backup read floor   %8.1f ms\n", f.backupRead * 1e3);
    std::printf("  re-scan             %8.1f ms   ratio %.2f (goal <= 2) %s\n", f.rescan * 1e3, rescan,
                Verdict(rescan, 2));
    std::printf("  journal present: %.0f KiB, the last %d%% of the photos (%zu) saved by vantelo-cli set\n",
                f.journalBytes / 1024, bench::kJournalSharePercent, journaledCount);
    std::printf("  re-scan             %8.1f ms   ratio %.2f (goal <= 2) %s\n", f.journalRescan * 1e3,
                journalRescan, Verdict(journalRescan, 2));
    std::printf("  then leaving merges %8.1f ms   (no part of the re-scan)\n", f.journalLeave * 1e3);
}

// The re-scan with a journal against the one without, both up to the end of the listing.
void ReportAgainstNone(const char* label, const Figures& f) {
    std::printf("re-scan, journal present against none (%s): %.1f ms against %.1f ms = %.2f\n", label,
                f.journalRescan * 1e3, f.rescanListed * 1e3, f.journalRescan / f.rescanListed);
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::string samples = argc > 2 ? argv[2] : std::string(VANTELO_SAMPLE_PHOTOS);
    std::string pattern = (fs::temp_directory_path() / "vantelo-scan-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    std::string folder = pattern + "/";
    std::printf("folder scan of %d photos in %s\n", count, folder.c_str());
    std::vector<std::string> photos;
    for (const std::string& sample : bench::UsableSamples(samples)) photos.push_back(bench::ReadBytes(sample));
    if (photos.empty()) return 1;
    bench::BuildFolder(folder, photos, count);
    std::string backupPath = folder + backup::BackupFileName(folder);
    std::vector<std::string> journaled = bench::JournaledNames(count);

    MeasureOnce(folder, backupPath, false, count, journaled);  // warms the cache
    std::vector<Figures> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(MeasureOnce(folder, backupPath, false, count, journaled));
    auto median = [&](double Figures::*field) {
        std::vector<double> values;
        for (const auto& r : runs) values.push_back(r.*field);
        return Median(values);
    };
    Figures warm{median(&Figures::header),       median(&Figures::write),         median(&Figures::statWalk),
                 median(&Figures::backupRead),   median(&Figures::firstScan),     median(&Figures::rescan),
                 median(&Figures::rescanListed), median(&Figures::journalRescan), median(&Figures::journalLeave),
                 median(&Figures::journalBytes)};
    std::printf("backup file: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(backupPath)));
    Report("warm (files in the page cache, median of 5)", warm, journaled.size());

    bool cold = bench::EvictPageCache();
    Figures coldRun;
    if (cold) {
        coldRun = MeasureOnce(folder, backupPath, true, count, journaled);
        Report("cold (page cache evicted before each measurement)", coldRun, journaled.size());
    } else {
        std::printf("cold: not measured (the page cache cannot be evicted by this process)\n");
    }
    ReportAgainstNone("warm", warm);
    if (cold) ReportAgainstNone("cold", coldRun);

    fs::remove_all(folder);
    return 0;
}
