// Saving a folder's backup, loaded from its file, after one photo changed, against writing the same
// number of bytes to a new file with fsync: the least any safe save costs.
//
//   backup_save_bench [record count] [sample folder]
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "backup/backup_store.h"
#include "bench/photo_folder_fixture.h"
#include "metadata/jpeg_file.h"

namespace fs = std::filesystem;

namespace {

bool WriteWithFsync(const std::string& path, const std::string& bytes) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
    close(fd);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    std::string samples = argc > 2 ? argv[2] : std::string(VANTELO_SAMPLE_PHOTOS);
    std::vector<std::string> blocks;
    for (const std::string& path : bench::UsableSamples(samples)) {
        metadata::ExifData exif;
        metadata::ReadPhotoExif(path, exif);
        blocks.push_back(exif.BuildBlock());
    }
    if (blocks.empty()) return 1;
    std::string folder = (fs::temp_directory_path() / "vantelo-backup-save-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    folder += "/";

    backup::BackupStore store;
    store.SetFolder(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i + 1);
        store.SetExifBlock(folder + name, blocks[i % blocks.size()]);
        store.SetModTime(folder + name, 1300000000 + i);
    }
    store.Save();
    std::uintmax_t size = fs::file_size(store.FilePath());
    std::string bytes(size, 'x');
    // Saved as the program saves it: from a store that has loaded the file,
    // whose blocks are then still in it.
    backup::BackupStore loaded;
    loaded.SetFolder(folder);

    std::vector<double> saves, floors;
    for (int run = 0; run < 7; ++run) {
        // One photo changed, as after a save of its captions.
        loaded.SetModTime(folder + "IMG_00001.JPG", 1400000000 + run);
        saves.push_back(bench::Seconds([&] { loaded.SaveIfDirty(); }));
        floors.push_back(bench::Seconds([&] { WriteWithFsync(folder + "floor.bin", bytes); }));
        fs::remove(folder + "floor.bin");
    }
    for (std::size_t i = 0; i < saves.size(); ++i)
        std::printf("  run %zu: save %.1f ms, floor %.1f ms\n", i + 1, saves[i] * 1e3, floors[i] * 1e3);
    double save = bench::Median(saves), floor = bench::Median(floors);
    std::printf("backup of %d records, %.1f MiB\n", count, size / (1024.0 * 1024.0));
    std::printf("  save after one change   %8.1f ms\n", save * 1e3);
    std::printf("  write + fsync floor     %8.1f ms\n", floor * 1e3);
    std::printf("ratio %.2f (goal <= 1.5)\n", save / floor);
    fs::remove_all(folder);
    return 0;
}
