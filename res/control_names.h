#pragma once
// Every window and control carries its resource number as its object name, so
// that code and tests find it by number.
#include <QObject>
#include <QString>

inline QString ResourceName(int id) { return QStringLiteral("id%1").arg(id); }

inline void SetResourceId(QObject* object, int id) { object->setObjectName(ResourceName(id)); }

template <typename T>
T* FindControl(const QObject* parent, int id) {
    return parent->findChild<T*>(ResourceName(id));
}
