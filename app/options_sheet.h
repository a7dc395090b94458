#pragma once
// The "Options" sheet: the General page and the Auto-name Format page. OK
// writes the pages the user looked at into the settings and saves them;
// Cancel leaves every setting as it was.
#include <QDialog>
#include <functional>
#include <string>

#include "app/app_settings.h"

class COptGeneralPage;
class COptFormatPage;
class QTabWidget;

class COptionsSheet : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<std::string(const std::string& format)> sample;  // the name a format gives now
        std::function<void()> save;                                   // writes the settings file
    };
    COptionsSheet(QWidget* parent, AppSettings& settings, Hooks hooks);

    QTabWidget* Tabs() const { return m_tabs; }
    COptGeneralPage* GeneralPage() const { return m_general; }
    COptFormatPage* FormatPage() const { return m_format; }

    void accept() override;

private:
    void OnPageShown(int index);

    AppSettings& m_settings;
    Hooks m_hooks;
    QTabWidget* m_tabs = nullptr;
    COptGeneralPage* m_general = nullptr;
    COptFormatPage* m_format = nullptr;
    bool m_formatShown = false;
};
