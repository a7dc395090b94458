#pragma once
// Memory for data kept in bulk, such as a loaded backup's blocks. Filling
// hundreds of megabytes of ordinary heap takes a page fault every four
// kilobytes, and on virtual machines each fault costs microseconds; memory
// asked of the system in one piece can come in large pages instead.
#include <cstddef>
#include <memory>

namespace platform {

// The granule of large pages: bulk memory is worth asking for in multiples of it.
inline constexpr std::size_t kLargePageSize = std::size_t(2) << 20;

// `size` zero bytes, in large pages where the system gives them, given back
// when the last owner lets go. Null when the system has no memory to give.
std::shared_ptr<char> AllocateBulkMemory(std::size_t size);

}  // namespace platform
