#pragma once
// The two orders of the photo list: by taken date, or by file name.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/scanned_photo.h"

namespace backup { class BackupStore; }

namespace folder {

class PhotoList;

inline constexpr int kOrderByDate = 0;  // any other value orders by file name
inline constexpr int kOrderByFileName = 1;

// Byte by byte as unsigned values with A-Z folded to a-z; a prefix comes first.
int CompareFileNames(std::string_view a, std::string_view b);

// -1, 0 or 1. A photo without a readable taken date sorts after every dated
// one, so that the order is the same whichever way two photos are compared.
int ComparePhotos(const metadata::ScannedPhoto& a, const metadata::ScannedPhoto& b, int order);

// The comb sort's next gap: shrink by 64/83, at least 1, and 9 or 10 become 11.
int NextGap(int gap);

// Comb sort in place with ComparePhotos. Not stable.
void SortPhotos(std::vector<const metadata::ScannedPhoto*>& photos, int order);

// What the order looks at, worked out once per photo: finding and converting
// the taken date costs far more than comparing it. A scan keeps only this of
// each photo, so that no photo's block stays in memory until the sort.
struct PhotoSortKey {
    std::optional<std::time_t> taken;
    std::string name;
    std::string path;
};

PhotoSortKey MakeSortKey(const metadata::ScannedPhoto& photo);
// The same for a photo whose path is handed on, not copied.
PhotoSortKey MakeSortKey(const metadata::ExifData& exif, const std::string& name, std::string path);
// The same comb sort over keys, then their photos appended to the list in
// that order, in one go; the keys' paths are moved out.
void AppendInOrder(PhotoList& list, std::vector<PhotoSortKey>& keys, int order);

// Rebuilds the list in `order` from the blocks the backups hold (no photo
// file is read) and keeps the current entry current. Returns its new index,
// or -1 when none was current.
int ResortPhotoList(PhotoList& list, backup::BackupStore& backups, int order);

}  // namespace folder
