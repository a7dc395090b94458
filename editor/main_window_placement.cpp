// The window's events that its placement follows (window_placement.cpp), and
// the look at the listed photos each time the window comes back to the user.
#include <QEvent>

#include "editor/photo_edit_dlg.h"

void CPhotoEditDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_placement.OnShow();
}

void CPhotoEditDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    m_placement.OnMove();
}

void CPhotoEditDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Queued, so that the activation is complete before files are looked at.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(&m_openFolder, &COpenFolder::RecheckListedPhotos, Qt::QueuedConnection);
    m_placement.OnChange(event);
}

void CPhotoEditDlg::wheelEvent(QWheelEvent* event) { m_placement.OnWheel(event); }
