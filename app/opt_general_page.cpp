/*
 * Lays out the General page and moves settings between its controls and an AppSettings record.
 * Each checkbox in kFlagBoxes maps to an int field through a member pointer, so InitPage and OnOK
 * handle all of them in one loop; the editor path, restore choice and tool-tip mode are handled
 * one by one. InitPage reads the record given at construction, which the page holds by reference,
 * so that record must still exist when InitPage runs. OnOK writes into whatever record it is
 * given.
 */
#include "app/opt_general_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "app/page_fit.h"
#include "app/photo_app.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

// Ids of the two editor radio buttons in m_editorChoice.
enum EditorChoice { kDefaultEditor = 0, kNamedEditor = 1 };
// Ids of the three restore buttons in m_restoreChoice.
enum RestoreChoice { kRestoreAlways = 0, kRestoreNever = 1, kRestoreAsk = 2 };

struct FlagBox {
    int id;
    const char* text;
    // Member pointer to the setting the box shows: a nonzero value is checked, and OnOK stores 1
    // or 0.
    std::int32_t AppSettings::*setting;
    int x, y;
};

constexpr FlagBox kFlagBoxes[] = {
    {res::IDC_ADVANCE_ON_SAVE, "Advance to next photo when changes are saved", &AppSettings::m_bAdvanceOnSave, 14, 15},
    {res::IDC_COPY_CAPTION, "Copy previously entered caption to new photos", &AppSettings::m_bCopyCaption, 14, 26},
    {res::IDC_COPY_KEYWORDS, "Copy previously entered keywords to new photos", &AppSettings::m_bCopyKeywords, 14, 37},
    {res::IDC_AUTO_NAME, "Auto-generate new file name", &AppSettings::m_bAutoName, 14, 63},
    {res::IDC_LIMIT_64, "Limit file names to 64 characters", &AppSettings::m_bLimit64, 14, 85},
    {res::IDC_FAST_LOAD, "Fast image loading (slightly lower quality preview when zoomed in)", &AppSettings::m_bFastLoad,
     14, 252},
    {res::IDC_FAST_SCALE, "Fast image scaling (slightly lower quality preview when zoomed out)",
     &AppSettings::m_bFastScale, 14, 263},
};

// Only the exact texts Always and Never are recognised. Any other text maps to Ask, so the page
// shows Ask for it and OK then writes "Ask".
int RestoreChoiceOf(const std::string& text) {
    if (text == "Always") return kRestoreAlways;
    if (text == "Never") return kRestoreNever;
    return kRestoreAsk;
}

// The inverse of RestoreChoiceOf. A checkedId of -1, returned when no button is checked, also
// gives Ask.
const char* RestoreText(int choice) {
    switch (choice) {
        case kRestoreAlways: return "Always";
        case kRestoreNever: return "Never";
        default: return "Ask";
    }
}

// The font's average width can fall short of a text's.
template <typename T>
T* RoomForText(T* control) {
    // Widens the control to its size hint when that is larger and never narrows it; the height
    // stays as placed.
    control->resize(std::max(control->width(), control->sizeHint().width()), control->height());
    return control;
}

}  // namespace

COptGeneralPage::COptGeneralPage(QWidget* parent, const AppSettings& settings) : QWidget(parent), m_initial(settings) {
    SetResourceId(this, res::IDD_OPT_GENERAL);
    PlaceControls();
}

void COptGeneralPage::PlaceControls() {
    DialogUnits du(this);
    // Every group box is 246 units wide from x 7; only its title, top and height vary.
    auto group = [&](const char* title, int y, int h) {
        PlaceControl(new QGroupBox(tr(title), this), 0, du.Rect(7, y, 246, h));
    };
    // Notes are indented to x 26, below the checkbox at x 14 that precedes them.
    auto note = [&](const char* text, int y) { RoomForText(PlaceControl(new QLabel(tr(text), this), 0, du.Rect(26, y, 220, 8))); };
    group(" Automated Helpers ", 4, 46);
    group(" File Names ", 54, 56);
    group(" External Image Editing Program ", 114, 42);
    group(" EXIF Data ", 160, 44);
    group(" Tool Tips ", 208, 28);
    group("Other", 240, 38);
    for (const FlagBox& box : kFlagBoxes)
        RoomForText(PlaceControl(new QCheckBox(tr(box.text), this), box.id, du.Rect(box.x, box.y, 230, 10)));
    note("(To customize the format of this file name, see the Auto-name Format tab.)", 74);
    note("(Use this option if you might burn a CD-ROM or CD-RW with your photos.)", 96);
    PlaceEditorChoice(du);
    PlaceRestoreAndTipChoices(du);
    // The minimum size is set before FitPageWidth, and the path width below is computed from
    // minimumWidth after it.
    setMinimumSize(du.Rect(0, 0, 260, 284).size());
    FitPageWidth(this, du);
    // The path reaches to its group's right edge.
    m_editorPath->resize(minimumWidth() - du.X(14) - m_editorPath->x(), m_editorPath->height());
}

void COptGeneralPage::PlaceEditorChoice(const DialogUnits& du) {
    // The desktop's default application is what the file manager's Open gives.
    m_editorChoice = new QButtonGroup(this);
    auto* useDefault = RoomForText(PlaceControl(
        new QRadioButton(tr("Use Default (same as right-clicking a file in the file manager and selecting Open)"), this),
        res::IDC_EDITOR_DEFAULT, du.Rect(14, 125, 232, 10)));
    auto* specify = PlaceControl(new QRadioButton(tr("Specify:"), this), res::IDC_EDITOR_SPECIFY, du.Rect(14, 139, 44, 10));
    RoomForText(specify);
    m_editorChoice->addButton(useDefault, kDefaultEditor);
    m_editorChoice->addButton(specify, kNamedEditor);
    m_editorPath = PlaceControl(new QLineEdit(this), res::IDC_EDITOR_PATH, du.Rect(60, 138, 186, 12));
    // The path cannot be typed; it changes only through Specify's program chooser or through
    // Default.
    m_editorPath->setReadOnly(true);
    connect(useDefault, &QRadioButton::clicked, this, &COptGeneralPage::OnDefaultEditor);
    connect(specify, &QRadioButton::clicked, this, &COptGeneralPage::OnSpecifyEditor);
}

void COptGeneralPage::PlaceRestoreAndTipChoices(const DialogUnits& du) {
    RoomForText(PlaceControl(new QLabel(tr("Restore EXIF data if removed by other programs:"), this), 0,
                             du.Rect(14, 171, 230, 8)));
    m_restoreChoice = new QButtonGroup(this);
    const struct { int id; const char* text; int choice; int x; } restore[] = {
        {res::IDC_RESTORE_ALWAYS, "Always", kRestoreAlways, 14},
        {res::IDC_RESTORE_NEVER, "Never", kRestoreNever, 58},
        {res::IDC_RESTORE_ASK, "Ask", kRestoreAsk, 102},
    };
    for (const auto& r : restore) {
        auto* button = PlaceControl(new QPushButton(tr(r.text), this), r.id, du.Rect(r.x, 183, 40, 14));
        button->setCheckable(true);
        // The group is exclusive, so these checkable push buttons behave like radio buttons.
        m_restoreChoice->addButton(button, r.choice);
    }
    auto* learn = PlaceControl(new QPushButton(tr("Learn more..."), this), res::IDC_GENERAL_LEARN_MORE,
                               du.Rect(186, 183, 60, 14));
    connect(learn, &QPushButton::clicked, this, [] {
        // Opens the EXIF help page through the running application; with no application object,
        // nothing happens.
        if (CPhotoApp* app = CPhotoApp::Instance()) app->ShowHelp("AboutEXIF.htm", false);
    });

    m_toolTipChoice = new QButtonGroup(this);
    const struct { int id; const char* text; int mode; int x; } tips[] = {
        {res::IDC_TOOLTIPS_NONE, "No ToolTips", 0, 14},
        {res::IDC_TOOLTIPS_TERSE, "Terse ToolTips", 1, 90},
        {res::IDC_TOOLTIPS_VERBOSE, "Verbose ToolTips", 2, 166},
    };
    for (const auto& t : tips) {
        auto* button = RoomForText(PlaceControl(new QRadioButton(tr(t.text), this), t.id, du.Rect(t.x, 220, 74, 10)));
        m_toolTipChoice->addButton(button, t.mode);
        // Clicks set m_nToolTips directly, and OnOK stores that field, not the group's checked id.
        connect(button, &QRadioButton::clicked, this, [this, mode = t.mode] { m_nToolTips = mode; });
    }
}

void COptGeneralPage::InitPage() {
    for (const FlagBox& box : kFlagBoxes) FindControl<QCheckBox>(this, box.id)->setChecked(m_initial.*(box.setting) != 0);
    m_strEditor = m_initial.m_strEditor;
    // An empty stored path selects Default; any other path selects Specify.
    m_editorChoice->button(m_strEditor.empty() ? kDefaultEditor : kNamedEditor)->setChecked(true);
    ShowEditorPath();
    // RestoreChoiceOf only returns ids that have buttons, so this lookup never yields null.
    m_restoreChoice->button(RestoreChoiceOf(m_initial.m_strRestoreExif))->setChecked(true);
    // A mode the page does not know checks no button, and stays unless one is clicked.
    m_nToolTips = m_initial.m_nToolTips;
    if (QAbstractButton* mode = m_toolTipChoice->button(m_nToolTips)) mode->setChecked(true);
}

void COptGeneralPage::OnOK(AppSettings& settings) const {
    // Every box is written back, so a stored value of 5, for example, becomes 1 after OK.
    for (const FlagBox& box : kFlagBoxes) settings.*(box.setting) = FindControl<QCheckBox>(this, box.id)->isChecked();
    // No choice of its own is stored: an empty path means the default editor.
    settings.m_strEditor = m_strEditor;
    settings.m_strRestoreExif = RestoreText(m_restoreChoice->checkedId());
    settings.m_nToolTips = m_nToolTips;
}

void COptGeneralPage::OnSpecifyEditor() {
    // If the chooser is cancelled, an existing path is kept and Specify stays checked. With no
    // path yet, Default is checked again, so the buttons stay in agreement with m_strEditor.
    std::optional<std::string> program = platform::Prompts().ChooseProgram(this, "Select Image Editing Program");
    if (program) {
        m_strEditor = *program;
    } else if (m_strEditor.empty()) {
        m_editorChoice->button(kDefaultEditor)->setChecked(true);
    }
    ShowEditorPath();
}

void COptGeneralPage::OnDefaultEditor() {
    // Choosing Default discards the named path, which OK then stores as empty.
    m_strEditor.clear();
    ShowEditorPath();
}

void COptGeneralPage::ShowEditorPath() {
    m_editorPath->setText(QString::fromStdString(m_strEditor));
    m_editorPath->end(false);  // the program's name is at the end of a long path
}
