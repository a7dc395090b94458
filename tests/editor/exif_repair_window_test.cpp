// The main window with photos another program stripped of their EXIF data:
// the question, the report, the look at the list on activation, the batch
// backup and restore, and the notice of a backup that cannot be written; and
// photos listed through links, saved and repaired where they lie.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <sys/stat.h>

#include "app/current_settings.h"
#include "app/options_file.h"
#include "app/photo_app.h"
#include "backup/backup_file_name.h"
#include "folder/backup_restore_dlg.h"
#include "folder/folder_scan.h"
#include "editor/photo_edit_dlg.h"
#include "metadata/jpeg_file.h"
#include "platform/file_status.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/main_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// A failed read is a non-fatal test failure; the object is returned as ReadPhotoExif left it.
metadata::ExifData ExifOf(const std::string& path) {
    metadata::ExifData exif;
    EXPECT_TRUE(metadata::ReadPhotoExif(path, exif));
    return exif;
}

// A photo without keywords reads as an empty string.
std::string Keywords(const std::string& path) { return ExifOf(path).GetKeywords().value_or(""); }

// Read, change, write back, so the camera fields and other tags of the photo stay as they were.
void SetKeywords(const std::string& path, const std::string& keywords) {
    metadata::ExifData exif = ExifOf(path);
    exif.SetKeywords(keywords);
    ASSERT_TRUE(metadata::WritePhotoExif(path, exif));
}

// jpegtran with -copy none keeps the image but copies no extra markers, so the output is the photo
// without its EXIF data. The path is single-quoted for the shell, and the tool must be installed.
std::string Stripped(const std::string& path) {
    std::string output;
    EXPECT_TRUE(RunCommand("jpegtran -copy none '" + path + "'", output)) << "needs jpegtran (libjpeg-turbo-progs)";
    return output;
}

platform::FileStatus StatusOf(const std::string& path) {
    platform::FileStatus status;
    EXPECT_TRUE(platform::GetFileStatus(path, status));
    return status;
}

// Moves only the modification time; a negative count makes the file look older, a positive one
// newer.
void ShiftModified(const std::string& path, int seconds) {
    platform::FileStatus status = StatusOf(path);
    status.modified += seconds;
    platform::SetFileTimes(path, status);
}

struct RepairWindow : ::testing::Test {
    // The options file lives in the temporary folder, so settings saved by the app can be read
    // back from there.
    RepairWindow() : app(Options()) {
        setenv("XDG_DATA_HOME", dir.File(".data").c_str(), 1);
        AppSettings& settings = CurrentSettings();
        settings.m_nSortOrder = 1;  // by file name
        settings.m_bFastLoad = 0;
        settings.m_bAutoName = 0;
        // The last folder is the temporary folder; the batch dialog test expects it as its default
        // target.
        settings.m_strLastFolder = dir.Path();
    }

    StartupOptions Options() {
        StartupOptions options;
        options.optionsPath = dir.File(".options.dat");
        return options;
    }

    std::string CaptionedPhoto(const std::string& name, const std::string& keywords) {
        std::string path = CopyTestData("cameras/Canon_40D.jpg", dir.File(name));
        SetKeywords(path, keywords);
        return path;
    }

    // The program sees the folder once, then another program strips the photos.
    void VisitThenStrip(const std::vector<std::string>& photos, const std::string& folder = {}) {
        // A separate window scans the folder while the photos still have EXIF data, so their data
        // is backed up. It is destroyed when this helper returns, before the stripping happens.
        CPhotoEditDlg seen;
        seen.OpenFolder().ScanFolderWithProgress(folder.empty() ? dir.Path() : folder);
        for (const std::string& path : photos) {
            // Each photo is replaced by its stripped copy, and its time is set 30 seconds back.
            WriteFile(path, Stripped(path));
            ShiftModified(path, -30);
        }
    }

    std::string StrippedPhoto(const std::string& name, const std::string& keywords) {
        std::string path = CaptionedPhoto(name, keywords);
        VisitThenStrip({path});
        return path;
    }

    void Open() {
        window = OpenActiveMainWindow();
        ASSERT_TRUE(window);
        window->OpenFolder().ScanFolderWithProgress(dir.Path());
    }

    // Answers the repair question with a click, the box checked or not.
    void AnswerRepair(int button, bool remember) {
        // Any other dialog is accepted untouched. The repair dialog gets its remember box set and
        // then the given button clicked, and the result that click left is returned.
        prompter.onDialog = [=](QDialog& dialog) {
            if (dialog.objectName() != ResourceName(res::IDD_REPAIR)) return int(QDialog::Accepted);
            FindControl<QCheckBox>(&dialog, res::IDC_REMEMBER_ANSWER)->setChecked(remember);
            FindControl<QPushButton>(&dialog, button)->click();
            return dialog.result();
        };
    }

    void Activate() {
        // Clearing the active window first makes the later activation a real change, so the window
        // gets an activation event even if it was already active.
        QApplication::setActiveWindow(nullptr);
        QApplication::processEvents();
        QApplication::setActiveWindow(window.get());
        // QTRY_VERIFY waits until activation has arrived; the next processEvents lets any work
        // queued by the activation handler run before the test checks.
        QTRY_VERIFY(window->isActiveWindow());
        QApplication::processEvents();
    }

    // "p.jpg" in the folder, a link to the photo kept in a folder beside it.
    std::string LinkedPhoto(const std::string& keywords) {
        std::filesystem::create_directory(dir.File("originals"));
        std::string photo = CaptionedPhoto("originals/p.jpg", keywords);
        // The link target is relative, so it resolves against the link's own folder: dir/p.jpg
        // leads to dir/originals/p.jpg. The returned path is the real photo, not the link.
        EXPECT_EQ(symlink("originals/p.jpg", dir.File("p.jpg").c_str()), 0);
        return photo;
    }
    // Reads the link's own text, which only exists while p.jpg is still a symbolic link.
    std::string LinkTarget() { return std::filesystem::read_symlink(dir.File("p.jpg")).string(); }

    std::vector<std::string> Dialogs() { return prompter.dialogs; }
    QString Field(int id) { return FindControl<QLineEdit>(window.get(), id)->text(); }
    QStringList ListNames() { return ListedNames(*window); }

    TempDir dir;
    CPhotoApp app;
    ScriptedPrompter prompter;
    std::unique_ptr<CPhotoEditDlg> window;
};

// Names as std::string, since the prompter records the dialogs it showed as std::string.
const std::string kRepairDialog = ResourceName(res::IDD_REPAIR).toStdString();
const std::string kRepairedDialog = ResourceName(res::IDD_REPAIRED).toStdString();

}  // namespace

TEST_F(RepairWindow, NoWithRememberWritesNothingAndNeverAsksAgain) {
    std::string photo = StrippedPhoto("p.jpg", "kept");
    std::string before = ReadFile(photo);
    QStringList offered;
    // Records the names the repair dialog offers, then answers No with the remember box checked.
    prompter.onDialog = [&](QDialog& dialog) {
        auto* list = FindControl<QListWidget>(&dialog, res::IDC_REPAIR_FILES);
        for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
        FindControl<QCheckBox>(&dialog, res::IDC_REMEMBER_ANSWER)->setChecked(true);
        FindControl<QPushButton>(&dialog, res::IDNO)->click();
        return dialog.result();
    };
    Open();
    EXPECT_EQ(Dialogs(), std::vector<std::string>{kRepairDialog});
    EXPECT_EQ(offered, QStringList{"p.jpg"});
    EXPECT_EQ(ReadFile(photo), before) << "declined: nothing written";
    // The remembered answer shows up both in memory and in the options file written to disk.
    EXPECT_EQ(CurrentSettings().m_strRestoreExif, "Never");
    AppSettings saved;
    ASSERT_TRUE(LoadSettingsFile(dir.File(".options.dat"), saved));
    EXPECT_EQ(saved.m_strRestoreExif, "Never");

    window->OpenFolder().ScanFolderWithProgress(dir.Path());
    // The photo now looks changed; with the setting at Never it still must not be offered.
    ShiftModified(photo, 10);
    Activate();
    EXPECT_EQ(Dialogs().size(), 1u) << "never asked again";
    EXPECT_EQ(ReadFile(photo), before);
}

TEST_F(RepairWindow, YesWithRememberRepairsAndTheSettingBecomesAlways) {
    std::string photo = StrippedPhoto("p.jpg", "kept");
    // Kept to compare with after the repair: restoring EXIF data must not change the file's time,
    // down to nanoseconds.
    platform::FileStatus stripped = StatusOf(photo);
    AnswerRepair(res::IDYES, true);
    Open();
    EXPECT_EQ(Keywords(photo), "kept");
    EXPECT_EQ(StatusOf(photo).modified, stripped.modified);
    EXPECT_EQ(StatusOf(photo).modifiedNs, stripped.modifiedNs);
    EXPECT_EQ(CurrentSettings().m_strRestoreExif, "Always");
    // The form shows the repaired keywords, not the stripped state that was scanned first.
    EXPECT_EQ(Field(res::IDC_KEYWORDS), "kept") << "the form shows the repaired photo";
}

TEST_F(RepairWindow, AlwaysRepairsWithoutAskingAndReports) {
    std::string a = CaptionedPhoto("a.jpg", "first");
    std::string b = CaptionedPhoto("b.jpg", "second");
    VisitThenStrip({a, b});
    // Set after the visit, so the initial scan does not repair anything; only the window opened
    // below does.
    CurrentSettings().m_strRestoreExif = "Always";
    QString report;
    prompter.onDialog = [&](QDialog& dialog) {
        report = FindControl<QPlainTextEdit>(&dialog, res::IDC_REPAIRED_FILES)->toPlainText();
        return int(QDialog::Accepted);
    };
    Open();
    EXPECT_EQ(Dialogs(), std::vector<std::string>{kRepairedDialog});
    // The report ends each name with a newline, so splitting leaves a trailing empty string;
    // sorting puts it first and makes the check independent of order.
    QStringList lines = report.split('\n');
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"", "a.jpg", "b.jpg"})) << "one name a line, in the order they were met";
    EXPECT_EQ(Keywords(a), "first");
    EXPECT_EQ(Keywords(b), "second");
}

TEST_F(RepairWindow, DeclinedPhotoIsOfferedAgainOnlyOnceItChanges) {
    std::string photo = StrippedPhoto("p.jpg", "kept");
    AnswerRepair(res::IDNO, false);
    Open();
    EXPECT_EQ(Dialogs().size(), 1u);
    // Without the remember box, No leaves the setting at Ask.
    EXPECT_EQ(CurrentSettings().m_strRestoreExif, "Ask");
    Activate();
    window->OpenFolder().ScanFolderWithProgress(dir.Path());
    // A declined photo whose file and time are unchanged is not offered again, on activation or on
    // a rescan.
    EXPECT_EQ(Dialogs().size(), 1u) << "same file, same time: not offered again";

    // Ten seconds later counts as a change, so the next activation asks again, and Yes repairs it.
    ShiftModified(photo, 10);
    AnswerRepair(res::IDYES, false);
    Activate();
    EXPECT_EQ(Dialogs().size(), 2u);
    EXPECT_EQ(Keywords(photo), "kept");
}

TEST_F(RepairWindow, ActivationDropsVanishedPhotosAndReloadsAChangedOneKeepingTypedText) {
    std::string a = CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));
    // Two different camera samples, so a.jpg and b.jpg have distinct content.
    std::string b = CopyTestData("cameras/Nikon_D70.jpg", dir.File("b.jpg"));
    SetKeywords(a, "old");
    Open();
    ASSERT_EQ(ListNames(), (QStringList{"a.jpg", "b.jpg"}));
    auto* caption = FindControl<QPlainTextEdit>(window.get(), res::IDC_CAPTION);
    caption->setFocus();
    // Unsaved text in the caption, which the reload on activation must keep.
    QTest::keyClicks(caption, "typed here");

    // b.jpg vanishes and a.jpg changes on disk with a newer time; activation must drop the first
    // and reload the second.
    std::filesystem::remove(b);
    SetKeywords(a, "changed elsewhere");
    ShiftModified(a, 20);
    Activate();
    EXPECT_EQ(ListNames(), QStringList{"a.jpg"});
    EXPECT_EQ(Field(res::IDC_KEYWORDS), "changed elsewhere");
    EXPECT_EQ(caption->toPlainText(), "typed here") << "the user's unsaved text stays";
    // The kept caption is still unsaved, so saving stays enabled.
    EXPECT_TRUE(FindControl<QPushButton>(window.get(), res::ID_SAVE_CHANGES)->isEnabled());
}

TEST_F(RepairWindow, WithNeverActivationOnlyReloadsTheChangedCurrentPhoto) {
    std::string a = CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));
    std::string b = CopyTestData("cameras/Nikon_D70.jpg", dir.File("b.jpg"));
    // With Never, activation does not prune vanished photos, yet the current photo is still
    // reloaded when it changes.
    CurrentSettings().m_strRestoreExif = "Never";
    Open();
    std::filesystem::remove(b);
    SetKeywords(a, "changed elsewhere");
    ShiftModified(a, 20);
    Activate();
    EXPECT_EQ(ListNames(), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(Field(res::IDC_KEYWORDS), "changed elsewhere");
}

TEST_F(RepairWindow, BatchBackupRestoreCountsWhatItDidAndRestoresTheSetting) {
    std::filesystem::create_directory(dir.File("sub"));
    std::string loose = CaptionedPhoto("sub/loose.jpg", "one");
    std::string locked = CaptionedPhoto("sub/locked.jpg", "two");
    // Only the subfolder is visited before stripping, so its two photos have backups.
    VisitThenStrip({loose, locked}, dir.File("sub/"));
    // A read-only file that the batch cannot restore, giving the one failure in the report.
    chmod(locked.c_str(), 0444);
    CopyTestData("cameras/Pentax_K10D.jpg", dir.File("top.jpg"));
    CurrentSettings().m_strRestoreExif = "Never";
    Open();
    // The scan of the top folder lists only top.jpg; the subfolder's photos are reached only by
    // the batch with subfolders on.
    ASSERT_EQ(ListNames(), QStringList{"top.jpg"});
    CopyTestData("cameras/Canon_40D.jpg", dir.File("sub/new.jpg"));  // never seen: backed up

    prompter.onDialog = [&](QDialog& dialog) {
        // Any other dialog is rejected. The batch dialog must default to the last folder with
        // subfolders checked before Process is clicked.
        if (dialog.objectName() != ResourceName(res::IDD_BACKUP_RESTORE)) return int(QDialog::Rejected);
        EXPECT_EQ(FindControl<QLineEdit>(&dialog, res::IDC_TARGET_FOLDER)->text().toStdString(), dir.Path());
        EXPECT_TRUE(FindControl<QCheckBox>(&dialog, res::IDC_PROCESS_SUBFOLDERS)->isChecked());
        FindControl<QPushButton>(&dialog, res::IDC_PROCESS)->click();
        return dialog.result();
    };
    window->OpenFolder().OnBackupRestore();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].caption, "Processing Complete");
    // Counts for this setup: new.jpg is the one new photo backed up; loose.jpg and locked.jpg are
    // the two missing data; only loose.jpg is restored, and locked.jpg fails.
    EXPECT_EQ(prompter.messages[0].text,
              "- 1 photo(s) had new EXIF data (now backed up).\n"
              "\n- 2 photo(s) were missing EXIF data (1 restored).\n"
              "\n- 1 photo(s) could not be restored (possibly\n  because the files are marked read-only)\n");
    EXPECT_EQ(Keywords(loose), "one");
    EXPECT_TRUE(ExifOf(locked).IsEmpty());
    // The batch leaves the restore setting as it found it, and it neither adds to the list nor
    // opens other dialogs.
    EXPECT_EQ(CurrentSettings().m_strRestoreExif, "Never");
    EXPECT_EQ(ListNames(), QStringList{"top.jpg"}) << "the batch lists nothing";
    EXPECT_EQ(Dialogs(), std::vector<std::string>{ResourceName(res::IDD_BACKUP_RESTORE).toStdString()});
}

TEST_F(RepairWindow, BackupRestoreKeepsTheUserOnTheirPhoto) {
    // Each photo's keywords equal its own file name, so the form shows which photo is current.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) CaptionedPhoto(name, name);
    Open();
    window->PhotoListBox()->setCurrentRow(1);
    prompter.onDialog = [&](QDialog& dialog) {
        if (dialog.objectName() != ResourceName(res::IDD_BACKUP_RESTORE)) return int(QDialog::Rejected);
        FindControl<QPushButton>(&dialog, res::IDC_PROCESS)->click();
        return dialog.result();
    };
    window->OpenFolder().OnBackupRestore();
    EXPECT_EQ(window->PhotoListBox()->currentRow(), 1);
    // After processing, row 1 is still selected and the form still shows b.jpg's data.
    EXPECT_EQ(FindControl<QLineEdit>(window.get(), res::IDC_KEYWORDS)->text(), "b.jpg");
}

TEST_F(RepairWindow, BackupThatCannotBeWrittenIsSaidOnceWithoutABox) {
    CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));
    // A directory where the backup file would go makes writing the backup fail.
    std::filesystem::create_directory(dir.File(backup::BackupFileName(dir.Path())));
    Open();
    auto* status = FindControl<QLabel>(window.get(), res::IDC_STATUS_LINE);
    // The failure goes to the status line with the folder in its tooltip, and no message box
    // opens.
    EXPECT_TRUE(status->text().startsWith("This folder's EXIF backup could not be saved: ")) << status->text().toStdString();
    EXPECT_TRUE(status->toolTip().contains(QString::fromStdString(dir.Path())));
    EXPECT_TRUE(prompter.messages.empty());
    window->OpenFolder().ScanFolderWithProgress(dir.Path());
    // A second scan of the same folder does not repeat the notice; the line just counts the
    // photos.
    EXPECT_EQ(status->text(), "1 photo listed.") << "told once for this folder; then the line counts the photos";
}

TEST_F(RepairWindow, CancelledBatchKeepsTheDialogOpenWithoutAReport) {
    std::string setting = "Ask";
    std::uint32_t now = 0;
    bool offeredForgotten = false;
    // The dialog is run directly with hooks: restoreSetting points at a local string, and the scan
    // hook replaces the real folder scan.
    CBackupRestoreDlg::Hooks hooks;
    hooks.restoreSetting = &setting;
    hooks.forgetOffered = [&] { offeredForgotten = true; };
    hooks.progressClock = [&] { return now += 1000; };  // the progress window shows at once
    std::string during;
    hooks.scan = [&](const std::string&, bool, folder::ScanObserver& observer) {
        // Captures the setting while the scan runs, to show the batch switches it for its
        // duration.
        during = setting;
        EXPECT_FALSE(observer.OnProgress("first")) << "not cancelled yet";
        QWidget* progress = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == ResourceName(res::IDD_PROGRESS)) progress = w;
        ASSERT_NE(progress, nullptr);
        // Cancel on the progress window must make the next progress call report that the scan
        // should stop.
        FindControl<QPushButton>(progress, res::IDCANCEL)->click();
        EXPECT_TRUE(observer.OnProgress("second")) << "the scan is told to stop";
    };
    CBackupRestoreDlg dialog(nullptr, dir.Path(), hooks);
    FindControl<QPushButton>(&dialog, res::IDC_PROCESS)->click();
    // During the batch the setting is switched to Always without confirmation; afterwards it
    // returns to Ask, and the offered photos are forgotten.
    EXPECT_EQ(during, "Always - no confirm");
    EXPECT_TRUE(offeredForgotten);
    EXPECT_EQ(setting, "Ask");
    EXPECT_TRUE(prompter.messages.empty()) << "no report";
    // A cancelled batch shows no report and leaves the dialog open, not busy, enabled, and still
    // set to the chosen folder.
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, res::IDC_TARGET_FOLDER)->text().toStdString(), dir.Path())
        << "the folder stays chosen";
}

// Each dialog's folder choice asks for the folder of its own task.
TEST_F(RepairWindow, TheFolderChoiceAsksForTheFolderToBackUpAndRestore) {
    // The folder button opens a chooser; the prompter gathers every label text and rejects, so
    // only the prompt is checked.
    std::string setting = "Ask";
    CBackupRestoreDlg::Hooks hooks;
    hooks.restoreSetting = &setting;
    CBackupRestoreDlg dialog(nullptr, dir.Path(), hooks);
    QStringList texts;
    prompter.onDialog = [&](QDialog& shown) {
        for (QLabel* label : shown.findChildren<QLabel*>()) texts << label->text();
        return int(QDialog::Rejected);
    };
    FindControl<QPushButton>(&dialog, res::IDC_CHOOSE_FOLDER)->click();
    EXPECT_EQ(texts, QStringList{"Select the folder whose photos to back up and restore:"});
}

TEST_F(RepairWindow, SaveThroughALinkWritesThePhotoItLeadsToAndKeepsTheLink) {
    std::string photo = LinkedPhoto("kept");
    // Set an hour back, so a save that rewrote the time would show in the comparison.
    ShiftModified(photo, -3600);
    platform::FileStatus before = StatusOf(photo);
    Open();
    ASSERT_EQ(ListNames(), QStringList{"p.jpg"});
    auto* caption = FindControl<QPlainTextEdit>(window.get(), res::IDC_CAPTION);
    caption->setFocus();
    QTest::keyClicks(caption, "Harbour at dawn");
    // Ctrl+S with focus in the caption saves through the link p.jpg.
    QTest::keyClick(caption, Qt::Key_S, Qt::ControlModifier);

    // Saving writes the target in originals and leaves p.jpg a symbolic link, with the time, mode
    // and other keywords kept and no message shown.
    EXPECT_EQ(LinkTarget(), "originals/p.jpg") << "the link is still a link";
    EXPECT_EQ(ExifOf(photo).GetCaption().value_or(""), "Harbour at dawn");
    EXPECT_EQ(Keywords(photo), "kept");
    EXPECT_EQ(StatusOf(photo).modified, before.modified);
    EXPECT_EQ(StatusOf(photo).mode, before.mode);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(ListNames(), QStringList{"p.jpg"});
}

TEST_F(RepairWindow, StrippedPhotoBehindALinkIsRepairedWhereItLies) {
    std::string photo = LinkedPhoto("kept");
    // The visit backs up the target through the link, then the target itself is stripped.
    VisitThenStrip({photo});
    platform::FileStatus stripped = StatusOf(photo);
    QStringList offered;
    prompter.onDialog = [&](QDialog& dialog) {
        auto* list = FindControl<QListWidget>(&dialog, res::IDC_REPAIR_FILES);
        for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
        FindControl<QPushButton>(&dialog, res::IDYES)->click();
        return dialog.result();
    };
    Open();
    // The question offers the name as listed, the link's name, while the repair writes the target
    // in place and keeps its time and the link.
    EXPECT_EQ(offered, QStringList{"p.jpg"});
    EXPECT_EQ(LinkTarget(), "originals/p.jpg");
    EXPECT_EQ(Keywords(photo), "kept");
    EXPECT_EQ(StatusOf(photo).modified, stripped.modified);
    EXPECT_EQ(StatusOf(photo).modifiedNs, stripped.modifiedNs);
    EXPECT_EQ(Field(res::IDC_KEYWORDS), "kept");
}
