#include "editor/photo_edit_dlg.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "app/about_dlg.h"
#include "app/current_settings.h"
#include "app/photo_app.h"
#include "app/welcome_dlg.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

constexpr const char* kMainTitle = "Nabrel Photo Vantelo";

}  // namespace

CPhotoEditDlg::CPhotoEditDlg(QWidget* parent) : QDialog(parent) {
    // The last folder is scanned as soon as the window is up; its backup
    // file is read and the folder listed meanwhile. Not while the Welcome box
    // would wait for the user first: the listing would be out of date.
    const AppSettings& settings = CurrentSettings();
    m_backups.Preload(settings.m_strLastFolder);
    if (!settings.m_strLastFolder.empty() && !settings.m_bShowWelcome) m_listingAhead.Start(settings.m_strLastFolder);
    SetResourceId(this, res::IDD_PHOTO_EDIT);
    setWindowTitle(kMainTitle);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    CreateMenu();
    CreateControls();
    InitFolderCommands();
    InitRepairCommands();
    InitBulkFileCommands();
    InitPhotoLoading();
    InitPlacementAndPreview();
    CreateEditingCommands();
    CompleteMenu();
    SetToolTipMode(CurrentSettings().m_nToolTips);
    // Keys pass through this window before any control of it or of the preview takes them.
    for (QWidget* owner : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_preview.get())}) {
        owner->installEventFilter(this);
        for (QWidget* child : owner->findChildren<QWidget*>()) child->installEventFilter(this);
    }
}

CPhotoEditDlg::~CPhotoEditDlg() = default;

void CPhotoEditDlg::CreateMenu() {
    m_menu = new QMenuBar(this);
    SetResourceId(m_menu, res::IDR_MAIN_MENU);
    QMenu* file = m_menu->addMenu(tr("&File"));
    QAction* exit = file->addAction(tr("E&xit"));
    SetResourceId(exit, res::ID_APP_EXIT);
    exit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(exit, &QAction::triggered, this, &QDialog::close);
    QMenu* help = m_menu->addMenu(tr("&Help"));
    QAction* helpItem = help->addAction(tr("&Help"));
    SetResourceId(helpItem, res::ID_HELP_CONTENTS);
    helpItem->setShortcut(QKeySequence(Qt::Key_F1));
    connect(helpItem, &QAction::triggered, this, &CPhotoEditDlg::OnHelp);
    // Also here: the window menu, where it would stand too, belongs to the window manager.
    QAction* about = help->addAction(tr("&About..."));
    SetResourceId(about, res::ID_ABOUT);
    connect(about, &QAction::triggered, this, &CPhotoEditDlg::OnAbout);
}

// The commands that other parts of the window created without a menu place.
void CPhotoEditDlg::CompleteMenu() {
    QAction* exit = FindControl<QAction>(this, res::ID_APP_EXIT);
    auto* file = qobject_cast<QMenu*>(exit->parent());
    auto* options = new QAction(tr("&Options..."), file);
    SetResourceId(options, res::ID_OPTIONS);
    connect(options, &QAction::triggered, this, &CPhotoEditDlg::OnOptions);
    file->insertAction(exit, options);
    file->insertSeparator(exit);

    // The menu names the bracket keys, so they zoom too.
    auto* view = qobject_cast<QMenu*>(m_sortByDate->parent());
    const struct { int id; const char* text; QKeySequence key; } zoom[] = {
        {res::ID_ZOOM_IN, "Preview Zoom In\tCtrl+[", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
        {res::ID_ZOOM_OUT, "Preview Zoom Out\tCtrl+]", QKeySequence(Qt::CTRL | Qt::Key_BracketRight)},
    };
    for (const auto& z : zoom) {
        QAction* action = FindControl<QAction>(this, z.id);
        action->setText(tr(z.text));
        action->setShortcuts(action->shortcuts() << z.key);
        view->insertAction(m_sortByDate, action);
    }
    view->insertSeparator(m_sortByDate);
}

void CPhotoEditDlg::OnAbout() {
    CAboutDlg about(this, QStringLiteral(VANTELO_VERSION));
    platform::Prompts().RunDialog(about);
    UpdateControls();
}

// Once the window is up, before the last folder is scanned.
void CPhotoEditDlg::ShowWelcome() {
    AppSettings& settings = CurrentSettings();
    if (!settings.m_bShowWelcome) return;
    m_listingAhead.Drop();
    CWelcomeDlg welcome(this, settings.m_bShowWelcome, [] {
        if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
    });
    if (platform::Prompts().RunDialog(welcome) == QDialog::Accepted && welcome.HelpWanted()) OnHelp();
}

// File menu commands that work on a folder go together, after Browse for Folder.
void CPhotoEditDlg::InsertFileCommand(QAction* action, int afterId) {
    QAction* exit = FindControl<QAction>(this, res::ID_APP_EXIT);
    auto* file = exit ? qobject_cast<QMenu*>(exit->parent()) : nullptr;
    QAction* after = FindControl<QAction>(this, afterId);
    if (!file || !file->actions().contains(after)) {
        addAction(action);
        return;
    }
    QList<QAction*> items = file->actions();
    int at = items.indexOf(after) + 1;
    file->insertAction(at < items.size() ? items[at] : nullptr, action);
}

void CPhotoEditDlg::resizeEvent(QResizeEvent* event) {
    // A dialog has no main-window frame, so the menu bar is kept across its top by hand.
    m_menu->setGeometry(0, 0, width(), m_menu->sizeHint().height());
    QDialog::resizeEvent(event);
    m_placement.OnSizeChanged();
}

void CPhotoEditDlg::OnHelp() {
    if (CPhotoApp* app = CPhotoApp::Instance()) app->ShowHelp({}, false);
}

void CPhotoEditDlg::closeEvent(QCloseEvent* event) {
    if (!QuerySaveChanges()) {
        event->ignore();
        return;
    }
    if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
    event->accept();
    // Not QDialog::closeEvent: it closes through reject(), which belongs to Revert here.
    done(QDialog::Rejected);
}

void CPhotoEditDlg::reject() {
    // Esc is Revert; only a close request ends the window.
    OnRevert();
}
