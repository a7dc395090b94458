#include "platform/dialog_window.h"

#include <QWidget>
#include <QWindow>

namespace platform {

void MakeDialogWindow(QWidget* dialog, QWidget* owner) {
    // Without CustomizeWindowHint Qt fills in buttons of its own choosing; a
    // dialog with no close button even asks the window manager for all of them.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    QWidget* window = owner ? owner->window() : nullptr;
    if (!window || window == dialog) return;
    // A child dialog is tied to its parent's window by Qt when it is created.
    if (dialog->parentWidget() && dialog->parentWidget()->window() == window) return;
    QWindow* ownerHandle = window->windowHandle();
    if (!ownerHandle) return;
    dialog->winId();
    dialog->windowHandle()->setTransientParent(ownerHandle);
}

}  // namespace platform
