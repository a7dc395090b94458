#pragma once
// The look at the listed photos each time the main window comes back to the
// user: photos moved or deleted elsewhere leave the list, changed photos have
// their backups brought up to date, and photos stripped meanwhile by another
// program are queued for repair.
namespace backup {
class BackupStore;
class RepairQueue;
}  // namespace backup

namespace folder {

class PhotoList;

// Each entry's backup is looked up in its own folder; the entries of one
// folder are taken together, so that a list spanning folders loads each
// folder's backup once. Returns the number of entries removed.
int RecheckListedPhotos(PhotoList& list, backup::BackupStore& backups, backup::RepairQueue& queue);

}  // namespace folder
