#pragma once
// Copying or moving the listed photos into one folder: each file written
// whole before it takes its name, a question before an existing file is
// replaced, a move across file systems finished as copy and delete only once
// the copy is complete, and the photos' backup records following them
// (see TransferRecords).
#include <functional>
#include <string>
#include <vector>

namespace backup {
class BackupStore;
}

namespace folder {

enum class TransferKind { Copy, Move };
enum class ReplaceAnswer { Yes, YesToAll, No, Cancel };

struct TransferCallbacks {
    // Before each photo; true stops the transfer there.
    std::function<bool(const std::string& path)> progress;
    // A file of the photo's name is already in the destination.
    std::function<ReplaceAnswer(const std::string& target)> askReplace;
};

struct TransferResult {
    int transferred = 0;
    bool aborted = false;      // the user stopped it, in the progress window or a question
    std::string failedPath;    // the photo that could not be transferred; the transfer stops there
    std::string reason;
    bool Complete() const { return !aborted && failedPath.empty(); }
};

// `destination` ends with '/'. Photos answered No stay where they are.
TransferResult TransferPhotos(TransferKind kind, const std::vector<std::string>& sources,
                              const std::string& destination, backup::BackupStore& backups,
                              const TransferCallbacks& callbacks);

}  // namespace folder
