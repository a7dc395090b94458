#include "backup/stored_block.h"

#include "backup/hex_text.h"
#include "platform/positional_file.h"

namespace backup {

StoredBlock::StoredBlock(std::shared_ptr<const platform::PositionalFile> file, std::uint64_t textOffset,
                         std::size_t textSize, std::size_t size)
    : m_file(std::move(file)), m_textOffset(textOffset), m_textSize(textSize), m_size(size) {}

bool StoredBlock::Read(std::string_view& out) const {
    if (!m_kept) {
        std::string_view bytes;
        if (!ReadInto(m_bytes, bytes)) {
            m_bytes.clear();
            return false;
        }
        m_kept = true;
    }
    out = m_bytes;
    return true;
}

bool StoredBlock::ReadInto(std::string& scratch, std::string_view& out) const {
    // The text is read again only from the version it was taken from; it
    // decoded to this many bytes then, and must now.
    if (!m_file->IsUnchanged()) return false;
    scratch.resize(m_textSize);
    if (m_file->ReadAt(m_textOffset, scratch.data(), m_textSize) != m_textSize) return false;
    std::size_t size = DecodeHexInPlace(scratch.data(), m_textSize);
    if (size != m_size) return false;
    scratch.resize(size);
    out = scratch;
    return true;
}

}  // namespace backup
