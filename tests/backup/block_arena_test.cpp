// Blocks kept by a reading's arena stay whole however they fall across its
// chunks, and outlive the arena that packed them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/block_arena.h"

namespace backup {
namespace {

std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + seed * 7) & 0xFF);
    return bytes;
}

TEST(BlockArena, BlocksAcrossChunksAndLargeOnesOutliveTheArena) {
    // Sizes that leave odd ends in every chunk, one above the size kept apart,
    // and enough bytes to pass the chunks that come in bulk memory.
    std::vector<std::size_t> sizes;
    for (int i = 0; sizes.size() < 9000; ++i) sizes.push_back(1 + (std::size_t(i) * 7919) % 12000);
    sizes.insert(sizes.begin() + 4000, std::size_t(5) << 20);
    std::vector<BlockBytes> kept;
    {
        BlockArena arena;
        for (std::size_t i = 0; i < sizes.size(); ++i) kept.push_back(arena.Keep(Pattern(sizes[i], int(i))));
        EXPECT_TRUE(arena.Keep("").empty());
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        ASSERT_EQ(kept[i].size(), sizes[i]) << i;
        ASSERT_TRUE(kept[i].View() == Pattern(sizes[i], int(i))) << "block " << i << " changed";
    }
    BlockBytes copy = kept[10];
    kept.clear();
    EXPECT_TRUE(copy.View() == Pattern(sizes[10], 10)) << "a copy keeps its chunk";
}

}  // namespace
}  // namespace backup
