#pragma once
// Where a reading of a backup file keeps its blocks: packed one after another
// in chunks that grow up to tens of megabytes, the large ones in bulk memory.
// Twenty thousand blocks each in a heap string of its own cost a page fault
// every four kilobytes of them, which took longer than the rest of a reading.
// A chunk lives as long as any block in it; one reading's chunks are freed
// together once its records are gone.
#include <cstddef>
#include <memory>
#include <string_view>

#include "backup/block_bytes.h"

namespace backup {

class BlockArena {
public:
    // A copy of `bytes` that lives as long as the returned value.
    BlockBytes Keep(std::string_view bytes);

private:
    static constexpr std::size_t kFirstChunk = std::size_t(256) << 10;
    static constexpr std::size_t kLargestChunk = std::size_t(32) << 20;
    // Smaller chunks come from the heap: a large page's unused end costs the
    // backup of a small folder more memory than its faults cost time.
    static constexpr std::size_t kFirstBulkChunk = std::size_t(8) << 20;

    void NewChunk();

    std::shared_ptr<char> m_chunk;
    std::size_t m_size = 0, m_used = 0;
    std::size_t m_next = kFirstChunk;  // the next chunk's size
};

}  // namespace backup
