#pragma once
// Every window and control carries its resource number as its object name, so
// that code and tests find it by number.
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

inline QString ResourceName(int id) { return QStringLiteral("id%1").arg(id); }

inline void SetResourceId(QObject* object, int id) { object->setObjectName(ResourceName(id)); }

// True unless `object` is a control of another window than `window`: a
// dialog owned by a window is among its children, and may reuse its numbers.
inline bool InWindowOf(const QObject* object, const QObject* window) {
    auto* widget = qobject_cast<const QWidget*>(object);
    auto* owner = qobject_cast<const QWidget*>(window);
    return !widget || !owner || widget->window() == owner->window();
}

template <typename T>
T* FindControl(const QObject* parent, int id) {
    T* first = parent->findChild<T*>(ResourceName(id));
    if (!first || InWindowOf(first, parent)) return first;
    for (T* control : parent->findChildren<T*>(ResourceName(id)))
        if (InWindowOf(control, parent)) return control;
    return nullptr;
}

// A control of a dialog template, with its number (none when 0) and its place.
template <typename T>
T* PlaceControl(T* control, int id, const QRect& rect) {
    if (id != 0) SetResourceId(control, id);
    control->setGeometry(rect);
    return control;
}
