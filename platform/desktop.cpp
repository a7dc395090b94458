#include "platform/desktop.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QWidget>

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

bool StartDetached(const std::string& program, const std::string& argument) {
    return QProcess::startDetached(QString::fromStdString(program),
                                   {QString::fromStdString(argument)});
}

}  // namespace platform
