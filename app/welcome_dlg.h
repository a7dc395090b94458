#pragma once
// The greeting once the main window is up: the help's start page on offer,
// and a box that keeps it from appearing again.
#include <QDialog>
#include <cstdint>
#include <functional>

class QCheckBox;

class CWelcomeDlg : public QDialog {
    Q_OBJECT
public:
    // `showWelcome` is the setting the box clears; `saveSettings` writes it at once.
    CWelcomeDlg(QWidget* parent, std::int32_t& showWelcome, std::function<void()> saveSettings);
    bool HelpWanted() const { return m_helpWanted; }

private:
    void Close(bool helpWanted);

    std::int32_t& m_showWelcome;
    std::function<void()> m_saveSettings;
    QCheckBox* m_dontShow = nullptr;
    bool m_helpWanted = false;
};
