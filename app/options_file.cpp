#include "app/options_file.h"

#include <cstdint>
#include <optional>

#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/text_encoding.h"

namespace {

// An options file is a few hundred bytes. Of a far larger one only this much
// is read: the 28 items come first, and what follows them is never used.
constexpr std::size_t kMaxReadSize = 16u << 20;

void PutInt(std::string& out, std::int32_t value) {
    auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutWord(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void PutText(std::string& out, const std::string& text) {
    std::size_t n = text.size();
    if (n < 255) {
        out += static_cast<char>(n);
    } else if (n < 0xFFFE) {
        out += '\xFF';
        PutWord(out, static_cast<std::uint16_t>(n));
    } else {
        out += '\xFF';
        PutWord(out, 0xFFFF);
        PutInt(out, static_cast<std::int32_t>(n));
    }
    out += text;
}

// Reads the items of the file in order; every read fails cleanly at the end of
// the data, so a damaged length can never read or allocate past it.
class ItemReader {
public:
    explicit ItemReader(std::string_view data) : m_data(data) {}

    std::optional<std::int32_t> Int() {
        auto v = Unsigned(4);
        if (!v) return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
    }

    std::optional<std::string> Text() {
        bool wide = false;
        auto raw = Raw(wide);
        if (!raw) return std::nullopt;
        return wide ? platform::Utf16ToUtf8(*raw, false) : platform::LegacyTextToUtf8(*raw);
    }

    // A file-system path: its bytes as they stand, so that a folder whose name
    // is not UTF-8 is found again. Only a wide text is converted.
    std::optional<std::string> Path() {
        bool wide = false;
        auto raw = Raw(wide);
        if (!raw) return std::nullopt;
        return wide ? platform::Utf16ToUtf8(*raw, false) : std::string(*raw);
    }

private:
    std::optional<std::string_view> Raw(bool& wide) {
        auto length = Length(wide);
        if (!length) return std::nullopt;
        std::uint64_t bytes = wide ? *length * 2 : *length;
        if (bytes > m_data.size() - m_pos) return std::nullopt;
        std::string_view raw = m_data.substr(m_pos, static_cast<std::size_t>(bytes));
        m_pos += static_cast<std::size_t>(bytes);
        return raw;
    }

    std::optional<std::uint64_t> Unsigned(std::size_t size) {
        if (size > m_data.size() - m_pos) return std::nullopt;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < size; ++i)
            v |= std::uint64_t(static_cast<unsigned char>(m_data[m_pos + i])) << (8 * i);
        m_pos += size;
        return v;
    }

    // A byte below 0xFF, else a 16-bit length; 0xFFFF announces a 32-bit one and
    // 0xFFFE a text of 16-bit characters whose length follows in the same form.
    std::optional<std::uint64_t> Length(bool& wide) {
        auto first = Unsigned(1);
        if (!first) return std::nullopt;
        if (*first < 0xFF) return first;
        auto word = Unsigned(2);
        if (!word) return std::nullopt;
        if (*word == 0xFFFE) {
            if (wide) return std::nullopt;  // only one wide marker is meaningful
            wide = true;
            return Length(wide);
        }
        if (*word < 0xFFFF) return word;
        return Unsigned(4);
    }

    std::string_view m_data;
    std::size_t m_pos = 0;
};

}  // namespace

std::string EncodeSettings(const AppSettings& s) {
    std::string out;
    PutText(out, s.m_strAutoNameFormat);
    PutInt(out, s.m_bAutoName);
    PutInt(out, s.m_bAdvanceOnSave);
    PutInt(out, s.m_bCopyKeywords);
    PutInt(out, s.m_bCopyCaption);
    PutText(out, s.m_strLastFolder);
    PutText(out, s.m_strRestoreExif);
    PutInt(out, s.m_bKeywordsOn);
    PutInt(out, s.m_bCaptionOn);
    PutInt(out, s.m_bSequenceOn);
    // Rectangles are stored left, right, top, bottom.
    for (std::int32_t v : {s.m_rcMain.left, s.m_rcMain.right, s.m_rcMain.top, s.m_rcMain.bottom})
        PutInt(out, v);
    PutInt(out, s.m_bLimit64);
    PutText(out, s.m_strReserved);
    PutText(out, s.m_strEditor);
    PutInt(out, s.m_bShowWelcome);
    for (std::int32_t v : {s.m_rcPreview.left, s.m_rcPreview.right, s.m_rcPreview.top, s.m_rcPreview.bottom})
        PutInt(out, v);
    PutInt(out, s.m_bGradeOn);
    PutInt(out, s.m_bFileNameOn);
    PutInt(out, s.m_bFastLoad);
    PutInt(out, s.m_bFastScale);
    PutInt(out, s.m_nToolTips);
    PutInt(out, s.m_nSortOrder);
    PutText(out, s.m_strLastPhoto);
    return out;
}

void DecodeSettings(std::string_view data, AppSettings& s) {
    ItemReader in(data);
    auto text = [&in](std::string& field) {
        auto v = in.Text();
        if (v) field = std::move(*v);
        return v.has_value();
    };
    auto path = [&in](std::string& field) {
        auto v = in.Path();
        if (v) field = std::move(*v);
        return v.has_value();
    };
    auto number = [&in](std::int32_t& field) {
        auto v = in.Int();
        if (v) field = *v;
        return v.has_value();
    };
    // Each step runs only when the one before it completed.
    text(s.m_strAutoNameFormat) && number(s.m_bAutoName) && number(s.m_bAdvanceOnSave) &&
        number(s.m_bCopyKeywords) && number(s.m_bCopyCaption) && path(s.m_strLastFolder) &&
        text(s.m_strRestoreExif) && number(s.m_bKeywordsOn) && number(s.m_bCaptionOn) &&
        number(s.m_bSequenceOn) && number(s.m_rcMain.left) && number(s.m_rcMain.right) &&
        number(s.m_rcMain.top) && number(s.m_rcMain.bottom) && number(s.m_bLimit64) &&
        text(s.m_strReserved) && text(s.m_strEditor) && number(s.m_bShowWelcome) &&
        number(s.m_rcPreview.left) && number(s.m_rcPreview.right) && number(s.m_rcPreview.top) &&
        number(s.m_rcPreview.bottom) && number(s.m_bGradeOn) && number(s.m_bFileNameOn) &&
        number(s.m_bFastLoad) && number(s.m_bFastScale) && number(s.m_nToolTips) &&
        number(s.m_nSortOrder) && path(s.m_strLastPhoto);
}

// An options file already beside the executable is the program's own, carried
// with it from machine to machine; every other start keeps its options in the
// user's configuration folder, never in a folder of programs or a build tree.
bool GetOptionsFilePath(std::string& path) {
    std::string exe = platform::ExecutablePath();
    std::size_t slash = exe.rfind('/');
    if (slash != std::string::npos) {
        std::string folder = exe.substr(0, slash);
        std::string beside = folder + "/" + kOptionsFileName;
        if (platform::PathExists(beside) && platform::IsWritableFolder(folder.empty() ? "/" : folder)) {
            path = beside;
            return true;
        }
    }
    std::string config = platform::UserConfigFolder();
    if (config.empty()) return false;
    path = config + "/" + kOptionsFileName;
    return true;
}

bool LoadSettingsFile(const std::string& path, AppSettings& settings) {
    std::string data;
    if (!platform::ReadFileStart(path, data, kMaxReadSize)) return false;
    DecodeSettings(data, settings);
    return true;
}

bool SaveSettingsFile(const std::string& path, const AppSettings& settings) {
    std::size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        // The per-user folder may not exist yet; its parent (~/.config) normally does.
        std::string folder = path.substr(0, slash);
        std::string parent = folder.substr(0, folder.rfind('/'));
        if (!parent.empty()) platform::CreateDirectory(parent);
        platform::CreateDirectory(folder);
    }
    return platform::WriteFileAtomically(path, EncodeSettings(settings));
}
