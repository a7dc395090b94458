#pragma once
// The picture frame (control 1136): a sunken frame whose inside shows the
// visible part of the display image, the rest filled dark grey.
#include <QColor>
#include <QFrame>
#include <QImage>

class PreviewImage;
class PreviewView;

class CPreviewFrame : public QFrame {
public:
    CPreviewFrame(const PreviewView& view, QWidget* parent);

    void SetImage(const PreviewImage* image) { m_image = image; }
    // Where a painted view came from; for tests and screenshots.
    int PaintCount() const { return m_paints; }

    static QColor EmptyColour() { return QColor(32, 32, 32); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PreviewView& m_view;
    const PreviewImage* m_image = nullptr;
    QImage m_canvas;
    int m_paints = 0;
};
