#pragma once
// Desktop services: the trash, the work area, opening files and pages with the
// desktop's default application, and starting a program.
#include <string>

class QWidget;

namespace platform {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Moves a file to the freedesktop.org trash.
bool MoveToTrash(const std::string& path);

// The usable area of the screen holding the window (the primary screen without one).
Rect WorkArea(const QWidget* window = nullptr);

// Opens a local file (optionally at an anchor) with the desktop's default application.
bool OpenWithDesktop(const std::string& path, const std::string& anchor = {});

// Moves the mouse pointer one pixel and back, so that its shape is redrawn
// at once after a long operation.
void RefreshPointerShape();

// Starts a program detached, with one argument, never through a shell.
bool StartDetached(const std::string& program, const std::string& argument);

}  // namespace platform
