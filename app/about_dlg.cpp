/*
 * Builds the fixed-size About box: the window icon, the program's name, a version line and an OK
 * button, each placed by a rectangle in dialog units. The version is shown as given, and an empty
 * one reads Pre-Release. OK accepts the dialog.
 */
#include "app/about_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "platform/dialog_window.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg(QWidget* parent, const QString& version) : QDialog(parent) {
    SetResourceId(this, res::IDD_ABOUT);
    platform::MakeDialogWindow(this, parent);
    setWindowTitle(tr("About Vantelo..."));
    DialogUnits du(this);
    QRect iconRect = du.Rect(11, 10, 20, 20);
    // The icon is drawn at the rectangle's size, but never larger than 64 by 64 pixels.
    PlaceControl(new QLabel(this), 0, iconRect)
        ->setPixmap(QApplication::windowIcon().pixmap(iconRect.size().boundedTo(QSize(64, 64))));
    PlaceControl(new QLabel(tr("Nabrel Photo Vantelo"), this), 0, du.Rect(40, 10, 119, 8));
    PlaceControl(new QLabel(tr("Version:"), this), 0, du.Rect(40, 25, 35, 8));
    PlaceControl(new QLabel(version.isEmpty() ? tr("Pre-Release") : version, this), res::IDC_VERSION,
                 du.Rect(77, 25, 82, 8));
    auto* ok = PlaceControl(new QPushButton(tr("OK"), this), res::IDOK, du.Rect(171, 7, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(du.Rect(0, 0, 228, 45).size());
}
