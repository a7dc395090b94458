#pragma once
// A photo in memory laid out as a device-independent bitmap: top row first,
// blue-green-red(-alpha) bytes, every row padded to a multiple of 4 bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

// The 40-byte header that describes such a bitmap.
struct BitmapInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows are stored top row first
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// Bytes of one row: width x channels rounded up to a multiple of 4.
inline std::size_t RowStride(int width, int channels) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) + 3) & ~std::size_t(3);
}

BitmapInfoHeader MakeBitmapHeader(int width, int height, int channels);

class PreviewImage {
public:
    PreviewImage() = default;
    ~PreviewImage() { Release(); }
    PreviewImage(PreviewImage&& other) noexcept { *this = std::move(other); }
    PreviewImage& operator=(PreviewImage&& other) noexcept;

    // A block of stride x height bytes: the image's own when it is large
    // enough (a fresh one costs a page fault per 4 KB at first touch, which for
    // a 24-megapixel photo is as much as a third of its decode), else a new
    // one. The pixels are left for the caller to fill, the pad bytes at the end
    // of each row are zero. False when the memory cannot be had (the image is
    // then empty).
    bool Allocate(int width, int height, int channels);
    // Shares the rows of another image, showing only its top-left
    // width x height pixels; the other image must outlive this one.
    void ShowPartOf(const PreviewImage& source, int width, int height);
    void Release();

    // Bytes of pixel blocks alive in the whole process, so that a bound on
    // memory can be checked.
    static std::int64_t LiveBytes();

    bool IsEmpty() const { return m_pixels == nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Channels() const { return m_channels; }
    std::size_t Stride() const { return m_stride; }
    const std::uint8_t* Pixels() const { return m_pixels; }
    std::uint8_t* Row(int y) { return m_owned.get() + static_cast<std::size_t>(y) * m_stride; }
    const std::uint8_t* Row(int y) const { return m_pixels + static_cast<std::size_t>(y) * m_stride; }
    BitmapInfoHeader Header() const { return MakeBitmapHeader(m_width, m_height, m_channels); }

private:
    std::unique_ptr<std::uint8_t[]> m_owned;
    std::size_t m_capacity = 0;  // bytes of m_owned
    const std::uint8_t* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
    std::size_t m_stride = 0;
};
