#include "folder/listing_ahead.h"

#include <system_error>
#include <thread>

#include "folder/folder_scan.h"
#include "platform/file_status.h"
#include "platform/thread_priority.h"

namespace folder {

struct ListingAhead::Listing {
    std::string folder;
    std::chrono::steady_clock::time_point started;
    std::thread thread;
    // Written by the thread only; read after it has been joined.
    std::vector<platform::DirEntry> entries;
    platform::FileIdentity before;  // the folder's own, when the listing began
    bool listed = false;

    void Run() {
        platform::LowerThisThreadPriority();
        try {
            listed = platform::GetFileIdentity(folder, before) &&
                     platform::ListDirectoryWithStatus(folder, entries, IsPhotoFileName);
        } catch (...) {
            // Out of memory, say: the scan lists the folder itself.
            listed = false;
        }
    }
    void Wait() {
        if (thread.joinable()) thread.join();
    }
};

ListingAhead::ListingAhead() = default;

ListingAhead::~ListingAhead() { Drop(); }

void ListingAhead::Start(const std::string& folder) {
    Drop();
    auto listing = std::make_unique<Listing>();
    listing->folder = ScannedFolderPath(folder);
    listing->started = std::chrono::steady_clock::now();
    Listing* running = listing.get();
    try {
        listing->thread = std::thread([running] { running->Run(); });
    } catch (const std::system_error&) {
        return;  // no thread to spare: the scan lists the folder itself
    }
    m_listing = std::move(listing);
}

bool ListingAhead::Take(const std::string& folder, std::vector<platform::DirEntry>& out) {
    std::unique_ptr<Listing> listing = std::move(m_listing);
    if (!listing) return false;
    listing->Wait();
    // A folder's modification and change times move whenever an entry is
    // added, removed or renamed in it.
    platform::FileIdentity now;
    if (listing->folder != folder || !listing->listed ||
        std::chrono::steady_clock::now() - listing->started > kFreshFor ||
        !platform::GetFileIdentity(folder, now) || !(now == listing->before))
        return false;
    out = std::move(listing->entries);
    return true;
}

void ListingAhead::Drop() {
    if (m_listing) m_listing->Wait();
    m_listing.reset();
}

}  // namespace folder
