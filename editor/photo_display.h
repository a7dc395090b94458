#pragma once
// The current photo as the preview shows it: decoded (at one eighth while
// the user steps quickly, the photos next to it decoded ahead), and turned
// for display by the user's unsaved turn. Plain C++: the window lends the
// image to its preview through `show`, and runs the timer of the full decode.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/jpeg_decoder.h"
#include "platform/file_status.h"
#include "preview/photo_prefetch.h"

namespace editor {

class PhotoDisplay {
public:
    // Told the image the preview is to show: null before the image changes or goes.
    std::function<void(const PreviewImage*)> show;

    // Makes the photo at `path` the one shown. `newPhoto`: another photo than
    // the last one, whose neighbours are wanted next; else the same photo read
    // again, carrying the turn `savedTurn` a save put into it. A fast load
    // (`fastAllowed`, and within a moment of the last one) decodes at one
    // eighth. False, with nothing shown, when the file cannot be read.
    bool Load(const std::string& path, bool newPhoto, int savedTurn, bool fastAllowed,
              const std::vector<std::string>& neighbours);
    // The load is done, the form filled: a load within a moment of this one is a fast one.
    void NoteLoadEnd();
    // Shows the photo turned by `rotation` degrees from the photo as loaded.
    bool Show(int rotation);
    void Clear();

    bool IsEmpty() const { return m_decoded.image.IsEmpty(); }
    const DecodedPhoto& Decoded() const { return m_decoded; }
    const PreviewImage& Image() const { return m_display; }
    bool LastLoadWasFast() const { return m_fast; }
    PhotoPrefetcher& Prefetcher() { return *m_prefetch; }

private:
    PrefetchedPhoto SetAside();
    void Adopt(PrefetchedPhoto&& photo, const std::string& path);
    bool Decode(const std::string& path, bool fullSize);
    bool Build(int turn);

    DecodedPhoto m_decoded;
    PreviewImage m_display;
    platform::FileIdentity m_decodedFile;  // the file as the decoded image was read
    std::string m_decodedPath;
    bool m_upright = false;  // m_display shows m_decoded upright, not turned by the user
    int m_decodedTurn = 0;   // the turn the file had when it was decoded
    std::unique_ptr<PhotoPrefetcher> m_prefetch = std::make_unique<PhotoPrefetcher>();
    std::uint32_t m_lastLoadEnd = 0;
    bool m_everLoaded = false;
    bool m_fast = false;
};

}  // namespace editor
