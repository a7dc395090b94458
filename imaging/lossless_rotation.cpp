#include "imaging/lossless_rotation.h"

#include <cstddef>
#include <memory>

#include <turbojpeg.h>

#include "platform/atomic_file.h"
#include "platform/diagnostics.h"
#include "platform/file_status.h"

namespace {

// The whole photo is held in memory twice (source and result); larger files are refused.
constexpr std::size_t kMaxPhotoSize = std::size_t{1} << 30;

struct HandleDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboHandle = std::unique_ptr<void, HandleDeleter>;

struct BufferDeleter {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TurboBuffer = std::unique_ptr<unsigned char, BufferDeleter>;

bool IsQuarterTurn(int angle) { return angle == 90 || angle == 180 || angle == 270; }

void ReportTurboError(tjhandle handle) {
    std::string line = tjGetErrorStr2(handle);
    platform::DiagnosticOutput(line + "\n");
}

}  // namespace

bool IsPerfectTurn(std::string_view jpeg, Turn turn) {
    TurboHandle handle(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (!handle || tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                                       &width, &height, &subsampling, &colourspace) != 0)
        return true;
    if (subsampling < 0 || subsampling >= TJ_NUMSAMP) return true;
    // The edge a turn brings to the top must be whole blocks high, the one it
    // brings to the left whole blocks wide.
    bool wholeWidth = width % tjMCUWidth[subsampling] == 0;
    bool wholeHeight = height % tjMCUHeight[subsampling] == 0;
    switch (TurboTransform(turn)) {
        case TJXOP_HFLIP:
        case TJXOP_ROT270: return wholeWidth;
        case TJXOP_VFLIP:
        case TJXOP_ROT90: return wholeHeight;
        case TJXOP_ROT180:
        case TJXOP_TRANSVERSE: return wholeWidth && wholeHeight;
        default: return true;
    }
}

bool RotateJpegData(const std::string& jpeg, int angle, std::string& out) {
    if (angle != 0 && !IsQuarterTurn(angle)) return false;
    return TransformJpegData(jpeg, ThenTurnedBy({}, angle), out);
}

bool TransformJpegData(const std::string& jpeg, Turn turn, std::string& out) {
    if (turn.IsNone()) {
        out = jpeg;
        return true;
    }
    if (!IsPerfectTurn(jpeg, turn)) return false;
    TurboHandle handle(tjInitTransform());
    if (!handle) {
        ReportTurboError(nullptr);
        return false;
    }
    // TJXOPT_PERFECT as well as the test above, which goes by the sampling
    // alone: a partial block moved to the far edge would show as a strip of
    // the picture on the wrong side, and trimming it would lose it.
    // No TJXOPT_COPYNONE: every APPn and COM segment is copied into the result.
    tjtransform transform{};
    transform.op = TurboTransform(turn);
    transform.options = TJXOPT_PERFECT;
    unsigned char* result = nullptr;
    unsigned long resultSize = 0;
    // A warning means the decoder papered over damage (a file cut short is
    // filled in grey); writing that back would make the loss look like a whole
    // photo, so it fails like an error.
    int rc = tjTransform(handle.get(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), 1,
                         &result, &resultSize, &transform, TJFLAG_STOPONWARNING);
    TurboBuffer owned(result);
    if (rc != 0) {
        ReportTurboError(handle.get());
        return false;
    }
    out.assign(reinterpret_cast<const char*>(owned.get()), resultSize);
    return true;
}

bool ReadJpegFile(const std::string& path, std::string& out) {
    if (platform::ReadWholeFile(path, out, kMaxPhotoSize)) return true;
    platform::DiagnosticOutput("Can't open " + path + "\n");
    return false;
}

bool ReadTransformedJpeg(const std::string& path, Turn turn, std::string& out) {
    std::string source;
    return ReadJpegFile(path, source) && TransformJpegData(source, turn, out);
}

bool ReadRotatedJpeg(const std::string& path, int angle, std::string& out) {
    if (angle != 0 && !IsQuarterTurn(angle)) return false;
    return ReadTransformedJpeg(path, ThenTurnedBy({}, angle), out);
}

bool ReplaceJpegFile(const std::string& path, const std::string& jpeg, const platform::ReplaceOptions& replace) {
    // Never replaces a file of the temporary name: a user's own file there survives.
    platform::AtomicFile file;
    if (!file.Open(path)) {
        platform::DiagnosticOutput("Can't open " + path + ".tmp\n");
        return false;
    }
    if (!file.Write(jpeg)) {
        platform::DiagnosticOutput("Error replacing file");
        return false;  // the AtomicFile removes its temporary file
    }
    if (!file.Commit(replace)) {
        platform::DiagnosticOutput(platform::IsReadOnly(path) ? "Error removing old file (might be read-only)"
                                                              : "Error replacing file");
        return false;
    }
    return true;
}

bool RotateJpegFile(const std::string& path, int angle) {
    if (angle == 0) return true;
    std::string rotated;
    return ReadRotatedJpeg(path, angle, rotated) && ReplaceJpegFile(path, rotated);
}
