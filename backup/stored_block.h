#pragma once
// A block of a loaded backup file that stays in the file, as its text, until
// its bytes are wanted. A scan needs only each photo's own fields, taken while
// the file is read; keeping twenty thousand decoded blocks as well cost a
// start-up over a hundred megabytes of fresh memory, which took longer to
// hand out than reading the whole file. The open file keeps the version that
// was read, even once a save has put a new file in its place.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class PositionalFile;
}

namespace backup {

class StoredBlock {
public:
    // `textSize` characters at `textOffset` of `file` decode to `size` bytes.
    // `asWritten`: the text is exactly what writing the block gives, as it is
    // when this program wrote the file.
    StoredBlock(std::shared_ptr<const platform::PositionalFile> file, std::uint64_t textOffset, std::size_t textSize,
                std::size_t size, bool asWritten = false);

    std::size_t Size() const { return m_size; }
    // The bytes, read and decoded at the first call and kept from then on.
    // False when the file no longer holds them: it was written to since.
    bool Read(std::string_view& out) const;
    // The same through `scratch`, keeping nothing: for going through every
    // block of a file once.
    bool ReadInto(std::string& scratch, std::string_view& out) const;

    bool IsAsWritten() const { return m_asWritten; }

private:
    friend class StoredTextCopier;
    std::shared_ptr<const platform::PositionalFile> m_file;
    std::uint64_t m_textOffset;
    std::size_t m_textSize, m_size;
    bool m_asWritten;
    mutable std::string m_bytes;
    mutable bool m_kept = false;
};

// Copies the texts of stored blocks as they stand in their file. A save asks
// for them in the order they stand there, so they are read a window of the
// file at a time, not each with reads of its own.
class StoredTextCopier {
public:
    // Appends the block's text to `out`; false, with `out` as it was, when
    // the file no longer holds it.
    bool Append(const StoredBlock& block, std::string& out);

private:
    static constexpr std::size_t kWindow = std::size_t(1) << 20;
    const platform::PositionalFile* m_file = nullptr;
    std::uint64_t m_start = 0;
    std::string m_window;
};

}  // namespace backup
