/*
 * Copies the four editing flags from the current application settings into a new EditingRules
 * value each time it is called.
 */
#include "editor/settings_rules.h"

#include "app/current_settings.h"

editor::EditingRules RulesFromSettings() {
    const AppSettings& settings = CurrentSettings();
    editor::EditingRules rules;
    rules.copyKeywords = settings.m_bCopyKeywords;
    rules.copyCaption = settings.m_bCopyCaption;
    rules.autoName = settings.m_bAutoName;
    rules.limit64 = settings.m_bLimit64;
    return rules;
}
