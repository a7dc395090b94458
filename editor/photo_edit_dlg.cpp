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
#include <QTimer>
#include <vector>

#include "app/about_dlg.h"
#include "app/current_settings.h"
#include "app/photo_app.h"
#include "app/welcome_dlg.h"
#include "editor/main_window_tips.h"
#include "editor/tool_tip_control.h"
#include "platform/prompts.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

constexpr const char* kMainTitle = "Nabrel Photo Vantelo";
constexpr int kFullDecodeDelayMs = 200;
constexpr int kBackupMergeDelayMs = 3000;

template <typename Slot>
QTimer* SingleShotTimer(QObject* owner, int delayMs, Slot slot) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(delayMs);
    QObject::connect(timer, &QTimer::timeout, owner, slot);
    return timer;
}

enum MenuIndex { kNoMenu, kFileMenu, kEditMenu, kViewMenu, kHelpMenu };

// One command, or a separator (id 0), in the order its menu shows it.
struct CommandRow {
    MenuIndex menu;
    int id;
    const char* text;
    QList<QKeySequence> keys;
};

const std::vector<CommandRow>& CommandRows() {
    using K = QKeySequence;
    static const std::vector<CommandRow> rows = {
        {kFileMenu, res::ID_BROWSE_FOLDER, "Browse for &Folder...", {K(Qt::CTRL | Qt::Key_B)}},
        {kFileMenu, res::ID_SEARCH, "Sea&rch...", {}},
        {kFileMenu, res::ID_BACKUP_RESTORE, "&Backup/Restore EXIF...", {}},
        {kFileMenu, res::ID_COPY_PHOTOS, "&Copy photos in list...", {}},
        {kFileMenu, res::ID_MOVE_PHOTOS, "&Move photos in list...", {}},
        {kFileMenu, res::ID_DELETE_PHOTOS, "D&elete photos in list...", {}},
        {kFileMenu, 0, nullptr, {}},
        {kFileMenu, res::ID_SAVE_CHANGES, "&Save Changes", {K(Qt::CTRL | Qt::Key_S)}},
        {kFileMenu, 0, nullptr, {}},
        {kFileMenu, res::ID_OPTIONS, "&Options...", {}},
        {kFileMenu, 0, nullptr, {}},
        {kFileMenu, res::ID_APP_EXIT, "E&xit", {K(Qt::ALT | Qt::Key_F4)}},
        {kEditMenu, res::ID_PREVIOUS_PHOTO, "&Previous Photo",
         {K(Qt::Key_PageUp), K(Qt::CTRL | Qt::Key_Comma), K(Qt::CTRL | Qt::Key_U)}},
        {kEditMenu, res::ID_NEXT_PHOTO, "&Next Photo",
         {K(Qt::Key_PageDown), K(Qt::CTRL | Qt::Key_Period), K(Qt::CTRL | Qt::Key_J)}},
        {kEditMenu, 0, nullptr, {}},
        {kEditMenu, res::ID_REVERT, "Re&vert", {K(Qt::Key_Escape)}},
        {kEditMenu, res::ID_DELETE_PHOTO, "&Delete Photo", {K(Qt::CTRL | Qt::Key_D)}},
        {kEditMenu, 0, nullptr, {}},
        {kEditMenu, res::ID_ROTATE_LEFT, "Rotate &Left", {K(Qt::CTRL | Qt::Key_L)}},
        {kEditMenu, res::ID_ROTATE_RIGHT, "Rotate &Right", {K(Qt::CTRL | Qt::Key_R)}},
        {kEditMenu, res::ID_TOGGLE_NEEDS_WORK, "Needs &Work", {K(Qt::CTRL | Qt::Key_W)}},
        {kEditMenu, res::ID_TOGGLE_NUMBERING, "&Numbering On/Off", {K(Qt::CTRL | Qt::Key_N)}},
        {kEditMenu, res::ID_TOGGLE_FILE_NAME, "Toggle &File Name", {K(Qt::CTRL | Qt::Key_F)}},
        {kEditMenu, 0, nullptr, {}},
        {kEditMenu, res::ID_EDIT_EXTERNALLY, "&Edit Externally", {K(Qt::CTRL | Qt::Key_E)}},
        {kViewMenu, res::ID_VIEW_EXIF_INFO, "View EXIF &Info", {K(Qt::CTRL | Qt::Key_I)}},
        {kViewMenu, 0, nullptr, {}},
        // The menu names the bracket keys, so they zoom too.
        {kViewMenu, res::ID_ZOOM_IN, "Preview Zoom In\tCtrl+[",
         {K(Qt::ALT | Qt::Key_Equal), K(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Plus), K(Qt::ALT | Qt::Key_Clear),
          K(Qt::CTRL | Qt::Key_BracketLeft)}},
        {kViewMenu, res::ID_ZOOM_OUT, "Preview Zoom Out\tCtrl+]",
         {K(Qt::ALT | Qt::Key_Minus), K(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Minus),
          K(Qt::CTRL | Qt::Key_Clear), K(Qt::CTRL | Qt::Key_BracketRight)}},
        {kViewMenu, 0, nullptr, {}},
        // Check marks, not a radio group: the order in force decides which one shows.
        {kViewMenu, res::ID_SORT_BY_DATE, "Sort Photos by Taken &Date", {}},
        {kViewMenu, res::ID_SORT_BY_FILE_NAME, "Sort Photos by &File Name", {}},
        {kHelpMenu, res::ID_HELP_CONTENTS, "&Help", {K(Qt::Key_F1)}},
        // Also here: the window menu, where it would stand too, belongs to the window manager.
        {kHelpMenu, res::ID_ABOUT, "&About...", {}},
        {kNoMenu, res::ID_INSERT_RIGHTS_NOTICE, "", {K(Qt::ALT | Qt::Key_C)}},
        {kNoMenu, res::ID_PAN_LEFT, "", {K(Qt::ALT | Qt::Key_Left)}},
        {kNoMenu, res::ID_PAN_RIGHT, "", {K(Qt::ALT | Qt::Key_Right)}},
        {kNoMenu, res::ID_PAN_UP, "", {K(Qt::ALT | Qt::Key_Up)}},
        {kNoMenu, res::ID_PAN_DOWN, "", {K(Qt::ALT | Qt::Key_Down)}},
    };
    return rows;
}

void ShowHelpContents() {
    if (CPhotoApp* app = CPhotoApp::Instance()) app->ShowHelp({}, false);
}

// Once the window is up, before the last folder is scanned.
void ShowWelcome(QWidget* owner) {
    AppSettings& settings = CurrentSettings();
    if (!settings.m_bShowWelcome) return;
    CWelcomeDlg welcome(owner, settings.m_bShowWelcome, [] {
        if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
    });
    if (platform::Prompts().RunDialog(welcome) == QDialog::Accepted && welcome.HelpWanted()) ShowHelpContents();
}

}  // namespace

CPhotoEditDlg::CPhotoEditDlg(QWidget* parent)
    : QDialog(parent), m_form(*this, m_state, FormHooks()), m_openFolder(FolderHooks()) {
    SetResourceId(this, res::IDD_PHOTO_EDIT);
    setWindowTitle(kMainTitle);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The menus first: the controls are placed below the menu bar's height.
    CreateActions();
    CreateControls();
    // The buttons beside the fields run the same commands as the menus.
    for (int id : {res::ID_BROWSE_FOLDER, res::ID_PREVIOUS_PHOTO, res::ID_NEXT_PHOTO, res::ID_DELETE_PHOTO,
                   res::ID_TOGGLE_FILE_NAME, res::ID_SAVE_CHANGES, res::ID_REVERT}) {
        for (auto* button : findChildren<QPushButton*>(ResourceName(id)))
            connect(button, &QPushButton::clicked, m_actions[id], &QAction::trigger);
    }
    m_openFolder.Attach({this, m_list, m_folder, m_statusLine},
                        {m_actions[res::ID_BROWSE_FOLDER], m_actions[res::ID_SEARCH], m_actions[res::ID_BACKUP_RESTORE],
                         m_actions[res::ID_COPY_PHOTOS], m_actions[res::ID_MOVE_PHOTOS],
                         m_actions[res::ID_DELETE_PHOTOS], m_actions[res::ID_SORT_BY_DATE],
                         m_actions[res::ID_SORT_BY_FILE_NAME]});
    m_photo.show = [this](const PreviewImage* image) {
        if (m_preview) m_preview->SetImage(image);
    };
    // After a load at one eighth, the full decode follows once the stepping has paused.
    m_fullDecodeTimer = SingleShotTimer(this, kFullDecodeDelayMs, [this] { LoadCurrentPhoto(false); });
    m_placement.LayOutControls();
    m_preview = std::make_unique<CPreviewDlg>(this);
    connect(m_preview.get(), &CPreviewDlg::commandRequested, this, &CPhotoEditDlg::OnCommand);
    connect(m_preview.get(), &CPreviewDlg::activationShared, &m_placement, &CWindowPlacement::looksActive);
    m_preview->SetImage(nullptr);
    m_placement.Place(*m_preview);
    // Merged while the user pauses, the journal never grows to a size whose
    // merge would hold up a save.
    m_backupMergeTimer =
        SingleShotTimer(this, kBackupMergeDelayMs, [this] { m_openFolder.Backups().MergeInBackground(); });
    m_form.Connect(m_preview.get());
    m_tips = CreateMainWindowTips(this);
    // The window manager draws the captions; what follows the windows' shared
    // activation here is whether tips show: never while another program is active.
    connect(&m_placement, &CWindowPlacement::looksActive, m_tips,
            [this](bool active) { m_tips->Activate(active && ShowsTips(CurrentSettings().m_nToolTips)); });
    SetMainWindowTipMode(*m_tips, this, CurrentSettings().m_nToolTips);
    // Keys pass through this window before any control of it or of the preview takes them.
    for (QWidget* owner : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_preview.get())}) {
        owner->installEventFilter(this);
        for (QWidget* child : owner->findChildren<QWidget*>()) child->installEventFilter(this);
    }
}

CPhotoEditDlg::~CPhotoEditDlg() = default;

// What the open folder asks of the photo being edited.
COpenFolder::Hooks CPhotoEditDlg::FolderHooks() {
    return {
        .leavePhoto = [this] { return QuerySaveChanges(); },
        .dropEdits = [this] { m_state.Revert(); m_form.ShowState(); },
        .selectPhoto = [this] { OnSelectPhoto(); },
        .currentPath = [this] { return m_strPath; },
        .reloadPhoto = [this](bool always) { ReloadPhoto(always); },
        .listCleared = [this] { m_photo.Prefetcher().Clear(); },
        .folderChosen = [this] { m_state.ForgetPrevious(); },
        .focusFirstField = [this] { m_form.FocusFirstField(); },
        .showWelcome = [this] { ShowWelcome(this); },
    };
}

// What the form asks of the window.
CPhotoForm::Hooks CPhotoEditDlg::FormHooks() {
    return {
        .photoLoaded = [this] { return IsPhotoLoaded(); },
        .updateAutoName = [this] { UpdateAutoName(); },
        .nameSelection = [this] { return MakeAutoName({.wantSelection = true}); },
        .listPosition = [this] {
            const folder::PhotoList& photos = m_openFolder.Photos();
            return CPhotoForm::ListPosition{photos.GetCount(), photos.GetCurrent()};
        },
        .canViewExifInfo = [this] { return IsPhotoLoaded() && HasExifInfo(m_openFolder.Backups(), m_strPath); },
        .save = [this] { OnSaveChanges(); },
        .focusNext = [this] { focusNextChild(); },
    };
}

// The menu bar and every command of the window, in its menu's order, each
// reaching OnCommand; the open folder connects its own commands as it attaches.
void CPhotoEditDlg::CreateActions() {
    m_menu = new QMenuBar(this);
    SetResourceId(m_menu, res::IDR_MAIN_MENU);
    QMenu* menus[] = {nullptr, m_menu->addMenu(tr("&File")), m_menu->addMenu(tr("&Edit")),
                      m_menu->addMenu(tr("&View")), m_menu->addMenu(tr("&Help"))};
    for (const CommandRow& row : CommandRows()) {
        QMenu* menu = menus[row.menu];
        if (row.id == 0) {
            menu->addSeparator();
            continue;
        }
        auto* action = new QAction(tr(row.text), this);
        SetResourceId(action, row.id);
        action->setShortcuts(row.keys);
        if (menu) menu->addAction(action);
        else addAction(action);
        m_actions[row.id] = action;
        connect(action, &QAction::triggered, this, [this, id = row.id] { OnCommand(id); });
        if (!row.keys.isEmpty()) m_shortcutActions.push_back(action);
    }
    for (int id : {res::ID_SORT_BY_DATE, res::ID_SORT_BY_FILE_NAME}) m_actions[id]->setCheckable(true);
}

// The commands on the window, the current photo and the preview, from a menu,
// a key, a button or the preview's own menu. The folder's commands are the
// open folder's own, connected when it attaches.
void CPhotoEditDlg::OnCommand(int id) {
    switch (id) {
        case res::ID_APP_EXIT: close(); break;
        case res::ID_OPTIONS: OnOptions(); break;
        case res::ID_HELP_CONTENTS: ShowHelpContents(); break;
        case res::ID_ABOUT: {
            CAboutDlg about(this, QStringLiteral(VANTELO_VERSION));
            platform::Prompts().RunDialog(about);
            m_form.UpdateControls();
            break;
        }
        case res::ID_SAVE_CHANGES: OnSaveChanges(); break;
        case res::ID_PREVIOUS_PHOTO: StepBy(-1); break;
        case res::ID_NEXT_PHOTO: StepBy(1); break;
        case res::ID_REVERT: OnRevert(); break;
        case res::ID_DELETE_PHOTO: OnDeletePhoto(); break;
        case res::ID_ROTATE_LEFT: RotateBy(270); break;
        case res::ID_ROTATE_RIGHT: RotateBy(90); break;
        case res::ID_TOGGLE_NEEDS_WORK:
            if (!IsPhotoLoaded()) break;
            m_state.current.needsWork = !m_state.current.needsWork;
            m_form.ShowState();
            m_form.UpdateControls();
            break;
        case res::IDC_NEEDS_WORK: m_form.OnNeedsWorkClicked(); break;
        case res::ID_TOGGLE_NUMBERING: m_form.OnToggleNumbering(); break;
        case res::ID_TOGGLE_FILE_NAME: OnToggleFileName(); break;
        // The photo leaves the program with the user's changes saved or dropped.
        case res::ID_EDIT_EXTERNALLY: if (IsPhotoLoaded() && QuerySaveChanges()) EditExternally(this, m_strPath); break;
        case res::ID_INSERT_RIGHTS_NOTICE: InsertRightsNotice(this, m_form.FocusedControlId(), m_timeTaken); break;
        case res::ID_VIEW_EXIF_INFO: ShowExifInfo(this, m_openFolder.Backups(), m_strPath); break;
        case res::ID_ZOOM_IN: m_preview->ZoomIn(); break;
        case res::ID_ZOOM_OUT: m_preview->ZoomOut(); break;
        case res::ID_PAN_LEFT: m_preview->Pan(kPanLeft); break;
        case res::ID_PAN_RIGHT: m_preview->Pan(kPanRight); break;
        case res::ID_PAN_UP: m_preview->Pan(kPanUp); break;
        case res::ID_PAN_DOWN: m_preview->Pan(kPanDown); break;
        default: break;
    }
}

void CPhotoEditDlg::resizeEvent(QResizeEvent* event) {
    // A dialog has no main-window frame, so the menu bar is kept across its top by hand.
    m_menu->setGeometry(0, 0, width(), m_menu->sizeHint().height());
    QDialog::resizeEvent(event);
    m_placement.OnSizeChanged();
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
