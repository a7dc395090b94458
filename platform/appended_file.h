#pragma once
// A file that only ever grows at its end, each addition on the disk before
// the call returns: a log whose every record must outlive a crash that comes
// right after it, written at the cost of its own size, not of the whole file.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Appends `data` to the file at `path` and syncs it. A file that is new (or
// empty) starts with `start`. A write that fails part way is cut off again,
// so that a full disk leaves the file as it was. `sizeAfter` gets the file's
// size afterwards; `error` says what failed.
bool AppendSynced(const std::string& path, std::string_view start, std::string_view data, std::uint64_t& sizeAfter,
                  std::string& error);

}  // namespace platform
