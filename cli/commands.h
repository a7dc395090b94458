#pragma once
// The commands of vantelo-cli: what each is given once its command line is
// parsed, and the run that returns the exit status.
#include <optional>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "folder/photo_search.h"

namespace cli {

class Console;

struct InfoOptions {
    std::vector<std::string> photos;
    bool json = false;
};

struct SetOptions {
    std::vector<std::string> photos;
    // Absent: the field keeps what the photo holds.
    std::optional<std::string> keywords, caption, grade;
    std::optional<bool> needsWork;
    bool force = false;
};

struct RenameOptions {
    std::vector<std::string> photos;
    std::string format;                // empty: the options file's
    std::optional<std::string> start;  // absent: no sequence numbers
    bool dryRun = false;
    bool force = false;
};

struct RotateOptions {
    std::string photo;
    int angle = 0;  // clockwise: 90, 180 or 270
    bool force = false;
};

struct BackupOptions {
    std::string folder;
    bool recursive = false;
};

struct SearchOptions {
    std::string folder;
    bool recursive = false;
    folder::SearchCriteria criteria;
    bool nulSeparated = false;
};

int RunInfo(const InfoOptions& options, Console& console);
int RunSet(const SetOptions& options, const AppSettings& settings, Console& console);
int RunRename(const RenameOptions& options, const AppSettings& settings, Console& console);
int RunRotate(const RotateOptions& options, const AppSettings& settings, Console& console);
int RunBackup(const BackupOptions& options, Console& console);
int RunSearch(const SearchOptions& options, const AppSettings& settings, Console& console);

}  // namespace cli
