#include <QApplication>
#include <QIcon>

#include "app/photo_app.h"
#include "platform/qt_diagnostics.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("vantelo");
    QApplication::setDesktopFileName("vantelo");
    QApplication::setApplicationVersion(VANTELO_VERSION);
    QApplication::setWindowIcon(QIcon(":/icons/vantelo.png"));
    // The program ends when its main window closes, not when the help window does.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::InstallQtDiagnosticSink();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    CPhotoApp app;
    return app.InitInstance(arguments);
}
