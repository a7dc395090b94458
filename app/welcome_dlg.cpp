/*
 * Builds the welcome dialog from fixed dialog-unit rectangles and reports which of its two buttons
 * closed it. Both buttons go through Close. Close clears the caller's show-welcome setting and
 * saves at once when the box is ticked, records whether help was asked for, and accepts the
 * dialog. Callers then read HelpWanted. Escape or the window frame go through QDialog's reject
 * instead, leaving the setting and m_helpWanted as they were.
 */
#include "app/welcome_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "platform/dialog_window.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

CWelcomeDlg::CWelcomeDlg(QWidget* parent, std::int32_t& showWelcome, std::function<void()> saveSettings)
    : QDialog(parent), m_showWelcome(showWelcome), m_saveSettings(std::move(saveSettings)) {
    SetResourceId(this, res::IDD_WELCOME);
    platform::MakeDialogWindow(this, parent);
    setWindowTitle(tr("Welcome"));
    DialogUnits du(this);
    QRect iconRect = du.Rect(21, 7, 20, 20);
    PlaceControl(new QLabel(this), 0, iconRect)
        ->setPixmap(QApplication::windowIcon().pixmap(iconRect.size().boundedTo(QSize(64, 64))));
    PlaceControl(new QLabel(tr("Welcome to Nabrel Photo Vantelo!"), this), 0, du.Rect(48, 7, 140, 20))
        ->setWordWrap(true);
    PlaceControl(new QLabel(tr("If you are new to this version of Vantelo, try using the help map page by clicking "
                               "\"Help me get started\" below, or press the F1 key at any time."),
                            this),
                 res::IDC_WELCOME_TEXT, du.Rect(7, 29, 191, 36))
        ->setWordWrap(true);
    m_dontShow = PlaceControl(new QCheckBox(tr("Don't show me this message again."), this), res::IDC_DONT_SHOW_AGAIN,
                              du.Rect(31, 70, 160, 12));
    auto* help = PlaceControl(new QPushButton(tr("Help me get started..."), this), res::IDC_GET_STARTED,
                              du.Rect(10, 87, 92, 14));
    help->setDefault(true);
    auto* own = PlaceControl(new QPushButton(tr("I'll find my own way"), this), res::IDC_FIND_OWN_WAY,
                             du.Rect(108, 87, 88, 14));
    // The font's average width can fall short of these texts'.
    for (QWidget* control : {static_cast<QWidget*>(m_dontShow), static_cast<QWidget*>(help), static_cast<QWidget*>(own)})
        control->resize(std::max(control->width(), control->sizeHint().width()), control->height());
    // The dialog stays 205 by 108 dialog units whatever the controls grew to.
    setFixedSize(du.Rect(0, 0, 205, 108).size());
    connect(help, &QPushButton::clicked, this, [this] { Close(true); });
    connect(own, &QPushButton::clicked, this, [this] { Close(false); });
}

void CWelcomeDlg::Close(bool helpWanted) {
    if (m_dontShow->isChecked()) {
        m_showWelcome = 0;
        // At once: the box must not come back even if the program ends badly.
        if (m_saveSettings) m_saveSettings();
    }
    m_helpWanted = helpWanted;
    accept();
}
