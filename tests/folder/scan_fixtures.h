#pragma once
// A folder scan with everything the main window would give it, an observer
// that records what it is told, and photo files made from the samples.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "tests/support/temp_dir.h"

namespace scan_fixtures {

struct Recorder : folder::ScanObserver {
    std::vector<std::string> progress, updated, queued;
    std::map<std::string, metadata::ExifData> accepted;  // by file name
    std::function<bool(const std::string&)> cancel;      // asked at each progress step

    bool AcceptPhoto(const folder::FoundFile& found, const metadata::ExifData& exif) override {
        accepted[found.name].CopyFrom(exif);
        return true;
    }
    bool OnProgress(const std::string& text) override {
        progress.push_back(text);
        return cancel && cancel(text);
    }
    void OnBackupUpdated(const std::string& path) override { updated.push_back(path); }
    void OnRepairQueued(const std::string& path) override { queued.push_back(path); }
};

// One run of the program: a fresh store reads the backup files anew.
struct Scanner {
    std::string restoreSetting = "Ask";
    folder::PhotoList list;
    backup::BackupStore backups;
    backup::RepairQueue repairQueue{restoreSetting};
    folder::ScanTarget target{list, backups, repairQueue, 0};

    int Scan(const std::string& folder, Recorder& recorder, bool subfolders = false, bool restore = true) {
        return folder::ScanFolder(target, folder, subfolders, restore, recorder);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetName(i));
        return names;
    }
};

// The sample's bytes without its EXIF segment.
inline std::string StrippedSample(const std::string& sample) {
    std::string in = testing_support::ReadFile(testing_support::TestDataPath(sample));
    std::string out = in.substr(0, 2);
    std::size_t at = 2;
    while (at + 4 <= in.size() && static_cast<unsigned char>(in[at + 1]) != 0xDA) {
        std::size_t length = std::size_t(static_cast<unsigned char>(in[at + 2])) << 8 |
                             static_cast<unsigned char>(in[at + 3]);
        bool exif = static_cast<unsigned char>(in[at + 1]) == 0xE1 && in.compare(at + 4, 6, std::string("Exif\0\0", 6)) == 0;
        if (!exif) out += in.substr(at, 2 + length);
        at += 2 + length;
    }
    return out + in.substr(at);
}

// A COM segment right after SOI: the oldest home of a caption.
inline std::string WithComment(const std::string& jpeg, const std::string& comment) {
    std::size_t length = comment.size() + 2;
    return jpeg.substr(0, 2) + std::string{'\xFF', '\xFE', char(length >> 8), char(length & 0xFF)} + comment +
           jpeg.substr(2);
}

}  // namespace scan_fixtures
