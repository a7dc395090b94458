/*
 * Holds a bitmap's pixel block, either owned and reused across Allocate calls or borrowed from
 * another image by ShowPartOf, and keeps a process-wide count of the bytes that owned blocks hold.
 * Allocate, Release and the move assignment each keep that count in step with m_capacity.
 */
#include "imaging/preview_image.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

namespace {
std::atomic<std::int64_t> g_liveBytes{0};
}

BitmapInfoHeader MakeBitmapHeader(int width, int height, int channels) {
    BitmapInfoHeader header;
    header.width = width;
    header.height = -height;
    header.bitCount = channels == 3 ? 24 : channels == 4 ? 32 : 0;
    return header;
}

bool PreviewImage::Allocate(int width, int height, int channels) {
    if (width < 0 || height < 0 || channels <= 0) {
        Release();
        return false;
    }
    std::size_t stride = RowStride(width, channels);
    // At least one byte, so that a 0 x 0 image still gets a block and does not read as empty.
    std::size_t bytes = std::max<std::size_t>(stride * static_cast<std::size_t>(height), 1);
    // A shared image owns nothing, so it always takes a fresh block here.
    if (!m_owned || m_capacity < bytes) {
        Release();
        // Not value-initialised: zeroing a 24-megapixel block would cost as much
        // as a good part of its decode, and every pixel byte is written anyway.
        m_owned.reset(new (std::nothrow) std::uint8_t[bytes]);
        if (!m_owned) return false;
        m_capacity = bytes;
        g_liveBytes += static_cast<std::int64_t>(bytes);
    }
    m_pixels = m_owned.get();
    m_width = width;
    m_height = height;
    m_channels = channels;
    m_stride = stride;
    std::size_t used = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // Example: width 3 with 3 channels uses 9 bytes of a 12-byte stride, so 3 pad bytes per row
    // are zeroed.
    if (stride > used) {
        for (int y = 0; y < height; ++y) std::memset(Row(y) + used, 0, stride - used);
    }
    return true;
}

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
        Release();
        m_owned = std::move(other.m_owned);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_pixels = other.m_pixels;
        m_width = other.m_width;
        m_height = other.m_height;
        m_channels = other.m_channels;
        m_stride = other.m_stride;
        // m_owned is already moved out and its capacity zeroed, so this only empties the source
        // without touching the live count.
        other.Release();
    }
    return *this;
}

void PreviewImage::Release() {
    if (m_owned) g_liveBytes -= static_cast<std::int64_t>(m_capacity);
    m_owned.reset();
    m_capacity = 0;
    m_pixels = nullptr;
    m_width = m_height = m_channels = 0;
    m_stride = 0;
}

std::int64_t PreviewImage::LiveBytes() { return g_liveBytes.load(); }
