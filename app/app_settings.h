#pragma once
// Every stored option and remembered window state of the program. Each field's
// owner writes it; everyone else reads it directly.
#include <cstdint>
#include <string>

struct SettingsRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    // A rectangle without positive width and height means "no remembered position".
    bool IsSet() const { return right > left && bottom > top; }
    bool operator==(const SettingsRect&) const = default;
};

struct AppSettings {
    std::string m_strAutoNameFormat = "%Y-%M-%D %K - %C";
    std::int32_t m_bAutoName = 1;
    std::int32_t m_bAdvanceOnSave = 1;
    std::int32_t m_bCopyKeywords = 1;
    std::int32_t m_bCopyCaption = 1;
    std::int32_t m_bKeywordsOn = 1;
    std::int32_t m_bCaptionOn = 1;
    std::int32_t m_bGradeOn = 0;
    std::int32_t m_bSequenceOn = 0;
    std::int32_t m_bFileNameOn = 1;
    std::string m_strLastFolder;
    std::string m_strRestoreExif = "Ask";  // "Ask", "Never"; anything else repairs without asking
    SettingsRect m_rcMain;
    std::int32_t m_bLimit64 = 1;
    std::string m_strReserved = "Ask";
    std::string m_strEditor;
    std::int32_t m_bShowWelcome = 1;
    SettingsRect m_rcPreview;
    std::int32_t m_bFastLoad = 1;
    std::int32_t m_bFastScale = 1;
    std::int32_t m_nToolTips = 2;   // 0 none, 1 terse, 2 verbose
    std::int32_t m_nSortOrder = 0;  // 0 by taken date, 1 by file name
    // After the 28 items every reader knows, which passes over what follows them.
    std::string m_strLastPhoto;     // the photo last worked on, so that a restart comes back to it

    bool operator==(const AppSettings&) const = default;
};
