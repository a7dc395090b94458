#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstring>

#include "app/photo_app.h"
#include "platform/qt_diagnostics.h"

namespace {

void NameTheProgram() {
    QCoreApplication::setApplicationName("vantelo");
    QCoreApplication::setApplicationVersion(VANTELO_VERSION);
}

// --help and --version are answered on the terminal, with no display needed.
bool AsksTheTerminal(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char* option : {"-h", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

int AnswerTheTerminal(int argc, char* argv[]) {
    QCoreApplication core(argc, argv);
    NameTheProgram();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Give photos keywords, captions, grades and names that travel inside the files.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("path", "A folder of photos to open, or a photo to open in its folder.",
                                 "[PHOTO|FOLDER]");
    parser.process(core);  // prints the answer and ends the process
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (AsksTheTerminal(argc, argv)) return AnswerTheTerminal(argc, argv);
    QApplication application(argc, argv);
    NameTheProgram();
    QApplication::setDesktopFileName("vantelo");
    QApplication::setWindowIcon(QIcon(":/icons/vantelo.png"));
    // The program ends when its main window closes, not when the help window does.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::InstallQtDiagnosticSink();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    CPhotoApp app;
    return app.InitInstance(arguments);
}
