#include "platform/desktop.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

bool MoveToTrash(const std::string& path) {
    // Without the user's data folder Qt cannot set up the trash, and then
    // puts the file into "files/" under the working folder while reporting
    // success; the folder is made first, and such a result is undone.
    QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome)) return false;
    QString source = QFile::decodeName(QByteArray::fromStdString(path));
    QString inTrash;
    if (!QFile::moveToTrash(source, &inTrash)) return false;
    if (QDir::isAbsolutePath(inTrash)) return true;
    QFile::rename(inTrash, source);
    return false;
}

void RefreshPointerShape() {
    QPoint at = QCursor::pos();
    QCursor::setPos(at + QPoint(1, 1));
    QCursor::setPos(at);
}

Rect WorkArea(const QWidget* window) {
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    QRect r = screen->availableGeometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool OpenWithDesktop(const std::string& path, const std::string& anchor) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
    return QDesktopServices::openUrl(url);
}

namespace {

// The program as execv wants it: a bare name is looked up on PATH here,
// before the fork, where looking up may allocate.
std::string ProgramPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/bin:/bin";
    while (!folders.empty()) {
        std::size_t end = std::min(folders.find(':'), folders.size());
        std::string candidate = std::string(folders.substr(0, end)) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        folders.remove_prefix(std::min(end + 1, folders.size()));
    }
    return program;
}

}  // namespace

// Not through QProcess: it would turn the argument into UTF-16 and back, and
// a file name that is not UTF-8 would reach the program as another name.
bool StartDetached(const std::string& program, const std::string& argument) {
    const std::string path = ProgramPath(program);
    char* const args[] = {const_cast<char*>(path.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    // The started program's failure to start comes back through this pipe;
    // a successful exec closes it empty.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return false;
    pid_t child = ::fork();
    if (child == 0) {
        // The grandchild is nobody's child here, so nothing must wait for it.
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild > 0) ::_exit(0);
        if (grandchild == 0) ::execv(path.c_str(), args);
        int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int error = 0;
    ssize_t got = -1;
    if (child > 0)
        do got = ::read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return got == 0;
}

}  // namespace platform
