#pragma once
// The editing rules as the options set them now.
#include "editor/editing_state.h"

editor::EditingRules RulesFromSettings();
