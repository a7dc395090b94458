#include "preview/lossless_rotation.h"

#include <cstddef>
#include <memory>

#include <turbojpeg.h>

#include "platform/atomic_file.h"
#include "platform/diagnostics.h"
#include "platform/file_status.h"

namespace {

// The whole photo is held in memory twice (source and result); larger files are refused.
constexpr std::size_t kMaxPhotoSize = std::size_t{1} << 30;

struct TransformerDeleter {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Transformer = std::unique_ptr<void, TransformerDeleter>;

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

bool RotateJpegData(const std::string& jpeg, int angle, std::string& out) {
    if (angle != 0 && !IsQuarterTurn(angle)) return false;
    return TransformJpegData(jpeg, ThenTurnedBy({}, angle), out);
}

bool TransformJpegData(const std::string& jpeg, Turn turn, std::string& out) {
    if (turn.IsNone()) {
        out = jpeg;
        return true;
    }
    int op = TurboTransform(turn);
    Transformer handle(tjInitTransform());
    if (!handle) {
        ReportTurboError(nullptr);
        return false;
    }
    // No TJXOPT_TRIM and no TJXOPT_PERFECT: the partial blocks at the right and
    // bottom edges cannot be moved without recompressing, so the transform leaves
    // them at the edge as jpegtran does, and no row or column of the photo is lost.
    // No TJXOPT_COPYNONE: every APPn and COM segment is copied into the result.
    tjtransform transform{};
    transform.op = op;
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

bool ReadTransformedJpeg(const std::string& path, Turn turn, std::string& out) {
    std::string source;
    if (!platform::ReadWholeFile(path, source, kMaxPhotoSize)) {
        platform::DiagnosticOutput("Can't open " + path + "\n");
        return false;
    }
    return TransformJpegData(source, turn, out);
}

bool ReadRotatedJpeg(const std::string& path, int angle, std::string& out) {
    if (angle != 0 && !IsQuarterTurn(angle)) return false;
    return ReadTransformedJpeg(path, ThenTurnedBy({}, angle), out);
}

bool RotateJpegFile(const std::string& path, int angle) {
    if (angle == 0) return true;
    std::string rotated;
    if (!ReadRotatedJpeg(path, angle, rotated)) return false;
    // Never replaces a file of the temporary name: a user's own file there survives.
    platform::AtomicFile file;
    if (!file.Open(path)) {
        platform::DiagnosticOutput("Can't open " + path + ".tmp\n");
        return false;
    }
    if (!file.Write(rotated)) {
        platform::DiagnosticOutput("Error replacing file");
        return false;  // the AtomicFile removes its temporary file
    }
    if (!file.Commit()) {
        platform::DiagnosticOutput(platform::IsReadOnly(path) ? "Error removing old file (might be read-only)"
                                                              : "Error replacing file");
        return false;
    }
    return true;
}
