#pragma once
// The look every dialog of the program shares: a title bar with a close
// button only, no minimise or maximise, and a place with the window that owns
// it, so the window manager keeps it above that window and minimises the two
// together.
class QWidget;

namespace platform {

// Call before the dialog is first shown. owner: any widget of the window the
// dialog belongs to, or none. A dialog that is no child of its owner's window
// (so that disabling the owner leaves its buttons working) is still tied to it.
void MakeDialogWindow(QWidget* dialog, QWidget* owner);

}  // namespace platform
