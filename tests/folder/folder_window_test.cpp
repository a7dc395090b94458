// The progress window's gates, the folder choice, and the main window's
// folder commands: Browse for Folder, the two orders, the start-up scan.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <filesystem>
#include <functional>

#include "app/options_file.h"
#include "app/photo_app.h"
#include "backup/backup_file_name.h"
#include "editor/photo_edit_dlg.h"
#include "folder/browse_for_folder.h"
#include "folder/photo_list_box.h"
#include "folder/progress_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

using namespace testing_support;

namespace {

// Collects the box's row texts in row order through text(i), giving an empty list for an empty
// box, so a whole listing can be compared against an expected order in one check.
QStringList Lines(PhotoFilesBox* box) {
    QStringList lines;
    for (int i = 0; i < box->count(); ++i) lines << box->text(i);
    return lines;
}

// Answers the folder choice with `folder`, or cancels it when that is empty.
std::function<int(QDialog&)> ChooseFolder(const std::string& folder) {
    // The folder is copied into the closure because the prompter keeps the handler after this
    // function returns. A dialog that is not a CFolderDialog, or an empty folder, is answered
    // Rejected; otherwise the folder is selected and accepted, and the dialog's own result is
    // returned, which need not be Accepted if the choice refuses it.
    return [folder](QDialog& dialog) {
        auto* choice = dynamic_cast<CFolderDialog*>(&dialog);
        if (!choice || folder.empty()) return int(QDialog::Rejected);
        choice->SelectFolder(folder);
        choice->accept();
        return choice->result();
    };
}

// Three camera photos whose file-name order is not their date order.
struct PhotoFolder {
    // Each PhotoFolder owns a fresh temporary folder. By the dates noted, the date order is c
    // (2001), b (2007), a (2008), the reverse of the name order, so a listing shows which sort was
    // applied.
    TempDir dir;
    PhotoFolder() {
        CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));              // 2008
        CopyTestData("cameras/Sony_HDR-HC3.jpg", dir.File("b.jpg"));           // 2007
        CopyTestData("cameras/Fujifilm_FinePix6900ZOOM.jpg", dir.File("c.jpg"));  // 2001
    }
};

// settingsDir is declared before app on purpose: members are built in declaration order, and app's
// initializer reads settingsDir, so swapping them would hand Options an unbuilt TempDir.
struct App {
    TempDir settingsDir;
    CPhotoApp app;
    App() : app(Options(settingsDir)) {}
    // Both paths lie inside the temporary folder; later tests read "VanteloOptions.dat" back from
    // there to see what the app saved.
    static StartupOptions Options(const TempDir& dir) {
        StartupOptions options;
        options.optionsPath = dir.File("VanteloOptions.dat");
        options.executablePath = dir.File("vantelo");
        return options;
    }
    // Tests change these settings before building a window, so that its start-up sees them.
    AppSettings& Settings() { return app.Settings(); }
};

}  // namespace

TEST(ProgressWindow, AppearsAfterHalfASecondAndShowsOneLineEvery200ms) {
    // The clock starts 256 ms before the 32-bit wrap: 0xFFFFFF00 + 500 wraps to 244, so the
    // window's gates have to work on the unsigned difference of readings, not on their order.
    std::uint32_t now = 0xFFFFFF00u;  // the millisecond clock wraps meanwhile
    // The lambda reads now by reference, so each bump of now is the time the dialog sees on its
    // next call.
    CProgressDlg progress(nullptr, [&] { return now; });
    progress.SetCaption("Scanning directory...");
    // Exactly 500 ms later no window exists; one more millisecond (501) opens it, so the gate
    // needs strictly more than 500 ms.
    now += 500;
    progress.SetText("/photos/1.jpg");
    EXPECT_EQ(progress.Window(), nullptr) << "not before more than 500 ms";
    now += 1;
    progress.SetText("/photos/2.jpg");
    ASSERT_NE(progress.Window(), nullptr);
    EXPECT_TRUE(progress.Window()->isVisible());
    EXPECT_EQ(progress.Window()->windowTitle(), "Scanning directory...");
    auto* text = FindControl<QLineEdit>(progress.Window(), res::IDC_PROGRESS_TEXT);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "/photos/2.jpg");
    EXPECT_EQ(text->cursorPosition(), text->text().size());
    // 199 ms after the last shown line the new text is dropped; at 200 ms it shows, so lines are
    // at least 200 ms apart, with 200 itself allowed.
    now += 199;
    progress.SetText("/photos/3.jpg");
    EXPECT_EQ(text->text(), "/photos/2.jpg") << "too soon: dropped";
    now += 1;
    progress.SetText("/photos/4.jpg");
    EXPECT_EQ(text->text(), "/photos/4.jpg");
    // Once the window exists, a new caption retitles it directly.
    progress.SetCaption("Restoring");
    EXPECT_EQ(progress.Window()->windowTitle(), "Restoring");

    EXPECT_FALSE(progress.IsCancelled());
    // Cancel both marks the task cancelled and hides the window.
    FindControl<QPushButton>(progress.Window(), res::IDCANCEL)->click();
    EXPECT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(progress.Window()->isVisible());
}

// With a total of 0 the expected bar maximum is 0, which a QProgressBar with minimum 0 draws as
// busy, so the value is checked only when a total is known.
TEST(ProgressWindow, CountsOfAKnownTotalOrARunningCount) {
    std::uint32_t now = 0;
    CProgressDlg progress(nullptr, [&] { return now; });
    const struct { int done, total; const char* count; int barMaximum, barValue; } steps[] = {
        {3, 10, "3 of 10", 10, 3},
        {10, 10, "10 of 10", 10, 10},
        {7, 0, "7", 0, 0},  // the total is not known: busy (no value), with the running count
    };
    for (const auto& s : steps) {
        // Each step moves 600 ms on: past the 500 ms gate for the first step, and past the 200 ms
        // line gate for the rest.
        now += 600;
        // The count is set before the text, since SetText is the call seen to open the window, so
        // the count is already in place when the window is checked.
        progress.SetProgress(s.done, s.total);
        progress.SetText("/photos/a.jpg");
        ASSERT_NE(progress.Window(), nullptr);
        auto* bar = progress.Window()->findChild<QProgressBar*>("progressBar");
        auto* count = progress.Window()->findChild<QLabel*>("progressCount");
        ASSERT_TRUE(bar && count);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(count->text(), s.count);
        EXPECT_EQ(bar->maximum(), s.barMaximum);
        if (s.total > 0) {
            EXPECT_EQ(bar->value(), s.barValue);
        }
    }
    EXPECT_EQ(FindControl<QLineEdit>(progress.Window(), res::IDC_PROGRESS_TEXT)->text(), "/photos/a.jpg");
    auto* cancel = FindControl<QPushButton>(progress.Window(), res::IDCANCEL);
    // Cancel must lie within the window and start no higher than the bar's bottom edge, that is,
    // below the bar.
    EXPECT_TRUE(progress.Window()->rect().contains(cancel->geometry())) << "Cancel stays inside the window";
    EXPECT_GE(cancel->y(), progress.Window()->findChild<QProgressBar*>("progressBar")->geometry().bottom());
}

TEST(ProgressWindow, ShortTaskNeverShowsItAndCannotBeCancelled) {
    std::uint32_t now = 1000;
    CProgressDlg progress(nullptr, [&] { return now; });
    // Calls come at 1000, 1100 … 1400, so at most 400 ms pass, under the 500 ms gate: no window is
    // ever built and there is nothing to cancel.
    for (int i = 0; i < 5; ++i, now += 100) progress.SetText("step");
    progress.Finish();
    EXPECT_EQ(progress.Window(), nullptr);
    EXPECT_FALSE(progress.IsCancelled());
}

TEST(FolderChoice, EditBoxRefusesWhatIsNotAFolderAndStaysOpen) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    // Three typed entries, each tried after two wrong ones, make six refusals, and each refusal
    // shows one message box.
    ScriptedPrompter prompter;
    int refusals = 0;
    auto typed = [&](const std::string& text) {
        // text is copied into the handler because the prompter keeps the handler after typed
        // returns.
        prompter.onDialog = [&, text](QDialog& dialog) {
            auto& choice = dynamic_cast<CFolderDialog&>(dialog);
            choice.SelectFolder(dir.Path());
            // One entry is absolute and does not exist; the other is relative, taken in the
            // selected folder, where it does not exist either.
            for (const char* wrong : {"/no/such/folder", "missing"}) {
                choice.SetTypedText(wrong);
                choice.accept();
                // Only a refusal that leaves no chosen folder is counted.
                refusals += choice.result() != QDialog::Accepted && choice.ChosenFolder().empty();
            }
            choice.SetTypedText(text);
            choice.accept();
            return choice.result();
        };
        return BrowseForFolder(nullptr, "Copy to", true);
    };
    EXPECT_EQ(typed(dir.Path()), dir.Path());
    // A relative name is joined to the selected folder and comes back with a trailing separator,
    // while an absolute folder comes back as given.
    EXPECT_EQ(typed("sub"), dir.File("sub/")) << "a relative name is taken in the selected folder";
    EXPECT_EQ(typed("/"), "/") << "the root keeps its one separator";
    EXPECT_EQ(refusals, 6);
    ASSERT_EQ(prompter.messages.size(), 6u);
    EXPECT_EQ(prompter.messages[0].text, "Please choose a valid folder.");
    EXPECT_EQ(prompter.messages[0].caption, "Invalid folder");
    EXPECT_EQ(prompter.messages[0].buttons, platform::MsgButtons::Ok);
}

TEST(FolderChoice, StartsAtTheLastFolderAndGivesNothingOnCancel) {
    // The App is built first because the folder choice opens on the folder held in its settings.
    App app;
    PhotoFolder photos;
    app.Settings().m_strLastFolder = photos.dir.Path();
    ScriptedPrompter prompter;
    prompter.onDialog = [](QDialog& dialog) {
        // Accepting at once returns whatever is selected when the choice opens, here the last
        // folder.
        dialog.accept();  // confirms what is selected when it opens
        return dialog.result();
    };
    EXPECT_EQ(BrowseForFolder(nullptr, "Select", false), photos.dir.Path());
    prompter.onDialog = ChooseFolder("");
    EXPECT_EQ(BrowseForFolder(nullptr, "Select", false), "");
}

TEST(MainWindowFolder, BrowseListsThePhotosAndRemembersTheFolder) {
    App app;
    PhotoFolder photos;
    ScriptedPrompter prompter;
    prompter.onDialog = ChooseFolder(photos.dir.Path());
    CPhotoEditDlg window;
    auto* browse = FindControl<QPushButton>(&window, res::ID_BROWSE_FOLDER);
    ASSERT_NE(browse, nullptr);
    browse->click();

    // Row 0 is current after the scan, and the list follows the date order c, b, a.
    EXPECT_EQ(Lines(window.PhotoListBox()), (QStringList{"c.jpg", "b.jpg", "a.jpg"})) << "by taken date";
    EXPECT_EQ(window.PhotoListBox()->currentRow(), 0);
    EXPECT_EQ(window.FolderBox()->text().toStdString(), photos.dir.Path());
    EXPECT_EQ(app.Settings().m_strLastFolder, photos.dir.Path());
    AppSettings saved;
    // The choice is saved to the options file, not only kept in memory.
    ASSERT_TRUE(LoadSettingsFile(app.settingsDir.File("VanteloOptions.dat"), saved));
    EXPECT_EQ(saved.m_strLastFolder, photos.dir.Path());
    // Path() evidently ends with a separator, since the backup file name is appended to it
    // directly.
    EXPECT_TRUE(std::filesystem::exists(photos.dir.Path() + backup::BackupFileName(photos.dir.Path())));

    // Cancelling the next choice leaves list, settings and folder box as they were.
    window.PhotoListBox()->setCurrentRow(2);
    prompter.onDialog = ChooseFolder("");
    // The menu command carries the same id as the button and the Ctrl+B shortcut; the second
    // dialog counted shows that it opened the choice again.
    QAction* command = FindControl<QAction>(&window, res::ID_BROWSE_FOLDER);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    command->trigger();
    EXPECT_EQ(prompter.dialogs.size(), 2u);
    EXPECT_EQ(Lines(window.PhotoListBox()).size(), 3);
    EXPECT_EQ(window.PhotoListBox()->currentRow(), 2);
    EXPECT_EQ(app.Settings().m_strLastFolder, photos.dir.Path());
    EXPECT_EQ(window.FolderBox()->text().toStdString(), photos.dir.Path());
}

TEST(MainWindowFolder, FolderWithoutPhotosEmptiesListAndFolderBox) {
    App app;
    PhotoFolder photos;
    TempDir empty;
    ScriptedPrompter prompter;
    prompter.onDialog = ChooseFolder(photos.dir.Path());
    CPhotoEditDlg window;
    window.OpenFolder().OnBrowseFolder();
    ASSERT_EQ(window.PhotoListBox()->count(), 3);
    auto* status = FindControl<QLabel>(&window, res::IDC_STATUS_LINE);
    // The status line counts the listed photos; an empty folder gets its own wording.
    EXPECT_EQ(status->text(), "3 photos listed.");
    prompter.onDialog = ChooseFolder(empty.Path());
    window.OpenFolder().OnBrowseFolder();
    EXPECT_EQ(window.PhotoListBox()->count(), 0);
    EXPECT_EQ(window.PhotoListBox()->currentRow(), -1);
    EXPECT_TRUE(window.FolderBox()->text().isEmpty());
    EXPECT_EQ(status->text(), "No photos listed.") << "an empty folder says so";
}

TEST(MainWindowFolder, SortCommandsResortKeepTheCurrentPhotoAndMoveTheCheckMark) {
    App app;
    PhotoFolder photos;
    ScriptedPrompter prompter;
    prompter.onDialog = ChooseFolder(photos.dir.Path());
    CPhotoEditDlg window;
    auto* byDate = FindControl<QAction>(&window, res::ID_SORT_BY_DATE);
    auto* byName = FindControl<QAction>(&window, res::ID_SORT_BY_FILE_NAME);
    ASSERT_TRUE(byDate && byName);
    EXPECT_TRUE(byDate->isChecked());
    EXPECT_FALSE(byName->isChecked());

    window.OpenFolder().OnBrowseFolder();
    window.PhotoListBox()->setCurrentRow(1);  // b.jpg
    // The backed-up blocks order the list: the files are not read again.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) WriteFile(photos.dir.File(name), "not a photo any more");
    // Row 1 is b.jpg in both orders, so the row alone cannot tell; the path check below shows the
    // current photo itself was kept.
    byName->trigger();
    EXPECT_EQ(Lines(window.PhotoListBox()), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(window.PhotoListBox()->currentRow(), 1);
    EXPECT_EQ(window.OpenFolder().Photos().GetPath(window.OpenFolder().Photos().GetCurrent()), photos.dir.File("b.jpg"));
    EXPECT_EQ(app.Settings().m_nSortOrder, 1);
    EXPECT_FALSE(byDate->isChecked());
    EXPECT_TRUE(byName->isChecked());

    // Triggering the order already in force leaves its check mark on and the list unchanged.
    byName->trigger();  // the order in force: nothing at all happens
    EXPECT_TRUE(byName->isChecked());
    EXPECT_EQ(Lines(window.PhotoListBox()), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));

    byDate->trigger();
    EXPECT_EQ(Lines(window.PhotoListBox()), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(window.PhotoListBox()->currentRow(), 1);
    EXPECT_EQ(app.Settings().m_nSortOrder, 0);
}

TEST(MainWindowFolder, AnyOtherStoredOrderChecksFileNameAndEitherCommandResorts) {
    App app;
    // 2 is neither date (0) nor file name (1); such a value checks the file-name command, and
    // triggering it stores 1.
    app.Settings().m_nSortOrder = 2;
    CPhotoEditDlg window;
    auto* byDate = FindControl<QAction>(&window, res::ID_SORT_BY_DATE);
    auto* byName = FindControl<QAction>(&window, res::ID_SORT_BY_FILE_NAME);
    EXPECT_FALSE(byDate->isChecked());
    EXPECT_TRUE(byName->isChecked());
    byName->trigger();  // the list is empty: only the order and the marks change
    EXPECT_EQ(app.Settings().m_nSortOrder, 1);
    EXPECT_TRUE(byName->isChecked());
    EXPECT_EQ(window.PhotoListBox()->count(), 0);
}

TEST(MainWindowFolder, StartUpScansTheLastFolder) {
    App app;
    PhotoFolder photos;
    app.Settings().m_strLastFolder = photos.dir.Path();
    ScriptedPrompter prompter;
    CPhotoEditDlg window;
    window.show();
    // WaitFor polls until the scan has filled the list; the events processed afterwards let any
    // pending dialog show before the prompter's record is checked.
    EXPECT_TRUE(WaitFor([&] { return window.PhotoListBox()->count() == 3; }));
    QApplication::processEvents();
    EXPECT_EQ(prompter.dialogs, std::vector<std::string>{ResourceName(res::IDD_WELCOME).toStdString()})
        << "the welcome first; photos were found: no folder choice";
}

// A restart comes back to the photo last worked on, which the options file keeps.
TEST(MainWindowFolder, StartUpReopensTheLastPhoto) {
    App app;
    PhotoFolder photos;
    // The welcome is turned off so that no dialog comes between start-up and the list.
    app.Settings().m_bShowWelcome = 0;
    app.Settings().m_strLastFolder = photos.dir.Path();
    app.Settings().m_strLastPhoto = photos.dir.File("a.jpg");
    ScriptedPrompter prompter;
    {
        CPhotoEditDlg window;
        window.show();
        ASSERT_TRUE(WaitFor([&] { return window.PhotoListBox()->count() == 3; }));
        // a.jpg was the stored last photo, and in date order it is row 2.
        EXPECT_EQ(window.PhotoListBox()->currentRow(), 2) << "a.jpg, the last by date";
        window.PhotoListBox()->setCurrentRow(1);
        // Closing, still inside the scope, saves the newly current photo before the options file
        // is read back below.
        window.close();
    }
    AppSettings saved;
    ASSERT_TRUE(LoadSettingsFile(app.settingsDir.File("VanteloOptions.dat"), saved));
    EXPECT_EQ(saved.m_strLastPhoto, photos.dir.File("b.jpg"));
}

// What a photo or folder handed over from the desktop or a second start opens.
TEST(MainWindowFolder, AnOpenedPhotoOpensItsFolderWithItCurrent) {
    App app;
    PhotoFolder photos, others;
    ScriptedPrompter prompter;
    CPhotoEditDlg window;
    // The start-up scan is cancelled, so only the OpenPath calls below change the list.
    window.OpenFolder().CancelStartup();

    ASSERT_TRUE(window.OpenFolder().OpenPath(photos.dir.File("b.jpg")));
    EXPECT_EQ(Lines(window.PhotoListBox()), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(window.PhotoListBox()->currentRow(), 1);
    EXPECT_EQ(window.FolderBox()->text().toStdString(), photos.dir.Path());
    EXPECT_EQ(app.Settings().m_strLastFolder, photos.dir.Path());

    // Dropping Path()'s trailing separator gives the folder as another program might hand it over;
    // the folder box shows it back with the separator.
    std::string folderWithoutSlash = others.dir.Path().substr(0, others.dir.Path().size() - 1);
    ASSERT_TRUE(window.OpenFolder().OpenPath(folderWithoutSlash));
    EXPECT_EQ(window.FolderBox()->text().toStdString(), others.dir.Path());
    EXPECT_EQ(window.PhotoListBox()->currentRow(), 0);

    // A path that does not exist returns false and leaves list and folder box as they were, with
    // no dialog shown.
    EXPECT_FALSE(window.OpenFolder().OpenPath(photos.dir.File("gone.jpg")));
    EXPECT_EQ(window.FolderBox()->text().toStdString(), others.dir.Path()) << "nothing there: the list stays";
    EXPECT_TRUE(prompter.dialogs.empty());
}

TEST(MainWindowFolder, StartUpOpensTheFolderChoiceWhenThereIsNothingToList) {
    // Both with no last folder and with a last folder holding no photos, start-up opens the folder
    // choice; WaitFor waits for any dialog at all.
    for (bool hasFolder : {false, true}) {
        App app;
        app.Settings().m_bShowWelcome = 0;
        TempDir empty;
        if (hasFolder) app.Settings().m_strLastFolder = empty.Path();
        ScriptedPrompter prompter;
        CPhotoEditDlg window;
        window.show();
        EXPECT_TRUE(WaitFor([&] { return !prompter.dialogs.empty(); })) << "last folder: " << hasFolder;
    }
}

TEST(FolderChoice, AFolderWhoseNameIsNotUtf8IsChosenByItsBytes) {
    TempDir dir;
    // The name is kept as raw bytes; decodeName gives the text the tree is expected to show for
    // those bytes.
    std::string odd = dir.File("caf\xE9");  // a Latin-1 name
    std::filesystem::create_directory(odd);
    QString shown = QFile::decodeName(QByteArray("caf\xE9"));
    ScriptedPrompter prompter;
    prompter.onDialog = [&](QDialog& dialog) {
        auto& choice = dynamic_cast<CFolderDialog&>(dialog);
        choice.SelectFolder(dir.Path());
        auto* tree = dialog.findChild<QTreeView*>("folderTree");
        QModelIndex parent = tree->currentIndex();
        tree->expand(parent);
        QAbstractItemModel* model = tree->model();
        QModelIndexList found =
            model->rowCount(parent) ? model->match(model->index(0, 0, parent), Qt::DisplayRole, shown) : QModelIndexList();
        if (found.isEmpty()) return int(QDialog::Rejected);
        tree->setCurrentIndex(found.front());
        choice.accept();
        return choice.result();
    };
    // The choice returns the folder's original bytes plus a separator, not the shown text.
    EXPECT_EQ(BrowseForFolder(nullptr, "Select", false), odd + "/") << "picked in the tree by its shown name";
    prompter.onDialog = [&](QDialog& dialog) {
        auto& choice = dynamic_cast<CFolderDialog&>(dialog);
        choice.SelectFolder(odd);
        choice.accept();
        return choice.result();
    };
    EXPECT_EQ(BrowseForFolder(nullptr, "Copy to", true), odd + "/") << "the edit box showing the selection";
    EXPECT_TRUE(prompter.messages.empty());
}

TEST(MainWindowFolder, StartUpReopensALastFolderWhoseNameIsNotUtf8) {
    App app;
    TempDir dir;
    std::string odd = dir.File("caf\xE9/");
    std::filesystem::create_directory(odd);
    CopyTestData("cameras/Canon_40D.jpg", odd + "a.jpg");
    AppSettings stored;
    stored.m_strLastFolder = odd;
    stored.m_bShowWelcome = 0;
    // The folder name is written to and loaded from the options file first, so start-up reads it
    // back from the file.
    ASSERT_TRUE(SaveSettingsFile(app.settingsDir.File("VanteloOptions.dat"), stored));
    ASSERT_TRUE(app.app.LoadSettings());
    ScriptedPrompter prompter;
    CPhotoEditDlg window;
    window.show();
    EXPECT_TRUE(WaitFor([&] { return window.PhotoListBox()->count() == 1; }));
    QApplication::processEvents();
    EXPECT_TRUE(prompter.dialogs.empty()) << "no folder choice";
}

// A close button only, and tied to the window they belong to, so that the
// window manager keeps them with it.
TEST(DialogLook, DialogsHaveACloseButtonOnlyAndStayWithTheirWindow) {
    QWidget owner;
    // The owner is shown so that it has a native window for the dialogs to be tied to.
    owner.show();
    std::vector<std::string> looked;
    auto look = [&](QWidget* dialog, const char* what) {
        ASSERT_NE(dialog, nullptr) << what;
        looked.push_back(what);
        Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << what;
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << what;
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) << what;
        // winId() creates the native window, so windowHandle() is non-null and its transient
        // parent can be checked.
        dialog->winId();
        ASSERT_NE(dialog->windowHandle(), nullptr) << what;
        EXPECT_EQ(dialog->windowHandle()->transientParent(), owner.windowHandle()) << what;
    };

    std::uint32_t now = 0;
    CProgressDlg progress(&owner, [&] { return now; });
    // 501 ms passes the 500 ms gate, so the progress window exists to be checked.
    now += 501;
    progress.SetText("step");
    look(progress.Window(), "progress");
    progress.Finish();
    {
        ScriptedPrompter prompter;
        prompter.onDialog = [&](QDialog& dialog) {
            look(&dialog, "folder choice");
            return int(QDialog::Rejected);
        };
        BrowseForFolder(&owner, "Select", false);
    }
    // The desktop's own message box, closed as soon as it shows.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        look(box, "message");
        if (box) box->close();
    });
    platform::ShowMessage(&owner, "text", "caption");
    EXPECT_EQ(looked, (std::vector<std::string>{"progress", "folder choice", "message"}));
}

// The list box shows the photo list itself: after every change of the list its
// lines are the list's names, a line whose name changed is drawn again, and
// only the user's own choice of a line is reported.
TEST(PhotoListBox, FollowsEveryChangeOfTheList) {
    folder::PhotoList list;
    PhotoFilesBox box;
    PhotoListBoxView view;
    // The view is tied to both sides: to the box here, and to the list through SetView, so that
    // each list change reaches the box.
    view.Attach(&box, &list);
    list.SetView(&view);
    QSignalSpy chosen(&box, &PhotoFilesBox::currentRowChanged);
    QSignalSpy redrawn(box.model(), &QAbstractItemModel::dataChanged);
    auto lines = [&] {
        QStringList out;
        for (int row = 0; row < box.model()->rowCount(); ++row)
            out << box.model()->index(row, 0).data().toString();
        return out;
    };

    list.AppendAll({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
    list.Append("/p/d.jpg");
    EXPECT_EQ(lines(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    list.SetCurrent(2);
    EXPECT_EQ(box.currentRow(), 2);
    list.RemoveAt(1);
    EXPECT_EQ(lines(), (QStringList{"a.jpg", "c.jpg", "d.jpg"}));
    // Removing row 1, before the current row 2, moves the current row to 1 so it stays on the same
    // photo.
    EXPECT_EQ(box.currentRow(), 1) << "the current line stays on c.jpg";
    list.ReplaceAt(2, "/p/e.jpg");
    EXPECT_EQ(lines(), (QStringList{"a.jpg", "c.jpg", "e.jpg"}));
    // Exactly one redraw after all these changes: appending and removing send none, and ReplaceAt
    // redraws just row 2.
    ASSERT_EQ(redrawn.count(), 1);
    EXPECT_EQ(redrawn[0][0].value<QModelIndex>().row(), 2);
    // SetCurrent and RemoveAt both moved the current row, yet no choice was reported.
    EXPECT_EQ(chosen.count(), 0) << "changes the list made are not the user's choice";

    // Only this change, made on the box itself, is reported, once, with row 0, and exactly one row
    // is selected.
    box.setCurrentRow(0);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 0);
    EXPECT_EQ(box.selectionModel()->selectedRows().size(), 1);
    // Clearing the list empties the box and leaves no current row (-1).
    list.Clear();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentRow(), -1);
}
