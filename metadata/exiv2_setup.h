#pragma once
// libexiv2, used under one lock and made ready before its first use: the XMP
// toolkit started and the library's own warnings sent to the diagnostic output.
#include <mutex>

namespace metadata {

// The library keeps state of its own for all callers (the namespaces it
// knows, the XMP toolkit's), and photos are saved on more than one thread:
// every use of it, from decoding to the last object it made going away,
// holds this lock. Prepares the library too.
std::unique_lock<std::mutex> LockExiv2();

}  // namespace metadata
