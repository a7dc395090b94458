/*
 * Copies or moves photos into a destination folder one at a time. TransferPhotos works out every
 * target first and announces the pairs to TransferRecords. It then hands each pair to a Transfer,
 * which keeps the replace-all answer across photos and brackets each file operation with the
 * records' Before and After calls. A failure or a cancel stops the run, and the records are
 * finished however it ends.
 */
#include "folder/photo_transfer.h"

#include <utility>

#include "folder/photo_file_transfer.h"
#include "platform/path_parts.h"
#include "folder/transfer_records.h"
#include "platform/file_status.h"

namespace folder {

namespace {

enum class Step { Done, Skipped, Stop };

class Transfer {
public:
    Transfer(TransferKind kind, const TransferCallbacks& callbacks, TransferRecords& records)
        : m_kind(kind), m_callbacks(callbacks), m_records(records) {}

    Step One(const std::string& source, const std::string& target, TransferResult& result);

private:
    TransferKind m_kind;
    const TransferCallbacks& m_callbacks;
    TransferRecords& m_records;
    bool m_replaceAll = false;
};

Step Transfer::One(const std::string& source, const std::string& target, TransferResult& result) {
    auto fail = [&](std::string reason) {
        result.failedPath = source;
        result.reason = std::move(reason);
        return Step::Stop;
    };
    // This stops the whole run, not only this photo, and records this photo as the failed one.
    if (platform::IsSameFile(source, target)) return fail("the photo is already in that folder");
    bool exists = platform::PathExists(target);
    if (exists && !m_replaceAll) {
        // Without a question callback, an existing file is never replaced.
        ReplaceAnswer answer = m_callbacks.askReplace ? m_callbacks.askReplace(target) : ReplaceAnswer::No;
        if (answer == ReplaceAnswer::Cancel) {
            result.aborted = true;
            return Step::Stop;
        }
        if (answer == ReplaceAnswer::No) return Step::Skipped;
        // Yes replaces this file alone; YesToAll replaces every later existing file without
        // asking.
        m_replaceAll = answer == ReplaceAnswer::YesToAll;
    }
    m_records.Before(source, target);
    std::string reason;
    bool arrived = false;
    // For a copy, arrival and success are one value; a move reports them through separate results.
    bool done = m_kind == TransferKind::Copy ? (arrived = CopyPhotoFile(source, target, reason))
                                             : MovePhotoFile(source, target, exists, arrived, reason);
    m_records.After(source, target, arrived, m_kind == TransferKind::Move && done);
    if (!done) return fail(reason);
    ++result.transferred;
    return Step::Done;
}

std::string TargetOf(const std::string& source, const std::string& destination) {
    std::string name;
    platform::SplitPath(source, nullptr, &name);
    // destination must end with '/': "/a/x.jpg" into "/b/" gives "/b/x.jpg".
    return destination + name;
}

}  // namespace

TransferResult TransferPhotos(TransferKind kind, const std::vector<std::string>& sources,
                              const std::string& destination, backup::BackupStore& backups,
                              const TransferCallbacks& callbacks) {
    std::vector<std::pair<std::string, std::string>> transfers;
    for (const std::string& source : sources) transfers.emplace_back(source, TargetOf(source, destination));
    TransferRecords records(kind == TransferKind::Move, destination, backups);
    records.Announce(transfers);
    TransferResult result;
    Transfer transfer(kind, callbacks, records);
    for (const auto& [source, target] : transfers) {
        // Asked before each photo, so a cancel leaves that photo and all later ones untouched.
        if (callbacks.progress && callbacks.progress(source)) {
            result.aborted = true;
            break;
        }
        if (transfer.One(source, target, result) == Step::Stop) break;
    }
    records.Finish();
    return result;
}

}  // namespace folder
