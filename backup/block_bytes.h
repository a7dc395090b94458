#pragma once
// A stored EXIF block's bytes: read-only and shared, so that a record can be
// copied and handed on without copying its block. The blocks of a loaded
// backup file sit side by side in a few large chunks (BlockArena); a block
// stored later has a string of its own.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace backup {

class BlockBytes {
public:
    BlockBytes() = default;
    BlockBytes(std::string bytes) {
        if (bytes.empty()) return;
        auto owner = std::make_shared<const std::string>(std::move(bytes));
        m_size = owner->size();
        m_data = std::shared_ptr<const char>(owner, owner->data());
    }
    // `size` bytes at `data`, kept alive by whatever `data` shares ownership with.
    BlockBytes(std::shared_ptr<const char> data, std::size_t size) : m_data(std::move(data)), m_size(size) {}

    std::string_view View() const { return {m_data.get(), m_size}; }
    operator std::string_view() const { return View(); }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }

    friend bool operator==(const BlockBytes& a, const BlockBytes& b) { return a.View() == b.View(); }

private:
    std::shared_ptr<const char> m_data;
    std::size_t m_size = 0;
};

}  // namespace backup
