#pragma once
// Folders' backups read and never written: a dry run must leave every file
// as it was, and a store bound to a folder saves, merges and deletes files
// on its own.
#include <map>
#include <memory>
#include <string>

#include "cli/photo_path.h"
#include "metadata/exif_data.h"

namespace backup {
class BackupStore;
}

namespace cli {

class BackupView {
public:
    BackupView();
    ~BackupView();

    // The photo's own block, else its backed-up one (a photo another program
    // stripped), else an empty block; false when the photo cannot be read.
    bool BlockOf(const PhotoPath& photo, metadata::ExifData& block);

private:
    backup::BackupStore& StoreOf(const std::string& folder);

    std::map<std::string, std::unique_ptr<backup::BackupStore>> m_stores;
};

}  // namespace cli
