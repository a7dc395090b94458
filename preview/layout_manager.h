#pragma once
// Moves and stretches a dialog's controls when its client area changes size,
// by the rules the dialog gives once (see layout_rules.h).
#include <QRect>

#include "preview/layout_rules.h"

class QWidget;

class CLayoutManager {
public:
    // Records every control of the dialog with its rectangle, and the client size.
    void Attach(QWidget* parent);
    void AddRule(const QRect& rect, float horizontal, float vertical);
    // The recorded rectangle of a control, or an empty one.
    QRect GetControlRect(int id) const;
    void Resize(int cx, int cy, bool repaint);
    void Release() { m_table.Clear(); m_parent = nullptr; }

private:
    QWidget* m_parent = nullptr;
    LayoutTable m_table;
};

// Rectangles between Qt and the layout arithmetic: right and bottom exclusive.
LayoutRect ToLayoutRect(const QRect& r);
QRect ToQRect(const LayoutRect& r);
