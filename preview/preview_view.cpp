/*
 * Works out which rectangle of the image (source) is drawn into which rectangle of the picture
 * frame (destination), in client coordinates. PreviewView keeps the frame, image size, scale and
 * minimum scale; fitting, zooming and resizing rewrite the source and destination from these. The
 * scroll bars are derived from the source, and scrolling or panning moves only the source's start.
 * SetFrame and SetImageSize must come before FitToWindow, and SetZoom and ResizeFrame work on from
 * the source the last call left.
 */
#include "preview/preview_view.h"

#include <algorithm>

namespace {

// Halving rounds toward minus or plus infinity rather than toward zero: FloorHalf(-3) is -2 and
// CeilHalf(-3) is -1, where plain division would give -1 for both.
int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
int CeilHalf(int v) { return v >= 0 ? (v + 1) / 2 : -(-v / 2); }

// Moves a span of `size` that showed `oldSize` from `start` so that both share
// their centre, pushed back inside 0..limit - size.
int Recentre(int start, int oldSize, int size, int limit, bool roundUp) {
    // For example, start 100, oldSize 200 and size 100 give 100 + 100 - 50 = 150, so both spans
    // centre on 200.
    int moved = roundUp ? start + CeilHalf(oldSize) - CeilHalf(size) : start + FloorHalf(oldSize) - FloorHalf(size);
    // The max with 0 keeps the upper bound valid when the span is wider than the image; the start
    // is then 0.
    return std::clamp(moved, 0, std::max(0, limit - size));
}

}  // namespace

// Line steps move by one pixel and page steps by the visible span; backward moves stop at minimum
// and forward moves at Furthest, but a thumb position is returned unclamped.
int ScrollTarget(const ScrollBarState& bar, ScrollRequest request, int thumbPosition) {
    int p = bar.position;
    switch (request) {
        case ScrollRequest::LineBack: return std::max(bar.minimum, p - 1);
        case ScrollRequest::LineForward: return std::min(p + 1, bar.Furthest());
        case ScrollRequest::PageBack: return std::max(bar.minimum, p - bar.page);
        case ScrollRequest::PageForward: return std::min(p + bar.page, bar.Furthest());
        case ScrollRequest::Thumb: return thumbPosition;
        case ScrollRequest::First: return bar.minimum;
        case ScrollRequest::Last: return bar.Furthest();
        case ScrollRequest::None: break;
    }
    return p;
}

void PreviewView::SetImageSize(int width, int height) {
    m_imageWidth = std::max(0, width);
    m_imageHeight = std::max(0, height);
}

int PreviewView::FittedWidth() const {
    int W = m_imageWidth, H = m_imageHeight, fw = m_frame.w, fh = m_frame.h;
    if (W > H) {
        // Same choice as FitToWindow, but only the width is returned: for a 4000x3000 image in a
        // 404x304 frame, dh = 3000*400/4000 = 300, which is not above 304, so the result is 400.
        int dh = H * (fw - 4) / W;
        return dh > fh ? W * (fh - 4) / H : fw - 4;
    }
    int dw = (fh - 4) * W / H;
    return dw > fw ? fw - 4 : dw;
}

void PreviewView::FitToWindow() {
    int W = m_imageWidth, H = m_imageHeight, fw = m_frame.w, fh = m_frame.h;
    // Without an image, the destination is the whole inner area and both scales reset to 1.
    if (!HasImage()) {
        m_source = {};
        m_dest = Inner();
        m_scale = m_minScale = 1.0f;
        return;
    }
    int dw, dh;
    // The overflow tests compare with the whole frame, not its inner part.
    if (W > H) {
        dw = fw - 4;
        dh = H * (fw - 4) / W;
        // For example, 4000x3000 in a 404x254 frame: dh = 300 > 254, so dh = 250 and dw =
        // 4000*250/3000 = 333.
        if (dh > fh) {
            dh = fh - 4;
            dw = W * (fh - 4) / H;
        }
    } else {
        dh = fh - 4;
        dw = (fh - 4) * W / H;
        if (dw > fw) {
            dw = fw - 4;
            dh = H * (fw - 4) / W;
        }
    }
    // An odd leftover after halving puts the extra pixel on the right or bottom: for example, (404
    // - 333)/2 = 35.
    m_dest = {m_frame.x + (fw - dw) / 2, m_frame.y + (fh - dh) / 2, dw, dh};
    // The scale is measured along the longer drawn side; in the example above it is 333/4000.
    m_scale = dw > dh ? static_cast<float>(dw) / static_cast<float>(W)
                      : static_cast<float>(dh) / static_cast<float>(H);
    m_minScale = m_scale;
    int sw = static_cast<int>(static_cast<float>(dw) / m_scale);
    int sh = static_cast<int>(static_cast<float>(dh) / m_scale);
    // Any source pixels lost to truncation are split around the centre, rounding down horizontally
    // and up vertically.
    m_source = {FloorHalf(W - sw), CeilHalf(H - sh), sw, sh};
}

bool PreviewView::SetZoom(float z) {
    if (!HasImage()) return false;
    if (z > kMaxZoom) z = kMaxZoom;
    // The fit is the furthest zoom out allowed, and 24 the furthest zoom in.
    if (z < m_minScale) z = m_minScale;
    // Zooming out while at the fit clamps to m_minScale, matches exactly and returns false.
    if (z == m_scale) return false;
    ApplyZoom(z);
    return true;
}

void PreviewView::ApplyZoom(float z) {
    int W = m_imageWidth, H = m_imageHeight, fw = m_frame.w, fh = m_frame.h;
    // The +1 takes in a partly visible column: a 404-wide frame at zoom 2 gives 400/2 + 1 = 201
    // source columns.
    int sw = static_cast<int>(static_cast<float>(fw - 4) / z + 1.0f);
    if (sw > W) {
        sw = W;
        m_source.x = 0;
    } else {
        // Centring rounds down horizontally and up vertically, as FitToWindow splits its leftover.
        m_source.x = Recentre(m_source.x, m_source.w, sw, W, false);
    }
    int sh = static_cast<int>(static_cast<float>(fh - 4) / z + 1.0f);
    if (sh > H) {
        sh = H;
        m_source.y = 0;
    } else {
        m_source.y = Recentre(m_source.y, m_source.h, sh, H, true);
    }
    m_source.w = sw;
    m_source.h = sh;
    // The drawn size is the scaled source capped at the inner size, plus one: 201 columns at zoom
    // 2 give min(400, 402) + 1 = 401.
    int dw = static_cast<int>(std::min(static_cast<float>(fw - 4), static_cast<float>(sw) * z)) + 1;
    int dh = static_cast<int>(std::min(static_cast<float>(fh - 4), static_cast<float>(sh) * z)) + 1;
    m_dest = {m_frame.x + (fw - dw) / 2, m_frame.y + (fh - dh) / 2, dw, dh};
    m_scale = z;
}

bool PreviewView::Wheel(int delta) {
    // Zooming out takes off 20% and zooming in adds 25%, so one notch each way returns to the same
    // scale (0.8 × 1.25 = 1); a delta under 120 in size does nothing.
    if (delta >= 120) return SetZoom(m_scale - m_scale * 0.2f);
    if (delta <= -120) return SetZoom(m_scale * 1.25f);
    return false;
}

void PreviewView::ResizeFrame(int width, int height, bool rescale) {
    int oldWidth = m_frame.w;
    m_frame.w = width;
    m_frame.h = height;
    if (!HasImage()) {
        m_dest = Inner();
        return;
    }
    int W = m_imageWidth, H = m_imageHeight, fw = width, fh = height;
    m_minScale = static_cast<float>(FittedWidth()) / static_cast<float>(W);
    // The scale follows the width ratio: for example, 1.0 with a frame widening from 404 to 808
    // becomes 2.0.
    if (rescale && oldWidth > 0) m_scale = m_scale * static_cast<float>(fw) / static_cast<float>(oldWidth);
    m_dest = Inner();
    // Unlike ApplyZoom, no column is added here for a partly visible pixel.
    int sw = static_cast<int>(static_cast<float>(fw - 4) / m_scale);
    if (sw > W) {
        if (W > H) {
            // Smaller than the frame along its long side: fit it again. Forced,
            // since a scale that already equals the fit would otherwise leave
            // the destination stretched over the whole frame.
            ApplyZoom(m_minScale);
            return;
        }
        // A portrait image narrower than the frame shows all its columns, centred, with the drawn
        // width capped at the inner width.
        m_source.x = 0;
        m_source.w = W;
        m_dest.w = static_cast<int>(std::min(static_cast<float>(fw - 4), static_cast<float>(W) * m_scale));
        m_dest.x = m_frame.x + (fw - m_dest.w) / 2;
    } else {
        m_source.x = Recentre(m_source.x, m_source.w, sw, W, false);
        m_source.w = sw;
    }
    int sh = static_cast<int>(static_cast<float>(fh - 4) / m_scale);
    if (sh > H) {
        if (H > W) {
            ApplyZoom(m_minScale);
            return;
        }
        m_source.y = 0;
        m_source.h = H;
        m_dest.h = static_cast<int>(std::min(static_cast<float>(fh - 4), static_cast<float>(H) * m_scale));
        m_dest.y = m_frame.y + (fh - m_dest.h) / 2;
    } else {
        m_source.y = Recentre(m_source.y, m_source.h, sh, H, true);
        m_source.h = sh;
    }
}

// The position is not clamped here; ScrollTarget and Pan keep it within the bar's range.
bool PreviewView::ScrollTo(bool horizontal, int position) {
    int& start = horizontal ? m_source.x : m_source.y;
    if (start == position) return false;
    start = position;
    return true;
}

bool PreviewView::Pan(int direction) {
    bool horizontal = direction == kPanLeft || direction == kPanRight;
    ScrollBarState bar = horizontal ? HorizontalBar() : VerticalBar();
    // The integer step is 0 when fewer than 10 pixels are visible, so Pan then moves nothing and
    // returns false.
    int step = bar.page / 10;
    bool back = direction == kPanLeft || direction == kPanUp;
    int target = back ? std::max(bar.minimum, bar.position - step) : std::min(bar.position + step, bar.Furthest());
    return ScrollTo(horizontal, target);
}

int ZoomIconPart(int x, int y, int width, int height) {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Points below the diagonal from the top-left corner count as zoom out: in a 16x16 icon, (3,
    // 10) gives -1 and (10, 3) gives +1.
    return x < y ? -1 : 1;
}
