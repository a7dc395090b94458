/*
 * Builds the Options dialog as two tabbed pages over one shared settings record and commits them
 * only on OK. The General page is set up at construction. The Auto-name Format page is set up the
 * first time its tab becomes current, which m_formatShown records. accept() writes the General
 * page into the settings, copies the format only if that page was ever set up, then calls the save
 * hook before closing. Cancel goes through QDialog::reject, so nothing is written.
 */
#include "app/options_sheet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/opt_format_page.h"
#include "app/opt_general_page.h"
#include "app/photo_app.h"
#include "platform/dialog_window.h"
#include "res/control_names.h"
#include "res/resource.h"

COptionsSheet::COptionsSheet(QWidget* parent, AppSettings& settings, Hooks hooks)
    : QDialog(parent), m_settings(settings), m_hooks(std::move(hooks)) {
    setObjectName("optionsSheet");
    platform::MakeDialogWindow(this, parent);
    setWindowTitle(tr("Options"));
    m_tabs = new QTabWidget(this);
    m_general = new COptGeneralPage(m_tabs, settings);
    // The format page gets only the sample hook, not the settings; its starting format arrives in
    // OnPageShown.
    m_format = new COptFormatPage(m_tabs, m_hooks.sample);
    m_tabs->addTab(m_general, tr("General Options"));
    m_tabs->addTab(m_format, tr("Auto-name Format"));

    auto* ok = new QPushButton(tr("OK"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* apply = new QPushButton(tr("&Apply"), this);
    auto* help = new QPushButton(tr("Help"), this);
    SetResourceId(ok, res::IDOK);
    SetResourceId(cancel, res::IDCANCEL);
    SetResourceId(help, res::ID_HELP);
    // Changes take effect through OK alone.
    SetResourceId(apply, res::ID_APPLY_NOW);
    apply->hide();
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &COptionsSheet::accept);
    connect(cancel, &QPushButton::clicked, this, &COptionsSheet::reject);
    // The sheet's Help, as F1 inside it, is the application's help command, which
    // knows the sheet's topic.
    auto* helpCommand = new QAction(this);
    helpCommand->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(helpCommand);
    // The Help button and the F1 action run the same lambda; qobject_cast picks the signal to
    // connect, since a button offers clicked and an action offers triggered.
    for (QObject* sender : {static_cast<QObject*>(help), static_cast<QObject*>(helpCommand)}) {
        auto run = [] {
            // With no application object the command does nothing.
            if (CPhotoApp* app = CPhotoApp::Instance()) app->OnHelpCommand();
        };
        if (auto* button = qobject_cast<QPushButton*>(sender)) connect(button, &QPushButton::clicked, this, run);
        else connect(static_cast<QAction*>(sender), &QAction::triggered, this, run);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, apply, help}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    // A fixed size constraint makes the dialog take its layout's size hint and stops the user from
    // resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A page is set up when the user first opens its tab; the first one at once.
    m_general->InitPage();
    connect(m_tabs, &QTabWidget::currentChanged, this, &COptionsSheet::OnPageShown);
}

void COptionsSheet::OnPageShown(int index) {
    // Only the first switch to the format tab initialises it, so later visits keep what the user
    // typed there.
    if (m_tabs->widget(index) == m_format && !m_formatShown) {
        m_formatShown = true;
        m_format->InitPage(m_settings.m_strAutoNameFormat);
    }
}

void COptionsSheet::accept() {
    m_general->OnOK(m_settings);
    // A page never shown has nothing to say.
    if (m_formatShown) m_settings.m_strAutoNameFormat = m_format->Format();
    if (m_hooks.save) m_hooks.save();
    QDialog::accept();
}
