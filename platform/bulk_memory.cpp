#include "platform/bulk_memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

std::shared_ptr<char> AllocateBulkMemory(std::size_t size) {
    if (size == 0) return nullptr;
    // A large page must start on its own boundary: map one granule more and
    // give back the parts before and after the aligned span.
    std::size_t mapped = size + kLargePageSize;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto base = reinterpret_cast<std::uintptr_t>(raw);
    std::uintptr_t start = (base + kLargePageSize - 1) & ~(std::uintptr_t(kLargePageSize) - 1);
    std::size_t before = start - base;
    std::size_t after = mapped - before - size;
    if (before) munmap(raw, before);
    if (after) munmap(reinterpret_cast<char*>(start + size), after);
    char* memory = reinterpret_cast<char*>(start);
    // Only advice: where large pages are off, the memory still serves.
    madvise(memory, size, MADV_HUGEPAGE);
    // Should the owner's own bookkeeping fail to allocate, it gives the memory back itself.
    return std::shared_ptr<char>(memory, [size](char* p) { munmap(p, size); });
}

}  // namespace platform
