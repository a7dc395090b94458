#include "backup/stored_block.h"

#include <algorithm>

#include "backup/hex_text.h"
#include "platform/positional_file.h"

namespace backup {

StoredBlock::StoredBlock(std::shared_ptr<const platform::PositionalFile> file, std::uint64_t textOffset,
                         std::size_t textSize, std::size_t size, bool asWritten)
    : m_file(std::move(file)), m_textOffset(textOffset), m_textSize(textSize), m_size(size), m_asWritten(asWritten) {}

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

bool StoredTextCopier::Append(const StoredBlock& block, std::string& out) {
    const platform::PositionalFile* file = block.m_file.get();
    std::uint64_t offset = block.m_textOffset;
    std::size_t size = block.m_textSize;
    bool inWindow = file == m_file && offset >= m_start && offset - m_start + size <= m_window.size();
    if (!inWindow) {
        m_file = nullptr;
        // Each window is read from the version of the file that was loaded or written.
        if (!file->IsUnchanged()) return false;
        m_window.resize(std::max(kWindow, size));
        m_window.resize(file->ReadAt(offset, m_window.data(), m_window.size()));
        if (m_window.size() < size) return false;
        m_file = file;
        m_start = offset;
    }
    out.append(m_window, static_cast<std::size_t>(offset - m_start), size);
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
