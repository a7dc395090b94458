#pragma once
// A property page placed in dialog units whose texts may be wider than the
// font's average width promised: the page grows to its widest control, and
// its group boxes stretch to the new right edge.
#include <QGroupBox>
#include <QWidget>
#include <algorithm>

#include "res/dialog_units.h"

inline void FitPageWidth(QWidget* page, const DialogUnits& du) {
    int right = 0;
    for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QGroupBox*>(control)) right = std::max(right, control->geometry().right());
    int width = std::max(page->minimumWidth(), right + du.X(14));
    for (QGroupBox* group : page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        group->resize(width - group->x() - du.X(7), group->height());
    page->setMinimumWidth(width);
}
