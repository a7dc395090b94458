#include "editor/photo_display.h"

#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "preview/display_image.h"

namespace editor {

namespace {

// Loads within this time of the last one decode at one eighth.
constexpr std::uint32_t kFastLoadWindowMs = 100;

}  // namespace

bool PhotoDisplay::Load(const std::string& path, bool newPhoto, int savedTurn, bool fastAllowed,
                        const std::vector<std::string>& neighbours) {
    PrefetchedPhoto ahead;
    bool taken = m_prefetch->Take(path, ahead);
    if (newPhoto) {
        // The photo left goes along with the new neighbours, so that it stays
        // as one of them and stepping back shows it at once.
        std::string leftPath = m_decodedPath;
        PrefetchedPhoto left = SetAside();
        m_prefetch->Want(neighbours, leftPath, std::move(left));
    }
    if (taken) Adopt(std::move(ahead), path);
    m_fast = !taken && fastAllowed && m_everLoaded && platform::TickCount() - m_lastLoadEnd < kFastLoadWindowMs;
    if (!taken && !Decode(path, !m_fast)) return false;
    // A reload after a save that turned the file decodes it turned already.
    m_decodedTurn = newPhoto ? 0 : savedTurn;
    m_everLoaded = true;
    return true;
}

void PhotoDisplay::NoteLoadEnd() { m_lastLoadEnd = platform::TickCount(); }

bool PhotoDisplay::Show(int rotation) {
    if (m_upright && rotation == m_decodedTurn) {
        if (show) show(&m_display);
        return true;
    }
    return Build(((rotation - m_decodedTurn) % 360 + 360) % 360);
}

void PhotoDisplay::Clear() {
    if (show) show(nullptr);
    m_display.Release();
    m_decoded = DecodedPhoto{};
    m_upright = false;
    m_decodedPath.clear();
}

PrefetchedPhoto PhotoDisplay::SetAside() {
    PrefetchedPhoto old;
    if (show) show(nullptr);
    old.decoded = std::move(m_decoded);
    if (m_upright) old.display = std::move(m_display);
    old.file = m_decodedFile;
    m_display.Release();
    m_decoded = DecodedPhoto{};
    m_upright = false;
    m_decodedPath.clear();
    return old;
}

void PhotoDisplay::Adopt(PrefetchedPhoto&& photo, const std::string& path) {
    if (show) show(nullptr);
    m_display.Release();
    m_decoded = std::move(photo.decoded);
    m_display = std::move(photo.display);
    m_upright = !m_display.IsEmpty();
    m_decodedFile = photo.file;
    m_decodedPath = path;
}

bool PhotoDisplay::Decode(const std::string& path, bool fullSize) {
    platform::FileIdentity file;
    platform::GetFileIdentity(path, file);
    DecodedPhoto decoded;
    PreviewImage spare = m_prefetch->SpareBlock();
    if (!DecodeJpegFile(path, fullSize, decoded, &spare)) return false;
    // The display image may show the old decoded rows: it goes first.
    if (show) show(nullptr);
    m_display.Release();
    m_upright = false;
    m_decoded = std::move(decoded);
    m_decodedFile = file;
    m_decodedPath = path;
    return true;
}

bool PhotoDisplay::Build(int turn) {
    std::string error;
    bool built = BuildDisplayImage(m_decoded.image, m_decoded.Upright(), turn, m_display, error);
    m_upright = built && turn == 0;
    // Decoding gives three channels always, so this is a photo the preview
    // cannot show for want of memory: it shows an empty frame.
    if (!built) platform::DiagnosticOutput("Display image: " + error + "\n");
    if (show) show(built ? &m_display : nullptr);
    return built;
}

}  // namespace editor
