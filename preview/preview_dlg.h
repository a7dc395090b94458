#pragma once
// The preview window (dialog 150): the current photo's display image scaled
// into a frame, with zoom, pan, the photo's info and its buttons. It docks to
// the main window's edges and follows it.
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include "app/app_settings.h"
#include "imaging/preview_image.h"
#include "platform/desktop.h"
#include "preview/layout_manager.h"
#include "preview/preview_view.h"

class CPreviewFrame;
class QLabel;
class QScrollBar;

class CPreviewDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kUndockedCaption = "Nabrel Photo Vantelo - Preview";
    static constexpr const char* kDockedCaption = "Preview";

    // main: the main window, which owns this one and carries out its commands.
    explicit CPreviewDlg(QWidget* main);
    ~CPreviewDlg() override;

    // Runs the window's initialisation: controls found, layout recorded, tool
    // tips, fit, remembered position. Before it the window does no view work.
    void InitDialog();
    bool IsInitialised() const { return m_bInitialised; }

    // A new display image, lent by the main window (nullptr: an empty frame).
    void SetImage(const PreviewImage* image);
    void FitToWindow();
    void SetZoom(float scale);
    void ZoomIn();
    void ZoomOut();
    void Pan(int direction);
    // A mouse wheel turned over this window or the main window.
    void Wheel(int delta);
    void SetToolTipMode(int mode);

    // Docking, following and the remembered position.
    int GetDockSide(bool redetect);
    void MoveBy(int dx, int dy);
    // Snaps to the main window's nearest edge as a move by the user would.
    void SnapToMainWindow();
    void SavePosition();
    // Places the window at its remembered rectangle, pulled into the work area
    // and clear of the main window; nothing when none is usable. Run again
    // once the window is framed, as the rectangle is the frame's.
    void RestorePosition();
    // While the windows are being placed, moves neither snap nor are remembered.
    void HoldDocking(bool hold) { m_bHoldDocking = hold; }
    bool CaptionActive() const { return m_bCaptionActive; }

    const PreviewView& View() const { return m_view; }
    const PreviewImage* Image() const { return m_image; }
    CPreviewFrame* Frame() const { return m_frame; }
    QSize MinimumSize() const { return m_minSize; }

signals:
    // A button or box of this window sends one of the main window's commands.
    void commandRequested(int id);
    // This window gained or lost activation; `together` tells whether the
    // main window should count as active with it.
    void activationShared(bool together);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void CreateControls();
    void RecordTemplate();
    void ApplyView();
    void UpdateScrollBars();
    void OnScrollAction(QScrollBar* bar, int action);
    void OnZoomIconClick(const QPoint& pos);
    void LayOutFrame(int cx, int cy, bool rescale);
    void QueueGeometryCheck();
    void CheckGeometry();
    void SnapAfterMove();
    void SnapAfterSizing(const QRect& before, const QRect& now);
    void SetDockSide(int side);
    void ApplyToolTips();

    QWidget* m_main;
    CPreviewFrame* m_frame = nullptr;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    QLabel* m_zoomIcon = nullptr;
    CLayoutManager m_layout;
    PreviewView m_view;
    const PreviewImage* m_image = nullptr;

    bool m_bInitialised = false;
    QSize m_minSize;
    int m_rightMargin = 0;
    int m_bottomMargin = 0;
    QPoint m_vbarAnchor;  // distances of left and top from the client's right and bottom edges
    QPoint m_hbarAnchor;
    QPoint m_zoomAnchor;

    int m_nDockSide = 0;
    bool m_bMovedByProgram = false;
    QPoint m_programTarget;        // where the last move by the program puts the frame
    QElapsedTimer m_programMove;   // since that move was asked for
    bool m_bCaptionActive = false;
    bool m_bHoldDocking = false;
    bool m_bGeometryCheckQueued = false;
    QRect m_lastClient;            // the window's own rectangle when geometry was last looked at
    SettingsRect m_storedRect;     // the remembered rectangle as the window was created
    QPoint m_dragFrom;             // where a press on the window's surface may start a drag
    bool m_bDragArmed = false;

    bool m_bTipsCreated = false;
    bool m_bTipsActive = false;
    QHash<int, QString> m_tipTexts;
};
