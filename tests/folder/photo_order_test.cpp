// The two photo orders: the comparison, the comb sort's gaps, and the
// re-sort that takes every block from the backups.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "backup/backup_store.h"
#include "folder/photo_list.h"
#include "folder/photo_order.h"
#include "metadata/exif_data.h"
#include "tests/backup/backup_fixtures.h"
#include "tests/support/temp_dir.h"

using metadata::ScannedPhoto;
using namespace backup_fixtures;

namespace {

// The EXIF tag for the original date and time, stored as text in the Exif IFD; the date order in
// these tests depends on it.
constexpr std::uint16_t kDateTimeOriginal = 0x9003;

// The path is the name under /photos/, and without a taken text the EXIF block stays empty, so the
// photo is undated.
ScannedPhoto Photo(const std::string& name, const char* taken = nullptr) {
    ScannedPhoto photo{"/photos/" + name, name, {}};
    if (taken) photo.exif.SetText(metadata::kExifIfd, kDateTimeOriginal, taken);
    return photo;
}

// Sorts pointers into photos, so photos keeps its order and each call starts from the same input.
std::vector<std::string> SortedNames(std::vector<ScannedPhoto>& photos, int order) {
    std::vector<const ScannedPhoto*> refs;
    for (const auto& p : photos) refs.push_back(&p);
    folder::SortPhotos(refs, order);
    std::vector<std::string> names;
    for (const auto* p : refs) names.push_back(p->name);
    return names;
}

}  // namespace

TEST(PhotoOrder, CombSortGaps) {
    std::vector<int> gaps;
    // The fifteen gaps are taken by count because the sequence reaches 1 and then stays at 1, as
    // the last two expected entries show.
    for (int gap = folder::NextGap(100); gaps.size() < 15; gap = folder::NextGap(gap)) gaps.push_back(gap);
    EXPECT_EQ(gaps, (std::vector<int>{77, 59, 45, 34, 26, 20, 15, 11, 8, 6, 4, 3, 2, 1, 1}));
    EXPECT_EQ(folder::NextGap(12), 11) << "9 becomes 11";
    EXPECT_EQ(folder::NextGap(14), 11) << "10 becomes 11";
    EXPECT_EQ(folder::NextGap(0), 1);
}

TEST(PhotoOrder, FileNameOrder) {
    std::vector<ScannedPhoto> photos = {
        Photo("IMG_9.JPG"), Photo("ab.jpg"), Photo("IMG_10.JPG"), Photo("a_b.jpg"),
        Photo("same.jpg", "2005:01:01 10:00:00"), Photo("SAME.JPG", "2004:01:01 10:00:00"),
        Photo("\xC3\xA9t\xC3\xA9.jpg"), Photo("Zeta.jpg"),
    };
    EXPECT_EQ(SortedNames(photos, folder::kOrderByFileName),
              (std::vector<std::string>{"a_b.jpg", "ab.jpg", "IMG_10.JPG", "IMG_9.JPG", "SAME.JPG", "same.jpg",
                                        "Zeta.jpg", "\xC3\xA9t\xC3\xA9.jpg"}));
    EXPECT_EQ(SortedNames(photos, 2), SortedNames(photos, folder::kOrderByFileName)) << "any other value";
}

TEST(PhotoOrder, DateOrder) {
    std::vector<ScannedPhoto> photos = {
        Photo("undated.jpg"),
        Photo("b.jpg", "2004:06:01 12:00:00"),
        Photo("a.jpg", "2004:06:01 12:00:00"),
        Photo("zero.jpg", "0000:00:00 00:00:00"),
        Photo("early.jpg", "1999:12:31 23:59:59"),
        Photo("another undated.jpg", "not a date at all!"),
    };
    // Dates sort earliest first, and the all-zero date counts as a date and the earliest. Equal
    // dates fall back to names (a.jpg before b.jpg), and photos with no date or an unreadable one
    // come last, ordered by name.
    EXPECT_EQ(SortedNames(photos, folder::kOrderByDate),
              (std::vector<std::string>{"zero.jpg", "early.jpg", "a.jpg", "b.jpg", "another undated.jpg",
                                        "undated.jpg"}));
}

TEST(PhotoOrder, ComparisonIsConsistentBothWays) {
    std::vector<ScannedPhoto> photos = {Photo("x.jpg"), Photo("X.JPG"), Photo("y.jpg", "2001:01:01 00:00:00"),
                                        Photo("Y.JPG", "2001:01:01 00:00:00"), Photo("z.jpg", "0000:00:00 00:00:00")};
    // Every pair, including each photo with itself, must give exactly opposite results both ways,
    // so self-comparison gives 0.
    for (int order : {folder::kOrderByDate, folder::kOrderByFileName})
        for (const auto& a : photos)
            for (const auto& b : photos)
                EXPECT_EQ(folder::ComparePhotos(a, b, order), -folder::ComparePhotos(b, a, order))
                    << a.name << " / " << b.name << " order " << order;
    // Two undated names that differ only in case compare equal under the date order.
    EXPECT_EQ(folder::ComparePhotos(photos[0], photos[1], folder::kOrderByDate), 0);
}

TEST(PhotoOrder, SortMatchesTheComparisonOnLargerLists) {
    std::vector<ScannedPhoto> photos;
    for (int i = 0; i < 500; ++i) {
        char date[32];
        // For i = 30 the date is 2007:07:03 12:00:00 (30 % 23, 30 % 12 + 1, 30 % 28 + 1), and
        // indexes divisible by 7 get no date, so ties and undated photos mix.
        std::snprintf(date, sizeof date, "20%02d:%02d:%02d 12:00:00", i % 23, i % 12 + 1, i % 28 + 1);
        photos.push_back(Photo("IMG_" + std::to_string(i) + ".jpg", i % 7 ? date : nullptr));
    }
    // A fixed seed keeps the shuffled order the same on every run.
    std::shuffle(photos.begin(), photos.end(), std::mt19937(7));
    for (int order : {folder::kOrderByDate, folder::kOrderByFileName}) {
        std::vector<const ScannedPhoto*> refs;
        for (const auto& p : photos) refs.push_back(&p);
        folder::SortPhotos(refs, order);
        EXPECT_TRUE(std::is_sorted(refs.begin(), refs.end(), [&](const ScannedPhoto* a, const ScannedPhoto* b) {
            return folder::ComparePhotos(*a, *b, order) < 0;
        })) << "order " << order;
    }
}

TEST(PhotoOrder, ResortTakesBlocksFromTheBackupsAndKeepsTheCurrentPhoto) {
    testing_support::TempDir one, two;
    backup::BackupStore backups;
    struct { std::string path; const char* taken; } photos[] = {
        {one.File("c.jpg"), "2003:01:01 00:00:00"},
        {two.File("a.jpg"), "2005:01:01 00:00:00"},
        {one.File("b.jpg"), "2001:01:01 00:00:00"},
        {two.File("d.jpg"), nullptr},
    };
    folder::PhotoList list;
    for (const auto& p : photos) {
        metadata::ExifData exif = MakeBlock("M");
        if (p.taken) exif.SetText(metadata::kExifIfd, kDateTimeOriginal, p.taken);
        backups.SetExif(p.path, exif);
        list.Append(p.path);  // the files themselves never exist
    }
    list.SetCurrent(1);
    // By date the order is b (2001), c (2003), a (2005), then the undated d, so the current a.jpg
    // moves from index 1 to 2, the index returned.
    EXPECT_EQ(folder::ResortPhotoList(list, backups, folder::kOrderByDate), 2);
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetName(i));
    EXPECT_EQ(names, (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg", "d.jpg"}));
    EXPECT_EQ(list.GetCurrent(), 2);
    EXPECT_EQ(list.GetPath(2), two.File("a.jpg"));

    list.SetCurrent(-1);
    // With no current photo the resort returns -1 and leaves it at -1, and by file name a.jpg from
    // the second folder comes first.
    EXPECT_EQ(folder::ResortPhotoList(list, backups, folder::kOrderByFileName), -1);
    EXPECT_EQ(list.GetName(0), "a.jpg");
    EXPECT_EQ(list.GetCurrent(), -1);
}
