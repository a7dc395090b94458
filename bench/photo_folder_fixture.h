#pragma once
// What the folder benchmarks share: a timer, the median, folders of camera
// photos built from the samples and scanned as the window scans them, a
// program run as a fresh process, a journal left beside a folder's backup
// file as vantelo-cli set leaves it, the floor of a header read, and
// evicting the page cache.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "backup/backup_journal.h"
#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"

extern char** environ;

namespace bench {

inline double Seconds(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Samples whose blocks are already in their current form: a photo queued for
// rewriting is read again on every scan until the repair step has run, which
// is not what a re-scan of an unchanged folder measures.
inline std::vector<std::string> UsableSamples(const std::string& folder) {
    std::vector<std::string> samples;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        metadata::ExifData exif;
        std::string path = entry.path().string();
        if (!metadata::ReadPhotoExif(path, exif) || exif.IsEmpty()) continue;
        if (exif.Normalize()) {
            std::printf("  (left out: %s, its fields sit in older places)\n", entry.path().filename().c_str());
            continue;
        }
        samples.push_back(path);
    }
    std::sort(samples.begin(), samples.end());
    return samples;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The name BuildFolder gives the photo at `index` (from 0): IMG_00001.JPG and on.
inline std::string PhotoName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%05d.JPG", index + 1);
    return name;
}

// The photos' bytes taken in turn, under PhotoName's names.
inline void BuildFolder(const std::string& folder, const std::vector<std::string>& photos, int count) {
    for (int i = 0; i < count; ++i) platform::WriteFileAtomically(folder + PhotoName(i), photos[i % photos.size()]);
}

// The folder scanned as the window scans it on opening, into `backups`, which
// then holds the folder as the window's store does after opening it;
// the number of photos listed.
inline int ScanWhole(const std::string& folder, backup::BackupStore& backups) {
    std::string restoreSetting = "Ask";
    folder::PhotoList list;
    backup::RepairQueue queue{restoreSetting};
    folder::ScanTarget target{list, backups, queue, 0};
    folder::ScanObserver everyPhoto;
    return folder::ScanFolder(target, folder, false, true, everyPhoto);
}

// Runs a program as a fresh process, as a script would, and waits for it;
// true when it exits with 0.
inline bool RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The photos of a folder of `count` that a journal is made for: its last
// tenth, as a script captions the latest shoot with one vantelo-cli set
// (IMG_01801.JPG to IMG_02000.JPG of 2,000). At least one photo.
inline constexpr int kJournalSharePercent = 10;
inline std::vector<std::string> JournaledNames(int count) {
    int saved = std::max(1, count * kJournalSharePercent / 100);
    std::vector<std::string> names;
    for (int i = count - saved; i < count; ++i) names.push_back(PhotoName(i));
    return names;
}

// Leaves the folder's journal as a script leaves it: `vantelo-cli set
// --keywords` on `names`, run as a fresh process, with keywords no photo
// holds yet (so that every photo is really saved). The folder's backup file
// must exist; the command merges only a journal grown past a quarter of it,
// which the share above never reaches. The journal's size; 0, said on the
// error output, when the command failed or left no journal.
inline std::uintmax_t SaveIntoJournal(const std::string& cli, const std::string& folder,
                                      const std::string& backupPath, const std::vector<std::string>& names) {
    static int take = 0;
    std::vector<std::string> args = {cli, "--options", folder + ".no-options.dat", "set", "--keywords",
                                     "Harbour;Boats;Take " + std::to_string(++take)};
    for (const std::string& name : names) args.push_back(folder + name);
    if (!RunProgram(args)) {
        std::fprintf(stderr, "vantelo-cli set failed in %s\n", folder.c_str());
        return 0;
    }
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(backup::JournalPathOf(backupPath), error);
    if (error || size == 0) std::fprintf(stderr, "vantelo-cli set left no journal in %s\n", folder.c_str());
    return error ? 0 : size;
}

inline bool JournalPresent(const std::string& backupPath) {
    std::error_code error;
    return std::filesystem::file_size(backup::JournalPathOf(backupPath), error) > 0 && !error;
}

// The samples, each followed by a copy with keywords and a caption a search
// looks for and by itself again: a third of a folder built from them matches.
inline std::vector<std::string> CaptionedVariants(const std::string& samples, const std::string& scratch) {
    std::vector<std::string> photos;
    for (const std::string& sample : UsableSamples(samples)) {
        std::string bytes = ReadBytes(sample);
        photos.push_back(bytes);
        platform::WriteFileAtomically(scratch, bytes);
        metadata::ExifData exif;
        metadata::ReadPhotoExif(scratch, exif);
        exif.SetKeywords("Beach;dunes;Sea");
        exif.SetCaption("\u00C9vening at the shore");
        metadata::WritePhotoExif(scratch, exif);
        photos.push_back(ReadBytes(scratch));
        photos.push_back(bytes);
    }
    std::filesystem::remove(scratch);
    return photos;
}

// The floor of a metadata read: the header bytes and nothing else.
inline bool ReadHeaderBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<unsigned char> buffer(4096);
    std::size_t have = static_cast<std::size_t>(std::max<ssize_t>(0, ::read(fd, buffer.data(), 4096)));
    auto need = [&](std::size_t size) {
        if (size <= have) return true;
        buffer.resize(std::max(buffer.size(), size));
        ssize_t n = ::read(fd, buffer.data() + have, size - have);
        if (n > 0) have += static_cast<std::size_t>(n);
        return size <= have;
    };
    std::size_t at = 2;
    bool ok = false;
    while (need(at + 4)) {
        int marker = buffer[at + 1];
        if (marker == 0xDA) {
            ok = true;
            break;
        }
        std::size_t length = std::size_t(buffer[at + 2]) << 8 | buffer[at + 3];
        if (!need(at + 2 + length)) break;
        at += 2 + length;
    }
    ::close(fd);
    return ok;
}

// Drops the page cache, for a cold measurement; false when this process may not.
inline bool EvictPageCache() {
    sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    if (!drop) return false;
    drop << "1\n";
    drop.flush();
    return static_cast<bool>(drop);
}

}  // namespace bench
