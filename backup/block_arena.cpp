/*
 * Copies each small block right after the last one in the current chunk and returns a view that
 * shares ownership of that chunk; a block over 4 MiB gets its own string. Chunk sizes double from
 * 256 KiB up to 32 MiB, and from 8 MiB up bulk memory is tried first.
 */
#include "backup/block_arena.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/bulk_memory.h"

namespace backup {

BlockBytes BlockArena::Keep(std::string_view bytes) {
    if (bytes.empty()) return {};
    // A block of a size near a chunk's would leave most of one unused.
    if (bytes.size() > kLargestChunk / 8) return BlockBytes(std::string(bytes));
    // When the block does not fit, the rest of the full chunk goes unused; the blocks already kept
    // in it hold it alive.
    if (m_size - m_used < bytes.size()) NewChunk();
    char* at = m_chunk.get() + m_used;
    std::copy_n(bytes.data(), bytes.size(), at);
    m_used += bytes.size();
    return BlockBytes(std::shared_ptr<const char>(m_chunk, at), bytes.size());
}

void BlockArena::NewChunk() {
    std::size_t size = m_next;
    m_next = std::min(2 * m_next, kLargestChunk);
    std::shared_ptr<char> chunk;
    if (size >= kFirstBulkChunk) chunk = platform::AllocateBulkMemory(size);
    if (!chunk) chunk = std::shared_ptr<char>(new char[size], std::default_delete<char[]>());
    m_chunk = std::move(chunk);
    m_size = size;
    m_used = 0;
}

}  // namespace backup
