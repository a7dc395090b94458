#pragma once
// The main window as a user meets it: shown and the active window; the test
// opens its folder itself, so the start-up welcome and scan do not run.
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <memory>

#include "editor/photo_edit_dlg.h"

namespace testing_support {

// Empty when the window never became active.
inline std::unique_ptr<CPhotoEditDlg> OpenActiveMainWindow() {
    auto window = std::make_unique<CPhotoEditDlg>();
    window->OpenFolder().CancelStartup();  // the test opens its folder itself
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
    return window;
}

// The lines of the photo list box, as the user reads them.
inline QStringList ListedNames(const CPhotoEditDlg& window) {
    QStringList names;
    for (int i = 0; i < window.PhotoListBox()->count(); ++i) names << window.PhotoListBox()->text(i);
    return names;
}

}  // namespace testing_support
