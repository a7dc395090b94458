// The main window's controls (dialog 102, 228 x 212 dialog units below its
// menu). Their places are chosen so that the window's layout rules
// (AddLayoutRules) move and stretch them as the window grows.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "editor/photo_edit_dlg.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

struct FieldRow {
    int enableId;
    const char* label;
    int fieldId;
    int x, y, w, h;  // the field; its enable box sits at the row's left
};

// Grade and Sequence number share a row, so that the rule between them can
// share the extra width.
constexpr FieldRow kFieldRows[] = {
    {res::IDC_KEYWORDS_ON, "&Keywords:", res::IDC_KEYWORDS, 67, 110, 132, 12},
    {res::IDC_CAPTION_ON, "&Caption:", res::IDC_CAPTION, 67, 125, 132, 30},
    {res::IDC_GRADE_ON, "&Grade:", res::IDC_GRADE, 67, 158, 20, 12},
    {res::IDC_FILE_NAME_ON, "&File Name:", res::IDC_FILE_NAME, 67, 173, 132, 12},
};

}  // namespace

void CPhotoEditDlg::CreateControls() {
    DialogUnits du(this);
    int top = m_menu->sizeHint().height();
    auto place = [&](QWidget* w, int id, int x, int y, int width, int height) {
        if (id != -1) SetResourceId(w, id);
        w->setGeometry(du.Rect(x, y, width, height).translated(0, top));
    };
    auto iconButton = [&](int id, QStyle::StandardPixmap icon, const QString& name, int x, int y, int h) {
        auto* b = new QPushButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setAccessibleName(name);
        place(b, id, x, y, 16, h);
        return b;
    };
    place(new QLabel(tr("Folder:"), this), -1, 7, 3, 60, 8);
    m_folder = new QLineEdit(this);
    m_folder->setReadOnly(true);
    place(m_folder, res::IDC_FOLDER, 7, 11, 192, 12);
    iconButton(res::ID_BROWSE_FOLDER, QStyle::SP_DirOpenIcon, tr("Browse for Folder"), 205, 11, 12);
    place(new QLabel(tr("Photo Files:"), this), -1, 7, 26, 60, 8);
    m_list = new PhotoFilesBox(this);
    place(m_list, res::IDC_PHOTO_LIST, 7, 35, 192, 70);
    iconButton(res::ID_PREVIOUS_PHOTO, QStyle::SP_ArrowUp, tr("Previous"), 205, 35, 14);
    iconButton(res::ID_NEXT_PHOTO, QStyle::SP_ArrowDown, tr("Next"), 205, 51, 14);
    // Level with the list's bottom, so that it goes down with it.
    iconButton(res::ID_DELETE_PHOTO, QStyle::SP_TrashIcon, tr("Delete"), 205, 91, 14);

    for (const FieldRow& row : kFieldRows) {
        place(new QCheckBox(tr(row.label), this), row.enableId, 7, row.y + 1, 58, 10);
        QWidget* field = row.fieldId == res::IDC_CAPTION ? static_cast<QWidget*>(new QPlainTextEdit(this))
                                                        : static_cast<QWidget*>(new QLineEdit(this));
        place(field, row.fieldId, row.x, row.y, row.w, row.h);
    }
    place(new QCheckBox(tr("Se&quence number:"), this), res::IDC_SEQUENCE_ON, 90, 159, 87, 10);
    place(new QLineEdit(this), res::IDC_SEQUENCE, 179, 158, 20, 12);
    iconButton(res::ID_TOGGLE_FILE_NAME, QStyle::SP_BrowserReload, tr("Toggle File Name"), 205, 173, 12);

    auto* save = new QPushButton(tr("&Save Changes"), this);
    save->setEnabled(false);
    save->setDefault(true);
    place(save, res::ID_SAVE_CHANGES, 7, 192, 64, 14);
    // Empty unless something needs saying that must not stop the user's work.
    m_statusLine = new QLabel(this);
    m_statusLine->setWordWrap(true);
    place(m_statusLine, res::IDC_STATUS_LINE, 75, 191, 78, 16);
    auto* revert = new QPushButton(tr("Revert"), this);
    revert->setEnabled(false);
    place(revert, res::ID_REVERT, 157, 192, 64, 14);

    QSize client = du.Rect(0, 0, 228, 212).size();
    setMinimumSize(client.width(), client.height() + top);
    resize(minimumSize());
}
