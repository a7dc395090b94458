/*
 * Holds a display image's pixels as rows of a fixed stride, either in a block it owns (Allocate)
 * or as a borrowed view of another image's pixels (ShowPartOf). Release clears both the ownership
 * and the shape, so the two cases share one state. A move carries the owned block across and
 * leaves the source empty. MakeBitmapHeader describes such a buffer for a bitmap header.
 */
#include "preview/preview_image.h"

#include <cstring>
#include <new>

BitmapInfoHeader MakeBitmapHeader(int width, int height, int channels) {
    BitmapInfoHeader header;
    header.width = width;
    // The negated height marks the rows as stored top row first, as Row(0) is here.
    header.height = -height;
    // Channel counts other than 3 or 4 get a bit count of 0.
    header.bitCount = channels == 3 ? 24 : channels == 4 ? 32 : 0;
    return header;
}

bool PreviewImage::Allocate(int width, int height, int channels) {
    Release();
    // Since Release ran first, a failed call leaves the image empty.
    if (width < 0 || height < 0 || channels <= 0) return false;
    std::size_t stride = RowStride(width, channels);
    std::size_t bytes = stride * static_cast<std::size_t>(height);
    // Not value-initialised: zeroing a 24-megapixel block would cost as much
    // as a good part of its decode, and every pixel byte is written anyway.
    m_owned.reset(new (std::nothrow) std::uint8_t[bytes ? bytes : 1]);
    if (!m_owned) return false;
    m_pixels = m_owned.get();
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_stride = stride;
    std::size_t used = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    if (stride > used) {
        // Only each row's padding is zeroed: for example, width 3 with 3 channels uses 9 bytes, so
        // if RowStride gave 12, bytes 9 to 11 are cleared.
        for (int y = 0; y < height; ++y) std::memset(Row(y) + used, 0, stride - used);
    }
    return true;
}

// Owns nothing and keeps the source's stride, so rows index the source's memory; the source must
// outlive this image, and the width and height are not checked against it.
void PreviewImage::ShowPartOf(const PreviewImage& source, int width, int height) {
    Release();
    m_pixels = source.m_pixels;
    m_width = width;
    m_height = height;
    m_channels = source.m_channels;
    m_stride = source.m_stride;
}

PreviewImage& PreviewImage::operator=(PreviewImage&& other) noexcept {
    if (this != &other) {
        m_owned = std::move(other.m_owned);
        m_pixels = other.m_pixels;
        m_width = other.m_width;
        m_height = other.m_height;
        m_channels = other.m_channels;
        m_stride = other.m_stride;
        // Clears the moved-from image's pointer and shape, so it no longer refers to the block
        // this one now owns.
        other.Release();
    }
    return *this;
}

void PreviewImage::Release() {
    m_owned.reset();
    m_pixels = nullptr;
    m_width = m_height = m_channels = 0;
    m_stride = 0;
}
