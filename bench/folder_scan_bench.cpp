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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
};

Figures MeasureOnce(const std::string& folder, const std::string& backupPath, bool cold, int expected) {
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
    f.rescan = Seconds([&] {
        Run run;
        listed = run.Scan(folder);
    });
    if (listed != expected) std::fprintf(stderr, "re-scan listed %d of %d\n", listed, expected);
    return f;
}

void Report(const char* label, const Figures& f) {
    std::printf("%s\n", label);
    std::printf("  header read floor   %8.1f ms\n", f.header * 1e3);
    std::printf("  backup write floor  %8.1f ms\n", f.write * 1e3);
    std::printf("  first scan          %8.1f ms   ratio %.2f (goal <= 1.5)\n", f.firstScan * 1e3,
                f.firstScan / (f.header + f.write));
    std::printf("  stat walk floor     %8.1f ms\n", f.statWalk * 1e3);
    std::printf("  backup read floor   %8.1f ms\n", f.backupRead * 1e3);
    std::printf("  re-scan             %8.1f ms   ratio %.2f (goal <= 2)\n", f.rescan * 1e3,
                f.rescan / (f.statWalk + f.backupRead));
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

    MeasureOnce(folder, backupPath, false, count);  // warms the cache
    std::vector<Figures> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(MeasureOnce(folder, backupPath, false, count));
    auto median = [&](double Figures::*field) {
        std::vector<double> values;
        for (const auto& r : runs) values.push_back(r.*field);
        return Median(values);
    };
    Figures warm{median(&Figures::header), median(&Figures::write), median(&Figures::statWalk),
                 median(&Figures::backupRead), median(&Figures::firstScan), median(&Figures::rescan)};
    std::printf("backup file: %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(backupPath)));
    Report("warm (files in the page cache, median of 5)", warm);

    if (bench::EvictPageCache()) Report("cold (page cache evicted before each measurement)", MeasureOnce(folder, backupPath, true, count));
    else std::printf("cold: not measured (the page cache cannot be evicted by this process)\n");

    fs::remove_all(folder);
    return 0;
}
