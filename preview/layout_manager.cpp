#include "preview/layout_manager.h"

#include <QMenuBar>
#include <QWidget>

namespace {

// The number in a control's object name ("id1005"), or -1 for a control without one.
int ControlId(const QWidget* control) {
    QString name = control->objectName();
    if (!name.startsWith(QLatin1String("id"))) return -1;
    bool ok = false;
    int id = name.mid(2).toInt(&ok);
    return ok ? id : -1;
}

}  // namespace

LayoutRect ToLayoutRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QRect ToQRect(const LayoutRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

void CLayoutManager::Attach(QWidget* parent) {
    m_table.Clear();
    m_parent = parent;
    // Only the dialog's own controls: a Qt control keeps parts of its own
    // (a list's viewport and scroll bars) as children that it places itself.
    // The menu bar stands for the window's menu, which is no control.
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow() || qobject_cast<QMenuBar*>(child)) continue;
        m_table.Record(ControlId(child), child, ToLayoutRect(child->geometry()));
    }
    m_table.SetRecordedSize(parent->width(), parent->height());
}

void CLayoutManager::AddRule(const QRect& rect, float horizontal, float vertical) {
    m_table.AddRule(ToLayoutRect(rect), horizontal, vertical);
}

QRect CLayoutManager::GetControlRect(int id) const {
    LayoutRect r = m_table.GetControlRect(id);
    return r == LayoutRect{} ? QRect() : ToQRect(r);
}

void CLayoutManager::Resize(int cx, int cy, bool repaint) {
    for (LayoutTable::Control* control : m_table.Resize(cx, cy)) {
        auto* widget = static_cast<QWidget*>(control->window);
        if (repaint && m_parent) m_parent->update(ToQRect(control->current));
        widget->setGeometry(ToQRect(control->next));
        if (repaint) widget->update();
        LayoutTable::Commit(*control);
    }
}
