#pragma once
// A stored EXIF block's bytes: read-only and shared, so that a record can be
// copied and handed on without copying its block. A block loaded from a
// backup file stays there as text until its bytes are first wanted
// (StoredBlock); any other block has a string of its own.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "backup/stored_block.h"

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
    explicit BlockBytes(std::shared_ptr<const StoredBlock> stored)
        : m_size(stored ? stored->Size() : 0), m_stored(std::move(stored)) {}

    // Empty when the bytes of a stored block can no longer be read (Read tells).
    std::string_view View() const {
        std::string_view bytes;
        if (!m_stored) return {m_data.get(), m_size};
        return m_stored->Read(bytes) ? bytes : std::string_view();
    }
    operator std::string_view() const { return View(); }
    // The bytes, through `scratch` for a stored block, which then keeps
    // nothing; false when they can no longer be read.
    bool Read(std::string& scratch, std::string_view& out) const {
        if (m_stored) return m_stored->ReadInto(scratch, out);
        out = {m_data.get(), m_size};
        return true;
    }
    // The block still in its file, or null.
    const StoredBlock* Stored() const { return m_stored.get(); }
    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }

    friend bool operator==(const BlockBytes& a, const BlockBytes& b) {
        return a.size() == b.size() && a.View() == b.View();
    }

private:
    std::shared_ptr<const char> m_data;
    std::size_t m_size = 0;
    std::shared_ptr<const StoredBlock> m_stored;
};

}  // namespace backup
