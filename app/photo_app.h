#pragma once
// The application object: decides whether the program runs at all, owns the
// settings record, runs the main window, and offers settings and help to the
// rest of the program.
#include <QString>
#include <memory>
#include <string>

#include "app/app_settings.h"

class CHelpWindow;
class QWidget;

struct StartupOptions {
    std::string optionsPath;    // empty: the usual place of the options file
    QString instanceKey;        // empty: the per-user default
    std::string executablePath; // empty: this process's executable
};

class CPhotoApp {
public:
    explicit CPhotoApp(StartupOptions options = {});
    ~CPhotoApp();
    CPhotoApp(const CPhotoApp&) = delete;
    CPhotoApp& operator=(const CPhotoApp&) = delete;

    static CPhotoApp* Instance();

    // Runs the whole program for the given arguments (without the program name)
    // and returns the process exit code.
    int InitInstance(const QStringList& arguments);

    AppSettings& Settings() { return m_settings; }
    bool LoadSettings();
    bool SaveSettings();
    void ShowHelp(const std::string& topic, bool useViewerProcess);
    // The "Help" command of a dialog without help of its own: m_strHelpTopic.
    void OnHelpCommand() { ShowHelp(m_strHelpTopic, false); }

    QWidget* OwnerWindow();
    CHelpWindow* HelpWindow() const { return m_helpWindow; }

    std::string m_strHelpTopic;
    std::string m_strOwnerName;

private:
    bool OptionsPath(std::string& path) const;
    void ShowHelpFailure();

    StartupOptions m_options;
    AppSettings m_settings;
    std::unique_ptr<QWidget> m_owner;
    CHelpWindow* m_helpWindow = nullptr;
};

// The exact command line that opens help and nothing else.
bool IsHelpOnlyCommandLine(const QStringList& arguments);

// The topic in the help window: what the main window hands its dialogs for
// their Help buttons. Nothing without the application object.
void ShowHelpTopic(const std::string& topic);
