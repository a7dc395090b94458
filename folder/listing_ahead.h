#pragma once
// The last folder's listing, with the status of each photo, taken on a
// thread of its own while the main window opens and waits to scan it: the
// listing of a large folder then costs the scan nothing. The scan takes it
// only while it can stand for a listing of its own: of the same folder,
// before anything was added, removed or renamed in it, and soon after it was
// taken, so that it shows the folder as it was when the scan began.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/directory.h"

namespace folder {

class ListingAhead {
public:
    ListingAhead();
    ~ListingAhead();  // waits for a listing still running
    ListingAhead(const ListingAhead&) = delete;
    ListingAhead& operator=(const ListingAhead&) = delete;

    // Lists `folder` on a thread of its own; a listing already held is dropped.
    void Start(const std::string& folder);
    // Hands the listing of `folder` (named as ScannedFolderPath names it) to `out`, or says false when there is
    // none, it failed, it is of another folder or no longer stands for the
    // folder. Either way the listing is gone afterwards.
    bool Take(const std::string& folder, std::vector<platform::DirEntry>& out);
    // Forgets the listing (it has waited too long to stand for the folder).
    void Drop();

    // How long after its start a listing may still stand for its folder.
    static constexpr std::chrono::milliseconds kFreshFor{1000};

private:
    struct Listing;
    std::unique_ptr<Listing> m_listing;
};

}  // namespace folder
