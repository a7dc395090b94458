#pragma once
// The General page of the Options sheet: the helpers, file names, the external
// editor, the EXIF restore choice, tool tips and preview speed.
#include <QWidget>
#include <cstdint>
#include <string>

#include "app/app_settings.h"

class DialogUnits;

class QAbstractButton;
class QButtonGroup;
class QLineEdit;

class COptGeneralPage : public QWidget {
    Q_OBJECT
public:
    COptGeneralPage(QWidget* parent, const AppSettings& settings);

    // Shows the settings in the controls; the sheet calls it before the page is first seen.
    void InitPage();
    // Writes the controls into the settings (the sheet's OK).
    void OnOK(AppSettings& settings) const;

private:
    void PlaceControls();
    void PlaceEditorChoice(const DialogUnits& du);
    void PlaceRestoreAndTipChoices(const DialogUnits& du);
    void OnSpecifyEditor();
    void OnDefaultEditor();
    void ShowEditorPath();

    const AppSettings& m_initial;
    std::string m_strEditor;
    std::int32_t m_nToolTips = 0;
    QButtonGroup* m_editorChoice = nullptr;
    QButtonGroup* m_restoreChoice = nullptr;
    QButtonGroup* m_toolTipChoice = nullptr;
    QLineEdit* m_editorPath = nullptr;
};
