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
    // `setting` is the restore setting "Remember my answer" changes;
    // `saveSettings` writes it to the settings file.
    CRepairDlg(QWidget* parent, std::string& setting, const std::vector<std::string>& names,
               std::function<void()> saveSettings);

private:
    void Answer(int result, const char* remembered);

    std::string& m_setting;
    std::function<void()> m_saveSettings;
    QCheckBox* m_remember = nullptr;
};

class CRepairedDlg : public QDialog {
    Q_OBJECT
public:
    CRepairedDlg(QWidget* parent, const std::vector<std::string>& names);
};

// Opens the help page about the program's EXIF processing.
void ShowAboutExifHelp();
