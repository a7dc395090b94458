/*
 * Runs the program. A help-only command line opens help in the desktop viewer and exits. Otherwise
 * a single-instance check hands any path on the command line to a copy already running and exits.
 * The copy that wins loads the settings, points them at the opened path, and runs the main dialog,
 * which also takes paths and activation requests from later starts. g_app holds the live
 * application object for Instance(), and the constructor also publishes the settings through
 * SetCurrentSettings. Help shows in an in-process window under a hidden owner widget, with a
 * message box when nothing can be shown.
 */
#include "app/photo_app.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "app/current_settings.h"
#include "app/help_location.h"
#include "app/help_window.h"
#include "app/options_file.h"
#include "editor/photo_edit_dlg.h"
#include "platform/app_paths.h"
#include "platform/text_encoding.h"
#include "platform/desktop.h"
#include "platform/file_status.h"
#include "platform/path_parts.h"
#include "platform/prompts.h"
#include "platform/single_instance.h"

namespace {

CPhotoApp* g_app = nullptr;
// Upper bound on the characters of the user's full name kept in m_strOwnerName.
constexpr std::size_t kOwnerNameMax = 127;
// Wait in milliseconds given to NotifyRunningInstance when another start is still coming up and
// does not answer at once.
constexpr int kStartingInstanceWaitMs = 5000;

void BringForward(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    // The last active pop-up of the window (a modal dialog it opened), else itself.
    QWidget* target = QApplication::activeModalWidget();
    if (!target) target = window;
    target->raise();
    target->activateWindow();
}

// The photo or folder named on the command line, made absolute for a copy
// already running elsewhere; empty when none is named or it is not there.
QString OpenedPath(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        // Options are skipped, and only the first non-option argument counts: a second named path
        // is never looked at.
        if (argument.startsWith(QLatin1Char('-'))) continue;
        QFileInfo info(argument);
        if (info.exists()) return info.absoluteFilePath();
        // A missing path is reported on stderr, and the program starts as if none had been named.
        std::fprintf(stderr, "vantelo: no such photo or folder: %s\n", QFile::encodeName(argument).constData());
        return {};
    }
    return {};
}

void StartWith(const std::string& path, AppSettings& settings) {
    if (platform::DirectoryExists(path)) {
        // A folder keeps a trailing slash, so "/photos" becomes "/photos/", and no photo is
        // current.
        settings.m_strLastFolder = path.ends_with('/') ? path : path + "/";
        settings.m_strLastPhoto.clear();
        return;
    }
    // For a file, its folder part becomes the last folder and the full path the current photo.
    platform::SplitPath(path, &settings.m_strLastFolder, nullptr);
    settings.m_strLastPhoto = path;
}

}  // namespace

bool IsHelpOnlyCommandLine(const QStringList& arguments) {
    // Only a single argument equal to ShowHelpOnly qualifies; any extra argument makes it an
    // ordinary start.
    return arguments.size() == 1 && arguments.front() == QLatin1String("ShowHelpOnly");
}

void ShowHelpTopic(const std::string& topic) {
    if (CPhotoApp* app = CPhotoApp::Instance()) app->ShowHelp(topic, false);
}

CPhotoApp::CPhotoApp(StartupOptions options) : m_options(std::move(options)) {
    g_app = this;
    SetCurrentSettings(&m_settings);
    if (m_options.executablePath.empty()) m_options.executablePath = platform::ExecutablePath();
    m_strOwnerName = platform::FirstCharacters(platform::UserFullName(), kOwnerNameMax);
}

CPhotoApp::~CPhotoApp() {
    // An object that is no longer the registered one leaves g_app and the current settings to the
    // object that replaced it.
    if (g_app != this) return;
    g_app = nullptr;
    SetCurrentSettings(nullptr);
}

CPhotoApp* CPhotoApp::Instance() { return g_app; }

int CPhotoApp::InitInstance(const QStringList& arguments) {
    if (IsHelpOnlyCommandLine(arguments)) {
        // A help-only start uses the viewer process and never touches the instance lock or the
        // settings.
        ShowHelp({}, true);
        return 0;
    }
    QString path = OpenedPath(arguments);
    platform::SingleInstance instance(m_options.instanceKey);
    // Zero wait: a running copy that answers at once takes the path (empty when none is named),
    // and this process ends.
    if (instance.NotifyRunningInstance(0, path)) return 0;
    if (!instance.Listen()) {
        // Another start took the place a moment ago and listens once it is up.
        instance.NotifyRunningInstance(kStartingInstanceWaitMs, path);
        return 0;
    }

    // Reset before loading, so the fields the file does not reach keep their defaults instead of
    // earlier values.
    m_settings = AppSettings{};
    LoadSettings();
    // The start-up scan opens the folder, with the photo current.
    if (!path.isEmpty()) StartWith(QFile::encodeName(path).toStdString(), m_settings);

    CPhotoEditDlg dialog;
    QObject::connect(&instance, &platform::SingleInstance::openRequested, &dialog,
                     [&dialog](const QString& opened) {
                         // A path sent by a later start is handed to the running dialog's
                         // OpenFolder().OpenPath.
                         dialog.OpenFolder().OpenPath(QFile::encodeName(opened).toStdString());
                     });
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &dialog,
                     [&dialog] { BringForward(&dialog); });
    platform::Prompts().RunMainWindow(dialog);
    // The help window was created with m_owner as its parent; the raw pointer is cleared before
    // m_owner goes.
    m_helpWindow = nullptr;
    m_owner.reset();
    return 0;
}

bool CPhotoApp::OptionsPath(std::string& path) const {
    // An explicit optionsPath from the startup options wins; otherwise the usual location, which
    // may not be found.
    if (!m_options.optionsPath.empty()) {
        path = m_options.optionsPath;
        return true;
    }
    return GetOptionsFilePath(path);
}

bool CPhotoApp::LoadSettings() {
    std::string path;
    // False when no path is found or the file could not be opened; a file that ends early still
    // counts as loaded.
    return OptionsPath(path) && LoadSettingsFile(path, m_settings);
}

bool CPhotoApp::SaveSettings() {
    std::string path;
    return OptionsPath(path) && SaveSettingsFile(path, m_settings);
}

QWidget* CPhotoApp::OwnerWindow() {
    // Never shown: it only owns the help window and the help failure message.
    if (!m_owner) m_owner = std::make_unique<QWidget>();
    return m_owner.get();
}

void CPhotoApp::ShowHelp(const std::string& topic, bool useViewerProcess) {
    HelpPage page = FindHelpPage(m_options.executablePath, topic);
    bool shown = false;
    // The viewer-process route needs a file; a start page alone does not count.
    if (useViewerProcess) {
        shown = !page.file.empty() && platform::OpenWithDesktop(page.file, page.anchor);
    } else if (!page.file.empty() || !page.startPage.empty()) {
        // Created once and reused by later help requests.
        if (!m_helpWindow) m_helpWindow = new CHelpWindow(OwnerWindow());
        // A topic missing from the pages gets a page that says so, as the rest of the help is there.
        shown = page.file.empty()
                    ? m_helpWindow->ShowMissingTopic(QString::fromStdString(topic), QString::fromStdString(page.startPage))
                    : m_helpWindow->ShowPage(QString::fromStdString(page.file), QString::fromStdString(page.anchor));
    }
    // Every route that shows nothing, including no file and no start page, ends in the failure
    // message.
    if (!shown) ShowHelpFailure();
}

void CPhotoApp::ShowHelpFailure() {
    std::string text = std::string("Unable to display help information (") + kHelpFileText +
                       ")\nPlease make sure this file is in the same folder as\nvantelo.";
    platform::ShowMessage(OwnerWindow(), text, {}, platform::MsgButtons::Ok, platform::MsgIcon::None);
}
