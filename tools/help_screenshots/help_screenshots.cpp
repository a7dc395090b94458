// Takes the user's guide's pictures of the program's own windows. Run it on an
// X server with a window manager, so that the windows have their frames:
//   tests/support/run_under_wm.sh build/tools/help_screenshots/help_screenshots res/help
// It writes MainWindow.png, OptionsGeneral.png, OptionsFormat.png,
// ToolTip.png and BackupRestore.png into the folder given, and Guide.png (the
// help window on the guide's start page) beside them for a look.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

#include "app/current_settings.h"
#include "app/help_window.h"
#include "app/options_sheet.h"
#include "editor/photo_edit_dlg.h"
#include "editor/tool_tip_control.h"
#include "folder/backup_restore_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

void Wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Grab(const QRect& area, const QString& file) {
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    bool saved = shot.save(file);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "could not write", qPrintable(file), shot.width(), shot.height());
    return saved;
}

void Type(QWidget* field, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(field)) edit->setPlainText(text);
}

// The samples under the names their cameras would give them.
void CopySamples(const QTemporaryDir& photos) {
    const struct { const char* sample; const char* name; } files[] = {
        {"Canon_40D.jpg", "IMG_0412.jpg"}, {"Nikon_D70.jpg", "DSC_0172.jpg"},
        {"Olympus_C8080WZ.jpg", "P1010033.jpg"}, {"Pentax_K10D.jpg", "IMGP2201.jpg"},
    };
    for (const auto& f : files)
        std::filesystem::copy_file(std::string(VANTELO_SAMPLES) + "/" + f.sample, photos.filePath(f.name).toStdString());
}

// The window placed, on the folder, with the first photo's fields typed in.
void GrabMainWindow(CPhotoEditDlg& window, const QTemporaryDir& photos, const QString& out) {
    window.OpenFolder().CancelStartup();
    window.show();
    QElapsedTimer placing;
    placing.start();
    while (!window.Placement().IsPlaced() && placing.elapsed() < 5000) Wait(50);
    window.OpenFolder().ScanFolderWithProgress(photos.path().toStdString() + "/");
    window.FolderBox()->setText(photos.path());
    Type(FindControl<QWidget>(&window, res::IDC_KEYWORDS), "Lionfish");
    Type(FindControl<QWidget>(&window, res::IDC_CAPTION), "Red Sea, night dive");
    Wait(800);
    Grab(window.frameGeometry().united(window.Preview()->frameGeometry()), out + "MainWindow.png");
}

// A verbose tip, where the pointer rests on the Caption field.
void GrabToolTip(CPhotoEditDlg& window, const QString& out) {
    QWidget* caption = FindControl<QWidget>(&window, res::IDC_CAPTION);
    QCursor::setPos(caption->mapToGlobal(QPoint(20, 10)));
    Wait(CToolTipControl::kInitialDelayMs + 600);
    if (QLabel* tip = window.ToolTips()->ShownTip()) {
        QRect area = tip->frameGeometry().united(caption->geometry().translated(caption->parentWidget()->mapToGlobal(QPoint())));
        Grab(area.adjusted(-12, -12, 12, 12), out + "ToolTip.png");
    } else {
        std::fprintf(stderr, "no tool tip showed\n");
    }
    QCursor::setPos(window.frameGeometry().bottomRight() + QPoint(200, 200));
}

void GrabOptions(CPhotoEditDlg& window, AppSettings& settings, const QString& out) {
    COptionsSheet::Hooks hooks;
    hooks.sample = [&](const std::string& format) { return window.MakeAutoName({.sample = true, .format = format}).name; };
    COptionsSheet sheet(&window, settings, hooks);
    sheet.setWindowModality(Qt::ApplicationModal);
    sheet.show();
    Wait(800);
    Grab(sheet.frameGeometry(), out + "OptionsGeneral.png");
    sheet.Tabs()->setCurrentIndex(1);
    Wait(500);
    Grab(sheet.frameGeometry(), out + "OptionsFormat.png");
    sheet.reject();
}

void GrabBackupRestore(CPhotoEditDlg& window, const QTemporaryDir& photos, const QString& out) {
    CBackupRestoreDlg backup(&window, photos.path().toStdString() + "/", {});
    backup.setWindowModality(Qt::ApplicationModal);
    backup.show();
    Wait(800);
    Grab(backup.frameGeometry(), out + "BackupRestore.png");
    backup.reject();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: help_screenshots FOLDER\n");
        return 2;
    }
    QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + "/";
    QTemporaryDir photos(QDir::tempPath() + "/Dives-XXXXXX");
    CopySamples(photos);

    AppSettings& settings = CurrentSettings();
    settings.m_nToolTips = 2;
    settings.m_bFastLoad = 0;
    settings.m_strRestoreExif = "Never";  // no question about the samples in the way
    CPhotoEditDlg window;
    GrabMainWindow(window, photos, out);
    GrabToolTip(window, out);
    GrabOptions(window, settings, out);
    GrabBackupRestore(window, photos, out);

    CHelpWindow help;
    help.ShowPage(out + "index.htm", {});
    Wait(800);
    Grab(help.frameGeometry(), out + "Guide.png");
    return 0;
}
