#pragma once
// The fields of the main window with their enable boxes, and the Needs Work
// box and info texts beside the preview: the editing state shown in them and
// the user's edits written back, which of them are enabled and in what
// colour, and how the focus and the Enter key go through them.
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "editor/auto_name.h"
#include "editor/editing_state.h"

struct PhotoInfo;
class QKeyEvent;
class QTimer;
class QWidget;

class CPhotoForm : public QObject {
    Q_OBJECT
public:
    // Where the photo list stands, for Previous and Next.
    struct ListPosition {
        int count = 0;
        int current = -1;
    };
    // What the form asks of its window.
    struct Hooks {
        std::function<bool()> photoLoaded;
        std::function<void()> updateAutoName;             // a field the automatic name follows changed
        std::function<editor::AutoName()> nameSelection;  // the automatic name with its editable part
        std::function<ListPosition()> listPosition;
        std::function<bool()> canViewExifInfo;
        std::function<void()> save;       // Enter on the last field, Ctrl+Enter
        std::function<void()> focusNext;  // Enter on a field before the last
    };

    // window: the main window, whose controls the form finds by number.
    CPhotoForm(QWidget& window, editor::EditingState& state, Hooks hooks);

    // Once the window's controls and the preview stand.
    void Connect(QWidget* preview);

    // Shows the editing state in the controls; the user's edits reach the
    // state through the controls' own signals.
    void ShowState();
    void SetPhotoInfo(const PhotoInfo& info);
    void ClearPhotoInfo();
    // Enables the fields and the window's commands as the state allows.
    void UpdateControls();

    void FocusField(int id);
    void FocusFirstField();
    // The field ids that are enabled now, in the order Enter and Tab go through them.
    const std::vector<int>& FieldOrder() const { return m_aFieldOrder; }
    int FocusedControlId() const;
    void LimitFileNameField();
    // The character position in the file-name field of a byte position in the typed name.
    int FileNameCharPosition(int bytes) const;

    void OnEnableBox(int id);
    void OnToggleNumbering();
    void OnNeedsWorkClicked();

    // From the window's event filter, before the control takes the event.
    void OnFocusIn(QObject* watched, Qt::FocusReason reason);
    void OnNavigationKey(const QKeyEvent* key);
    bool HandleEnterKey(QObject* watched, QKeyEvent* key);

private:
    void ConnectFields();
    void OnFieldEdited();
    void LoadEnableFlags();
    void StoreEnableFlags();
    void MoveFocusAfterSwitch(int fieldId, bool editor::FieldSwitches::*flag);
    bool IsLastEnabledField(int id) const;

    QWidget& m_window;
    QWidget* m_preview = nullptr;
    editor::EditingState& m_state;
    Hooks m_hooks;
    std::string m_strDateLabel = "Created:", m_strDate, m_strPixels, m_strSize;
    std::vector<int> m_aFieldOrder;
    int m_nFocusId = 0;          // the control that had the focus at the last refresh
    bool m_bExchanging = false;  // controls being written: their change signals are ours
    QTimer* m_selectFileNameTimer = nullptr;
};
