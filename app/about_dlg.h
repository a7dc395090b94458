#pragma once
// The program's name, icon and version.
#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    // An empty version reads "Pre-Release".
    CAboutDlg(QWidget* parent, const QString& version);
};
