#pragma once
// What part of the display image the preview shows and where: the fit into
// the picture frame, zoom about the view's centre, panning and scroll bars.
// All in pixels; float to integer conversions truncate.

struct ViewRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ViewRect&) const = default;
};

// A scroll bar as the view sees it: its range runs to the last image pixel,
// so the furthest position is maximum - page + 1.
struct ScrollBarState {
    int minimum = 0, maximum = 0, page = 0, position = 0;
    int Furthest() const { return maximum - page + 1; }
};

enum class ScrollRequest { LineBack, LineForward, PageBack, PageForward, Thumb, First, Last, None };

// The position a scroll request leads to (thumb: the position it carries).
int ScrollTarget(const ScrollBarState& bar, ScrollRequest request, int thumbPosition = 0);

enum PanDirection { kPanLeft = 1, kPanRight = 2, kPanUp = 3, kPanDown = 4 };

inline constexpr float kMaxZoom = 24.0f;

class PreviewView {
public:
    // The picture frame in client coordinates; the image is drawn inside it, inset by 2.
    void SetFrame(const ViewRect& frame) { m_frame = frame; }
    void SetImageSize(int width, int height);

    void FitToWindow();
    // False when the clamped scale equals the current one (nothing changes).
    bool SetZoom(float z);
    bool ZoomIn() { return SetZoom(m_scale * 1.5f); }
    bool ZoomOut() { return SetZoom(m_scale - m_scale * 0.33333334f); }
    // A wheel turned away from the user (positive delta) zooms out.
    bool Wheel(int delta);
    // The frame took a new size. rescale: the window was restored or
    // maximised, so the scale follows the frame's width.
    void ResizeFrame(int width, int height, bool rescale);

    ScrollBarState HorizontalBar() const { return {0, m_imageWidth - 1, m_source.w, m_source.x}; }
    ScrollBarState VerticalBar() const { return {0, m_imageHeight - 1, m_source.h, m_source.y}; }
    // Moves the source to a bar's new position; false when it was there already.
    bool ScrollTo(bool horizontal, int position);
    // By a tenth of the visible part; false when nothing moved.
    bool Pan(int direction);

    bool HasImage() const { return m_imageWidth > 0 && m_imageHeight > 0; }
    float Scale() const { return m_scale; }
    float MinScale() const { return m_minScale; }
    const ViewRect& Frame() const { return m_frame; }
    ViewRect Inner() const { return {m_frame.x + 2, m_frame.y + 2, m_frame.w - 4, m_frame.h - 4}; }
    const ViewRect& Source() const { return m_source; }
    const ViewRect& Destination() const { return m_dest; }

private:
    int FittedWidth() const;
    void ApplyZoom(float z);

    ViewRect m_frame;
    ViewRect m_source;
    ViewRect m_dest;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    float m_scale = 1.0f;
    float m_minScale = 1.0f;
};

// Which half of the zoom icon a click at (x, y), relative to its top-left
// corner, falls in: +1 the upper-right triangle (diagonal included, zoom in),
// -1 the lower-left one (zoom out), 0 outside the icon.
int ZoomIconPart(int x, int y, int width, int height);
