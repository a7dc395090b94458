/*
 * Orders photos by taken date or by file name, each order breaking ties with the other key. Keys
 * are made once per photo and sorted by a comb sort through CompareKeys. SortPhotos sorts pointers
 * through light keys that point back at each photo. AppendInOrder sorts owning keys and hands
 * their paths to the list in one append. ResortPhotoList rebuilds a list this way from backed-up
 * blocks and then finds its current entry again by path.
 */
#include "folder/photo_order.h"

#include <utility>

#include "backup/backup_store.h"
#include "folder/photo_list.h"
#include "metadata/local_time.h"

namespace folder {

namespace {

int Sign(bool greater, bool smaller) { return greater ? 1 : smaller ? -1 : 0; }

int CompareDates(const std::optional<std::time_t>& a, const std::optional<std::time_t>& b) {
    if (a && b) return Sign(*a > *b, *a < *b);
    // When exactly one date is missing, an undated a against a dated b gives Sign(true, false) =
    // 1, so a sorts after b; two undated photos compare equal.
    return Sign(!a && b, a && !b);  // undated after dated
}

template <typename Key>
int CompareKeys(const Key& a, const Key& b, int order) {
    if (order == kOrderByDate) {
        int byDate = CompareDates(a.taken, b.taken);
        return byDate != 0 ? byDate : CompareFileNames(a.name, b.name);
    }
    int byName = CompareFileNames(a.name, b.name);
    return byName != 0 ? byName : CompareDates(a.taken, b.taken);
}

unsigned char Fold(char c) {
    auto byte = static_cast<unsigned char>(c);
    // Only ASCII letters fold; bytes of 128 and above compare unchanged.
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

int CompareFileNames(std::string_view a, std::string_view b) {
    std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When all common bytes are equal, the shorter name comes first, so "ab" sorts before "abc".
    return Sign(a.size() > b.size(), a.size() < b.size());
}

PhotoSortKey MakeSortKey(const metadata::ExifData& exif, const std::string& name, std::string path) {
    return {exif.GetDateTaken(), name, std::move(path)};
}

PhotoSortKey MakeSortKey(const metadata::ScannedPhoto& photo) {
    return MakeSortKey(photo.exif, photo.name, photo.path);
}

int ComparePhotos(const metadata::ScannedPhoto& a, const metadata::ScannedPhoto& b, int order) {
    return CompareKeys(MakeSortKey(a), MakeSortKey(b), order);
}

int NextGap(int gap) {
    // Integer division: a gap of 100 becomes 6400 / 83 = 77, and 13 becomes 10 and then 11.
    gap = gap * 64 / 83;
    if (gap == 0) return 1;
    if (gap == 9 || gap == 10) return 11;
    return gap;
}

namespace {

// Comb sort: gaps shrinking by NextGap, then passes of 1 until nothing moves.
template <typename Key>
void CombSort(std::vector<Key>& keys, int order) {
    int count = static_cast<int>(keys.size());
    int gap = count;
    bool swapped = true;
    // Passes go on until the gap is 1 and a whole pass swaps nothing; zero or one key ends after
    // one empty pass.
    while (swapped || gap > 1) {
        gap = NextGap(gap);
        swapped = false;
        for (int i = 0; i + gap < count; ++i) {
            // Only a strictly greater pair is swapped, yet long gaps can still reorder equal keys.
            if (CompareKeys(keys[i], keys[i + gap], order) == 1) {
                std::swap(keys[i], keys[i + gap]);
                swapped = true;
            }
        }
    }
}

// A key that refers to its photo instead of copying its name.
struct PhotoRef {
    std::optional<std::time_t> taken;
    // Views the photo's own name, so the photos must outlive the keys, as they do within
    // SortPhotos.
    std::string_view name;
    const metadata::ScannedPhoto* photo;
};

}  // namespace

void SortPhotos(std::vector<const metadata::ScannedPhoto*>& photos, int order) {
    std::vector<PhotoRef> keys;
    keys.reserve(photos.size());
    for (const metadata::ScannedPhoto* photo : photos) keys.push_back({photo->exif.GetDateTaken(), photo->name, photo});
    CombSort(keys, order);
    for (std::size_t i = 0; i < keys.size(); ++i) photos[i] = keys[i].photo;
}

void AppendInOrder(PhotoList& list, std::vector<PhotoSortKey>& keys, int order) {
    CombSort(keys, order);
    std::vector<std::string> paths;
    paths.reserve(keys.size());
    // Moving leaves every key with an empty path.
    for (PhotoSortKey& key : keys) paths.push_back(std::move(key.path));
    list.AppendAll(std::move(paths));
}

int ResortPhotoList(PhotoList& list, backup::BackupStore& backups, int order) {
    int current = list.GetCurrent();
    // Copied before Clear, which drops the entry this refers to.
    std::string currentPath = current >= 0 ? list.GetPath(current) : std::string();
    std::vector<PhotoSortKey> keys(list.GetCount());
    metadata::LocalTimeBatch takenTimes;
    for (int i = 0; i < list.GetCount(); ++i) {
        metadata::ScannedPhoto photo{list.GetPath(i), list.GetName(i), {}};
        backups.GetFields(photo.path, photo.exif);
        keys[i] = MakeSortKey(photo);
    }
    list.Clear();
    AppendInOrder(list, keys, order);
    if (current < 0) return -1;
    // The entry is found again by exact path; if it is absent, -1 goes to SetCurrent and nothing
    // is selected.
    int index = list.FindPath(currentPath);
    list.SetCurrent(index);
    return index;
}

}  // namespace folder
