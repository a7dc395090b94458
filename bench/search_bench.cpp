// A search over a tree of camera photos whose backups exist, against its
// floor: the warm re-scan of the same tree, plus reading the header bytes of
// each photo whose EXIF block lacks a field the search asks for, since only
// the photo itself can tell whether it carries that field's XMP or IPTC copy.
//
//   search_bench [photo count] [sample folder]
//
// The tree holds ten folders; a third of the photos carry keywords the
// search looks for. Figures are medians of five runs with the files in the
// page cache, each run with a fresh backup store, as a search from the
// running program reads every folder's backup anew.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "bench/photo_folder_fixture.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "folder/photo_search.h"

namespace fs = std::filesystem;

namespace {

class SearchObserver : public folder::ScanObserver {
public:
    explicit SearchObserver(const folder::SearchCriteria& criteria) : m_matcher(criteria) {}
    bool AcceptPhoto(const folder::FoundFile& found, const metadata::ExifData& exif) override {
        return m_matcher.MatchesPhoto(found.path, found.name, exif);
    }

private:
    folder::PhotoMatcher m_matcher;
};

// The photos a search for keywords and caption must open.
class LackingFields : public folder::ScanObserver {
public:
    std::vector<std::string> paths;
    bool AcceptPhoto(const folder::FoundFile& found, const metadata::ExifData& exif) override {
        if (!exif.OwnKeywords() || !exif.OwnCaption()) paths.push_back(found.path);
        return true;
    }
};

int Scan(const std::string& tree, folder::ScanObserver& observer, bool restoreStripped) {
    std::string restoreSetting = "Ask";
    folder::PhotoList list;
    backup::BackupStore backups;
    backup::RepairQueue repairQueue{restoreSetting};
    folder::ScanTarget target{list, backups, repairQueue, 0};
    return folder::ScanFolder(target, tree, true, restoreStripped, observer);
}

}  // namespace

int main(int argc, char** argv) {
    int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::string samples = argc > 2 ? argv[2] : std::string(VANTELO_SAMPLE_PHOTOS);
    std::string pattern = (fs::temp_directory_path() / "vantelo-search-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    std::string tree = pattern + "/";
    std::vector<std::string> photos = bench::CaptionedVariants(samples, tree + "scratch.jpg");
    if (photos.empty()) return 1;
    constexpr int kFolders = 10;
    for (int i = 0; i < kFolders; ++i) {
        std::string folder = tree + "folder" + std::to_string(i) + "/";
        fs::create_directory(folder);
        bench::BuildFolder(folder, photos, count / kFolders);
    }
    folder::ScanObserver everything;
    int listed = Scan(tree, everything, true);  // the backups, and warm files
    LackingFields lacking;
    Scan(tree, lacking, true);
    folder::SearchCriteria criteria;
    criteria.keywords = "beach";
    criteria.caption = "évening";
    SearchObserver search(criteria);
    int found = Scan(tree, search, false);
    std::printf("search of %d photos in %d folders (%s): %d listed, %d found\n", listed, kFolders, tree.c_str(),
                listed, found);

    std::vector<double> rescans, headers, searches;
    for (int i = 0; i < 5; ++i) {
        rescans.push_back(bench::Seconds([&] { Scan(tree, everything, true); }));
        headers.push_back(bench::Seconds([&] {
            for (const std::string& path : lacking.paths) bench::ReadHeaderBytes(path);
        }));
        searches.push_back(bench::Seconds([&] { Scan(tree, search, false); }));
    }
    double rescan = bench::Median(rescans), header = bench::Median(headers), searched = bench::Median(searches);
    double floor = rescan + header;
    std::printf("  warm re-scan        %8.1f ms\n", rescan * 1e3);
    std::printf("  header reads        %8.1f ms   (%zu photos whose block lacks keywords or caption)\n", header * 1e3,
                lacking.paths.size());
    std::printf("  floor               %8.1f ms\n", floor * 1e3);
    std::printf("  search              %8.1f ms   ratio %.2f (goal <= 1.5)\n", searched * 1e3, searched / floor);
    fs::remove_all(tree);
    return 0;
}
