#pragma once
// Where the main window opens, how its controls follow its size, how it
// remembers its rectangle, and how it keeps the preview window with it.
#include <QObject>
#include <QSize>

#include "app/app_settings.h"
#include "platform/desktop.h"
#include "preview/layout_manager.h"

class CPreviewDlg;
class QEvent;
class QWheelEvent;
class QWidget;

class CWindowPlacement : public QObject {
    Q_OBJECT
public:
    // window: the main window, which passes its own events on to the On... calls.
    explicit CWindowPlacement(QWidget& window);

    // Records the controls as the template lays them out, with the rules by
    // which they follow the window's size.
    void LayOutControls();
    // Places both windows where they were last, or side by side the first
    // time; from here on the preview follows the window.
    void Place(CPreviewDlg& preview);

    QSize TemplateSize() const { return m_templateSize; }
    // False until both windows stand, framed, where they belong after opening.
    bool IsPlaced() const { return !m_bPlacing; }

    void OnShow();
    void OnMove();
    void OnSizeChanged();
    void OnChange(QEvent* event);
    void OnWheel(QWheelEvent* event);

signals:
    // Both windows are one program to the user: they look active together,
    // whichever of them has the activation, or neither does.
    void looksActive(bool active);

private:
    void AddLayoutRules();
    void PlaceWindows();
    void ApplyPlacement(bool creating);
    // Once both windows are framed, places them by their frames, then learns
    // whether the preview starts docked.
    void CheckStartDocking(int triesLeft);
    void FinishPlacement();
    void QueueFollow();
    void FollowWithPreview();
    void RememberRect();
    void FollowMinimising();

    QWidget& m_window;
    CPreviewDlg* m_preview = nullptr;  // none while the window is still being built
    CLayoutManager m_layout;
    QSize m_templateSize;
    platform::Rect m_prevRect;
    SettingsRect m_storedMain;  // the remembered rectangle as the window opened
    bool m_bPlacing = true;
    bool m_bFollowQueued = false;
    bool m_bPreviewHiddenWithWindow = false;
    bool m_bPreviewShown = false;
};
