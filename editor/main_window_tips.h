#pragma once
// The main window's tool tips: which of its controls have one, and their
// terse and verbose texts.
class CToolTipControl;
class QWidget;

CToolTipControl* CreateMainWindowTips(QWidget* window);
// 0 shows none, 1 the terse texts, 2 the verbose ones; the settings keep the mode.
void SetMainWindowTipMode(CToolTipControl& tips, QWidget* window, int mode);
// Whether tips show at all in `mode`.
bool ShowsTips(int mode);
