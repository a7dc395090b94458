#pragma once
// The photos next to the current one, decoded at full size on a worker
// thread while the user looks at the current one, so that a step shows its
// photo at once. The worker only decodes; windows stay on their own thread.
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "imaging/jpeg_decoder.h"
#include "platform/file_status.h"

struct PrefetchedPhoto {
    DecodedPhoto decoded;          // full size, as stored
    PreviewImage display;          // upright, not turned by the user; shares the
                                   // decoded rows when nothing turns; may be empty
    platform::FileIdentity file;   // the file as it was read
};

// Holds at most two photos (with the current one, which its user holds, three
// in memory) and at most one spare block, which the next decode fills instead
// of fresh pages.
class PhotoPrefetcher {
public:
    PhotoPrefetcher();
    ~PhotoPrefetcher();
    PhotoPrefetcher(const PhotoPrefetcher&) = delete;
    PhotoPrefetcher& operator=(const PhotoPrefetcher&) = delete;

    // The photos to have ready, most wanted first (at most two); anything
    // else held is dropped. A photo that failed is not tried again until it
    // is wanted anew, so that its error comes when the user gets there.
    // `left`, the photo no longer shown, is kept when it is one of them and
    // still the file's content (the worker must not start on it meanwhile),
    // else its blocks are spare.
    void Want(std::vector<std::string> paths, const std::string& leftPath = {}, PrefetchedPhoto&& left = {});
    // The photo at `path`, when it was decoded and its file has not changed
    // since; waits for a decode of it in progress. It is no longer wanted:
    // the caller holds it.
    bool Take(const std::string& path, PrefetchedPhoto& out);
    // A block for a decode of the caller's own (empty when there is none).
    PreviewImage SpareBlock();
    // A new folder or search: nothing held applies any more.
    void Clear();
    // Until the worker has nothing left to do; for tests and benchmarks.
    void WaitIdle();

private:
    void Run();
    const std::string* NextJobLocked() const;
    bool IsWantedLocked(const std::string& path) const;
    void KeepSpareLocked(PrefetchedPhoto&& photo);
    void DropUnwantedLocked();

    std::mutex m_mutex;
    std::condition_variable m_wake;   // work for the worker
    std::condition_variable m_done;   // a decode ended
    std::vector<std::string> m_wanted;
    std::map<std::string, PrefetchedPhoto> m_ready;
    std::set<std::string> m_failed;
    std::string m_busy;               // the path being decoded, if any
    PreviewImage m_spare;
    bool m_stop = false;
    std::thread m_worker;
};
