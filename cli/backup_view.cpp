#include "cli/backup_view.h"

#include "backup/backup_file_name.h"
#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "metadata/jpeg_file.h"

namespace cli {

BackupView::BackupView() = default;
BackupView::~BackupView() = default;

// Loaded without binding the store to its folder: an unbound store has no
// file to save to, and is asked by bare file names.
backup::BackupStore& BackupView::StoreOf(const std::string& folder) {
    std::unique_ptr<backup::BackupStore>& store = m_stores[folder];
    if (!store) {
        store = std::make_unique<backup::BackupStore>();
        store->Load(folder + backup::BackupFileName(folder));
    }
    return *store;
}

bool BackupView::BlockOf(const PhotoPath& photo, metadata::ExifData& block) {
    if (!metadata::ReadPhotoExif(photo.Full(), block)) return false;
    if (!backup::HoldsNoExifBlock(block)) return true;
    // An editor that dropped the block may have left a comment of its own.
    metadata::ExifData backedUp;
    StoreOf(photo.folder).GetExif(photo.name, backedUp);
    if (backup::LostItsBlock(block, backedUp)) block = std::move(backedUp);
    return true;
}

}  // namespace cli
