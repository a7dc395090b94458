#pragma once
// The question before photos stripped by another program get their EXIF data
// back, and the report after it was done without asking.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;

class CRepairDlg : public QDialog {
    Q_OBJECT
public:
    // What the dialog needs of the program: writing the settings file once
    // "Remember my answer" changed the setting, and showing a help page.
    struct Hooks {
        std::function<void()> saveSettings;
        std::function<void(const std::string& topic)> showHelp;
    };

    // `setting` is the restore setting "Remember my answer" changes.
    CRepairDlg(QWidget* parent, std::string& setting, const std::vector<std::string>& names, Hooks hooks);

private:
    void Answer(int result, const char* remembered);

    std::string& m_setting;
    Hooks m_hooks;
    QCheckBox* m_remember = nullptr;
};

class CRepairedDlg : public QDialog {
    Q_OBJECT
public:
    CRepairedDlg(QWidget* parent, const std::vector<std::string>& names);
};
