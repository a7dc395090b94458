// The preview window beside the main window: its creation, the commands that
// reach it, and the window's events its placement follows (window_placement.cpp).
#include <QAction>
#include <QKeyEvent>

#include "editor/photo_edit_dlg.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"

void CPhotoEditDlg::InitPlacementAndPreview() {
    m_placement.LayOutControls();

    m_preview = std::make_unique<CPreviewDlg>(this);
    connect(m_preview.get(), &CPreviewDlg::commandRequested, this, &CPhotoEditDlg::OnPreviewCommand);
    connect(m_preview.get(), &CPreviewDlg::activationShared, &m_placement, &CWindowPlacement::looksActive);
    m_preview->SetImage(nullptr);
    CreatePreviewCommands();
    m_placement.Place(*m_preview);
}

void CPhotoEditDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_placement.OnShow();
}

void CPhotoEditDlg::CreatePreviewCommands() {
    struct Command {
        int id;
        QList<QKeySequence> keys;
    };
    const Command commands[] = {
        {res::ID_ZOOM_IN,
         {QKeySequence(Qt::ALT | Qt::Key_Equal), QKeySequence(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Plus),
          QKeySequence(Qt::ALT | Qt::Key_Clear)}},
        {res::ID_ZOOM_OUT,
         {QKeySequence(Qt::ALT | Qt::Key_Minus), QKeySequence(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Minus),
          QKeySequence(Qt::CTRL | Qt::Key_Clear)}},
        {res::ID_PAN_LEFT, {QKeySequence(Qt::ALT | Qt::Key_Left)}},
        {res::ID_PAN_RIGHT, {QKeySequence(Qt::ALT | Qt::Key_Right)}},
        {res::ID_PAN_UP, {QKeySequence(Qt::ALT | Qt::Key_Up)}},
        {res::ID_PAN_DOWN, {QKeySequence(Qt::ALT | Qt::Key_Down)}},
    };
    for (const Command& c : commands) {
        auto* action = new QAction(this);
        SetResourceId(action, c.id);
        action->setShortcuts(c.keys);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, id = c.id] { OnPreviewCommand(id); });
    }
}

void CPhotoEditDlg::OnPreviewCommand(int id) {
    switch (id) {
        case res::ID_ZOOM_IN: m_preview->ZoomIn(); break;
        case res::ID_ZOOM_OUT: m_preview->ZoomOut(); break;
        case res::ID_PAN_LEFT: m_preview->Pan(kPanLeft); break;
        case res::ID_PAN_RIGHT: m_preview->Pan(kPanRight); break;
        case res::ID_PAN_UP: m_preview->Pan(kPanUp); break;
        case res::ID_PAN_DOWN: m_preview->Pan(kPanDown); break;
        case res::ID_ROTATE_LEFT: RotateBy(270); break;
        case res::ID_ROTATE_RIGHT: RotateBy(90); break;
        case res::IDC_NEEDS_WORK: OnNeedsWorkClicked(); break;
        case res::ID_REVERT: OnRevert(); break;
        case res::ID_VIEW_EXIF_INFO: OnViewExifInfo(); break;
        case res::ID_EDIT_EXTERNALLY: OnEditExternally(); break;
        default: break;
    }
}

void CPhotoEditDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    m_placement.OnMove();
}

void CPhotoEditDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Queued, so that the activation is complete before files are looked at.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &CPhotoEditDlg::RecheckListedPhotos, Qt::QueuedConnection);
    m_placement.OnChange(event);
}

// Qt on X11 gives no keypad key to a shortcut, so Alt with the keypad's plus
// or minus reaches the zoom commands here, as a key press.
bool CPhotoEditDlg::HandleKeypadZoom(const QKeyEvent* key) {
    if (key->modifiers() != (Qt::AltModifier | Qt::KeypadModifier)) return false;
    if (key->key() == Qt::Key_Plus) OnPreviewCommand(res::ID_ZOOM_IN);
    else if (key->key() == Qt::Key_Minus) OnPreviewCommand(res::ID_ZOOM_OUT);
    else return false;
    return true;
}

void CPhotoEditDlg::wheelEvent(QWheelEvent* event) { m_placement.OnWheel(event); }
