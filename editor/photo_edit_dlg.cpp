#include "editor/photo_edit_dlg.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "app/photo_app.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

constexpr const char* kMainTitle = "Nabrel Photo Vantelo";

struct FieldRow {
    int enableId;
    const char* label;
    int fieldId;
    bool multiLine;
};

// Left to right: the enable box, then its field, one row each.
constexpr FieldRow kFieldRows[] = {
    {res::IDC_KEYWORDS_ON, "&Keywords:", res::IDC_KEYWORDS, false},
    {res::IDC_CAPTION_ON, "&Caption:", res::IDC_CAPTION, true},
    {res::IDC_GRADE_ON, "&Grade:", res::IDC_GRADE, false},
    {res::IDC_SEQUENCE_ON, "Se&quence number:", res::IDC_SEQUENCE, false},
    {res::IDC_FILE_NAME_ON, "&File Name:", res::IDC_FILE_NAME, false},
};

}  // namespace

CPhotoEditDlg::CPhotoEditDlg(QWidget* parent) : QDialog(parent) {
    SetResourceId(this, res::IDD_PHOTO_EDIT);
    setWindowTitle(kMainTitle);
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    CreateMenu();
    CreateControls();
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
}

void CPhotoEditDlg::CreateControls() {
    DialogUnits du(this);
    int top = m_menu->sizeHint().height();
    auto place = [&](QWidget* w, int x, int y, int width, int height) {
        QRect r = du.Rect(x, y, width, height);
        w->setGeometry(r.translated(0, top));
    };
    m_folder = new QLineEdit(this);
    SetResourceId(m_folder, res::IDC_FOLDER);
    m_folder->setReadOnly(true);
    place(m_folder, 7, 7, 220, 12);
    auto* browse = new QPushButton(tr("..."), this);
    SetResourceId(browse, res::ID_BROWSE_FOLDER);
    place(browse, 231, 7, 16, 12);
    m_list = new QListWidget(this);
    SetResourceId(m_list, res::IDC_PHOTO_LIST);
    place(m_list, 7, 23, 240, 110);
    int y = 140;
    for (const FieldRow& row : kFieldRows) {
        auto* enable = new QCheckBox(tr(row.label), this);
        SetResourceId(enable, row.enableId);
        place(enable, 7, y, 80, 12);
        QWidget* field = row.multiLine ? static_cast<QWidget*>(new QPlainTextEdit(this))
                                       : static_cast<QWidget*>(new QLineEdit(this));
        SetResourceId(field, row.fieldId);
        int height = row.multiLine ? 40 : 12;
        place(field, 90, y, 157, height);
        y += height + 4;
    }
    auto* save = new QPushButton(tr("&Save Changes"), this);
    SetResourceId(save, res::ID_SAVE_CHANGES);
    save->setEnabled(false);
    place(save, 187, y + 2, 60, 14);
    QRect last = du.Rect(0, 0, 254, y + 22);
    setMinimumSize(last.width(), last.height() + top);
    resize(minimumSize());
}

void CPhotoEditDlg::resizeEvent(QResizeEvent* event) {
    // A dialog has no main-window frame, so the menu bar is kept across its top by hand.
    m_menu->setGeometry(0, 0, width(), m_menu->sizeHint().height());
    QDialog::resizeEvent(event);
}

void CPhotoEditDlg::OnHelp() {
    if (CPhotoApp* app = CPhotoApp::Instance()) app->ShowHelp({}, false);
}

void CPhotoEditDlg::closeEvent(QCloseEvent* event) {
    if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
    event->accept();
    // Not QDialog::closeEvent: it closes through reject(), which belongs to Revert here.
    done(QDialog::Rejected);
}

void CPhotoEditDlg::reject() {
    // Esc belongs to Revert; only a close request ends the window.
}
