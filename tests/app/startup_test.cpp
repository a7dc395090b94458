/*
 * Exercises how CPhotoApp starts and how it opens help pages: the help-only command line, default
 * and stored settings, settings saved when the main window closes, a second start handing off to a
 * running one, and topics opened from dialogs. Each test gets its own temporary folder and an
 * options struct pointing into it. A per-process instance key keeps runs apart. A ScriptedPrompter
 * records every message and modal dialog and answers each dialog through its onDialog callback
 * instead of showing it. A global environment removes the keys' lock files once every test has
 * run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QAction>
#include <QPushButton>
#include <QTextBrowser>
#include <filesystem>

#include "app/help_window.h"
#include "app/options_sheet.h"
#include "app/options_file.h"
#include "app/photo_app.h"
#include "editor/photo_edit_dlg.h"
#include "platform/single_instance.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// Builds an instance key unique to this process and name; pid 4242 with "help" gives
// "vantelo-startup-4242-help", and "*" gives a pattern matching every key of this run.
QString Key(const char* name) {
    return QStringLiteral("vantelo-startup-%1-%2").arg(QCoreApplication::applicationPid()).arg(name);
}

// Each start leaves the lock beside its socket, as a real one does; the test's go at the end.
struct RemoveLockFiles : ::testing::Environment {
    void TearDown() override {
        QDir temp(QDir::tempPath());
        // Matches every lock file of this process's keys, and only plain files, so other runs'
        // locks stay.
        for (const QString& name : temp.entryList({Key("*") + ".lock"}, QDir::Files)) temp.remove(name);
    }
};
// Registers at static initialisation; gtest owns the environment, and the pointer exists only so
// the call runs.
const auto* const kRemoveLockFiles = ::testing::AddGlobalTestEnvironment(new RemoveLockFiles);

// Puts the options file and the executable inside the temporary folder; help pages are looked for
// relative to "bin/vantelo", so the help tests write them under dir/help.
StartupOptions Options(const TempDir& dir, const char* key) {
    StartupOptions options;
    options.optionsPath = dir.File("VanteloOptions.dat");
    options.instanceKey = Key(key);
    options.executablePath = dir.File("bin/vantelo");
    return options;
}

}  // namespace

TEST(Startup, OnlyTheExactWordOpensHelpOnly) {
    // Only the exact single word matches; a case change, a leading space, an extra argument or no
    // argument at all each fail.
    struct Case { QStringList args; bool helpOnly; } cases[] = {
        {{"ShowHelpOnly"}, true},       {{"showhelponly"}, false}, {{" ShowHelpOnly"}, false},
        {{"ShowHelpOnly", "x"}, false}, {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsHelpOnlyCommandLine(c.args), c.helpOnly) << c.args.join('|').toStdString();
}

TEST(Startup, HelpOnlyModeShowsHelpAndNothingElse) {
    TempDir dir;  // no help pages here: the failure message is all that shows
    ScriptedPrompter prompter;
    CPhotoApp app(Options(dir, "helponly"));
    // Zero means the start ended without a main window; the missing pages give exactly one
    // message, and no options file is written.
    EXPECT_EQ(app.InitInstance({"ShowHelpOnly"}), 0);
    EXPECT_TRUE(prompter.dialogs.empty()) << "no main window";
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_NE(prompter.messages[0].text.find("Unable to display help information"), std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("VanteloOptions.dat"))));
}

TEST(Startup, DefaultsThenMainWindowThenSettingsSavedOnClose) {
    TempDir dir;
    ScriptedPrompter prompter;
    CPhotoApp app(Options(dir, "defaults"));
    AppSettings seen;
    QString title, name;
    // Runs while the main window is modal: it records the settings as loaded, changes one of them,
    // then closes the window, so the close handler must save the change.
    prompter.onDialog = [&](QDialog& dialog) {
        seen = app.Settings();
        title = dialog.windowTitle();
        name = dialog.objectName();
        app.Settings().m_strLastFolder = "/photos/";
        dialog.close();  // the close request saves the settings
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(app.InitInstance({}), 0);
    EXPECT_EQ(seen, AppSettings{}) << "no options file: every default";
    EXPECT_EQ(title, "Nabrel Photo Vantelo");
    EXPECT_EQ(name, ResourceName(res::IDD_PHOTO_EDIT));
    AppSettings saved;
    // Reading the file back proves the folder set inside the dialog reached the disk on close.
    ASSERT_TRUE(LoadSettingsFile(dir.File("VanteloOptions.dat"), saved));
    EXPECT_EQ(saved.m_strLastFolder, "/photos/");
}

TEST(Startup, OptionsFileIsReadOverTheDefaults) {
    TempDir dir;
    AppSettings stored;
    stored.m_nSortOrder = 1;
    stored.m_nToolTips = 0;
    // The file must exist before InitInstance, which reads it; seen is compared with every stored
    // field.
    ASSERT_TRUE(SaveSettingsFile(dir.File("VanteloOptions.dat"), stored));
    ScriptedPrompter prompter;
    CPhotoApp app(Options(dir, "load"));
    AppSettings seen;
    prompter.onDialog = [&](QDialog&) {
        seen = app.Settings();
        return int(QDialog::Rejected);
    };
    app.InitInstance({});
    EXPECT_EQ(seen, stored);
}

TEST(Startup, SecondStartBringsTheFirstForwardAndEnds) {
    TempDir dir;
    // Listens on the same key the app's options use, so the app finds an instance already running.
    platform::SingleInstance first(Key("second"));
    ASSERT_TRUE(first.Listen());
    int activations = 0;
    QObject::connect(&first, &platform::SingleInstance::activationRequested, [&] { ++activations; });

    ScriptedPrompter prompter;
    CPhotoApp app(Options(dir, "second"));
    // The first instance answers from its event loop while the second waits.
    int exitCode = -1;
    // exitCode starts at -1 so the loop below can tell when InitInstance has returned; the wait is
    // capped at 5 seconds.
    QMetaObject::invokeMethod(qApp, [&] { exitCode = app.InitInstance({}); }, Qt::QueuedConnection);
    QElapsedTimer timer;
    timer.start();
    while (exitCode < 0 && timer.elapsed() < 5000) QCoreApplication::processEvents();
    // The activation signal may arrive after InitInstance returns, so up to 50 rounds of 20 ms are
    // spent waiting for it.
    for (int i = 0; i < 50 && activations == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(activations, 1) << "the running instance was asked to come forward";
    EXPECT_TRUE(prompter.dialogs.empty()) << "no second main window";
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("VanteloOptions.dat"))));
}

TEST(Help, OpensTheTopicInTheHelpWindow) {
    TempDir dir;
    // The pages in the folder above the executable's.
    std::filesystem::create_directories(dir.File("bin"));
    std::filesystem::create_directories(dir.File("help"));
    WriteFile(dir.File("help/index.htm"), "<html><body>start</body></html>");
    WriteFile(dir.File("help/Folder.htm"), "<html><body><a name=\"SearchForFiles\">s</a></body></html>");
    ScriptedPrompter prompter;
    CPhotoApp app(Options(dir, "help"));
    // The URL shown keeps the page and the anchor apart, checked separately below.
    app.ShowHelp("Folder.htm#SearchForFiles", false);
    ASSERT_NE(app.HelpWindow(), nullptr);
    QUrl shown = app.HelpWindow()->Browser()->source();
    EXPECT_EQ(shown.fileName(), "Folder.htm");
    EXPECT_EQ(shown.fragment(), "SearchForFiles");
    EXPECT_TRUE(prompter.messages.empty());
}

// The pages in the folder above the executable's, with `pages` among them.
void WriteHelpPages(const TempDir& dir, std::initializer_list<const char*> pages) {
    std::filesystem::create_directories(dir.File("bin"));
    std::filesystem::create_directories(dir.File("help"));
    WriteFile(dir.File("help/index.htm"), "<html><body>start</body></html>");
    for (const char* page : pages) WriteFile(dir.File("help/") + page, "<html><body>topic</body></html>");
}

TEST(Help, AMissingTopicSaysSoAndLeadsToTheStartPage) {
    TempDir dir;
    WriteHelpPages(dir, {});
    ScriptedPrompter prompter;
    CPhotoApp app(Options(dir, "help"));
    app.ShowHelp("Options.htm", false);
    ASSERT_NE(app.HelpWindow(), nullptr);
    EXPECT_TRUE(prompter.messages.empty()) << "the pages are there, only this one is not";
    QString text = app.HelpWindow()->Browser()->toPlainText();
    // The pages exist but this topic does not, so the browser shows a not-found page naming it
    // instead of a message box.
    EXPECT_TRUE(text.contains("Page not found") && text.contains("\"Options.htm\"")) << text.toStdString();
    app.HelpWindow()->Browser()->home();
    EXPECT_EQ(app.HelpWindow()->Browser()->source().fileName(), "index.htm");
}

TEST(Help, TheOptionsSheetsHelpButtonOpensItsTopic) {
    TempDir dir;
    WriteHelpPages(dir, {"Options.htm"});
    ScriptedPrompter prompter;
    CPhotoApp app(Options(dir, "help"));
    CPhotoEditDlg window;
    window.OpenFolder().CancelStartup();
    prompter.onDialog = [](QDialog& sheet) {
        // The sheet's help button is clicked while the sheet is modal; afterwards m_strHelpTopic
        // must be empty again.
        FindControl<QPushButton>(&sheet, res::ID_HELP)->click();
        return int(QDialog::Rejected);
    };
    FindControl<QAction>(&window, res::ID_OPTIONS)->trigger();
    ASSERT_NE(app.HelpWindow(), nullptr);
    EXPECT_EQ(app.HelpWindow()->Browser()->source().fileName(), "Options.htm");
    EXPECT_EQ(app.m_strHelpTopic, "") << "the topic is the sheet's only while it is open";
}

TEST(Help, TheFolderTaskDialogsOpenTheirTopics) {
    // The backup dialog appears twice because its two buttons lead to different pages.
    struct Case { int command, button; const char* page; } cases[] = {
        {res::ID_SEARCH, res::ID_HELP, "Folder.htm"},
        {res::ID_BACKUP_RESTORE, res::ID_HELP, "BackupRestore.htm"},
        {res::ID_BACKUP_RESTORE, res::IDC_BACKUP_LEARN_MORE, "AboutEXIF.htm"},
    };
    TempDir dir;
    WriteHelpPages(dir, {"Folder.htm", "BackupRestore.htm", "AboutEXIF.htm"});
    ScriptedPrompter prompter;
    CPhotoApp app(Options(dir, "help"));
    CPhotoEditDlg window;
    window.OpenFolder().CancelStartup();
    for (const auto& c : cases) {
        // Replaced on each pass before the trigger, so each dialog clicks its own case's button.
        prompter.onDialog = [&](QDialog& dialog) {
            FindControl<QPushButton>(&dialog, c.button)->click();
            return int(QDialog::Rejected);
        };
        FindControl<QAction>(&window, c.command)->trigger();
        ASSERT_NE(app.HelpWindow(), nullptr) << c.page;
        EXPECT_EQ(app.HelpWindow()->Browser()->source().fileName(), c.page);
    }
    EXPECT_TRUE(prompter.messages.empty());
}

TEST(Help, MissingPagesAreReported) {
    TempDir dir;
    ScriptedPrompter prompter;
    CPhotoApp app(Options(dir, "nohelp"));
    // An empty topic opens the start page, which is why the first message names help/index.htm.
    app.ShowHelp({}, false);
    app.ShowHelp("AboutEXIF.htm", false);
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[0].text,
              "Unable to display help information (help/index.htm)\n"
              "Please make sure this file is in the same folder as\nvantelo.");
    // Both calls fail, but only the first message's text and caption are checked exactly.
    EXPECT_EQ(prompter.messages[0].caption, "");  // the application name
}
