/*
 * Decodes the wanted neighbouring photos on one worker thread, guarded by a single mutex over the
 * wanted list, the ready map, the failed set, the busy path, the spare block and the stop flag.
 * Want sets the list and wakes the worker. Run takes the first wanted path that is neither ready,
 * failed nor busy, then decodes it with the lock released, reusing the spare block. Take waits for
 * any decode of its path, hands the photo over and checks that the file is unchanged. Photos that
 * are dropped give their image back as the single spare block.
 */
#include "preview/photo_prefetch.h"

#include <algorithm>
#include <utility>

#include "preview/display_image.h"

namespace {

constexpr std::size_t kMaxWanted = 2;

// A photo decoded at a reduced size does not count, so only a full-size decode is kept as a
// prefetched photo.
bool IsFullSize(const DecodedPhoto& decoded) {
    return !decoded.image.IsEmpty() && decoded.image.Width() == decoded.jpegWidth &&
           decoded.image.Height() == decoded.jpegHeight;
}

// The file is looked at before and after it is read: a photo rewritten
// meanwhile is not kept as what the file holds.
bool DecodeAhead(const std::string& path, PreviewImage& block, PrefetchedPhoto& out) {
    platform::FileIdentity before, after;
    if (!platform::GetFileIdentity(path, before)) return false;
    if (!DecodeJpegFile(path, true, out.decoded, &block)) return false;
    if (!platform::GetFileIdentity(path, after) || !(after == before)) return false;
    out.file = before;
    std::string error;
    // Building the upright picture here spares the window a copy of every
    // pixel when a turned photo comes up.
    if (!BuildDisplayImage(out.decoded.image, out.decoded.Upright(), 0, out.display, error)) out.display.Release();
    return true;
}

}  // namespace

// m_worker is declared last, so the thread starts only after the mutex, condition variables and
// containers it uses are constructed.
PhotoPrefetcher::PhotoPrefetcher() : m_worker([this] { Run(); }) {}

PhotoPrefetcher::~PhotoPrefetcher() {
    {
        std::lock_guard lock(m_mutex);
        // m_stop is set under the lock so the worker's wait predicate cannot miss it. A decode
        // already in progress still finishes before join returns.
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void PhotoPrefetcher::Want(std::vector<std::string> paths, const std::string& leftPath, PrefetchedPhoto&& left) {
    if (paths.size() > kMaxWanted) paths.resize(kMaxWanted);
    platform::FileIdentity now;
    bool leftIsCurrent = IsFullSize(left.decoded) && platform::GetFileIdentity(leftPath, now) && now == left.file;
    {
        std::lock_guard lock(m_mutex);
        // Failures are forgotten only when the list changes, so a failed photo is not retried
        // while the same pair stays wanted.
        if (paths != m_wanted) m_failed.clear();
        m_wanted = std::move(paths);
        DropUnwantedLocked();
        // The left photo must not already be busy or ready, or two copies of one photo would
        // exist.
        if (leftIsCurrent && IsWantedLocked(leftPath) && m_busy != leftPath && !m_ready.contains(leftPath))
            m_ready[leftPath] = std::move(left);
        else
            KeepSpareLocked(std::move(left));
    }
    m_wake.notify_all();
}

bool PhotoPrefetcher::Take(const std::string& path, PrefetchedPhoto& out) {
    PrefetchedPhoto photo;
    {
        std::unique_lock lock(m_mutex);
        // Waits only while this very path is being decoded; other decodes do not block the caller.
        m_done.wait(lock, [&] { return m_busy != path; });
        auto it = m_ready.find(path);
        if (it == m_ready.end()) return false;
        photo = std::move(it->second);
        m_ready.erase(it);
        // The caller holds it now: decoding it again would be a fourth photo in memory.
        std::erase(m_wanted, path);
    }
    platform::FileIdentity now;
    // The file check runs without the lock, as it touches the file system. A photo whose file
    // changed is not returned, and its image becomes the spare block if there is none.
    if (!platform::GetFileIdentity(path, now) || !(now == photo.file)) {
        std::lock_guard lock(m_mutex);
        KeepSpareLocked(std::move(photo));
        return false;
    }
    out = std::move(photo);
    return true;
}

PreviewImage PhotoPrefetcher::SpareBlock() {
    std::lock_guard lock(m_mutex);
    return std::move(m_spare);
}

void PhotoPrefetcher::Clear() { Want({}); }

void PhotoPrefetcher::WaitIdle() {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_busy.empty() && !NextJobLocked(); });
}

void PhotoPrefetcher::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || NextJobLocked(); });
        if (m_stop) return;
        // NextJobLocked points into m_wanted, which Want can replace once the lock is released, so
        // the path is copied here.
        m_busy = *NextJobLocked();
        std::string path = m_busy;
        PreviewImage block = std::move(m_spare);
        lock.unlock();
        PrefetchedPhoto photo;
        bool decoded = DecodeAhead(path, block, photo);
        lock.lock();
        // A spare block that arrived during the decode wins, and this block is freed instead.
        if (m_spare.IsEmpty()) m_spare = std::move(block);
        m_busy.clear();
        if (!decoded)
            m_failed.insert(path);
        else if (IsWantedLocked(path) && !m_ready.contains(path))
            m_ready[path] = std::move(photo);
        else
            KeepSpareLocked(std::move(photo));
        m_done.notify_all();
    }
}

const std::string* PhotoPrefetcher::NextJobLocked() const {
    for (const std::string& path : m_wanted) {
        // The order of m_wanted is the priority: the first eligible path is decoded first.
        if (!m_ready.contains(path) && !m_failed.contains(path) && m_busy != path) return &path;
    }
    return nullptr;
}

bool PhotoPrefetcher::IsWantedLocked(const std::string& path) const {
    return std::find(m_wanted.begin(), m_wanted.end(), path) != m_wanted.end();
}

// One spare block is kept for the next decode; the rest goes back to the system.
void PhotoPrefetcher::KeepSpareLocked(PrefetchedPhoto&& photo) {
    photo.display.Release();
    if (m_spare.IsEmpty() && !photo.decoded.image.IsEmpty()) m_spare = std::move(photo.decoded.image);
}

void PhotoPrefetcher::DropUnwantedLocked() {
    for (auto it = m_ready.begin(); it != m_ready.end();) {
        if (IsWantedLocked(it->first)) {
            ++it;
        } else {
            KeepSpareLocked(std::move(it->second));
            it = m_ready.erase(it);
        }
    }
}
