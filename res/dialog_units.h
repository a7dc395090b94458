#pragma once
// Dialog templates are laid out in dialog units, so that they scale with the
// dialog's font: a horizontal unit is a quarter of the average character
// width, a vertical unit an eighth of the character height.
#include <QFontMetrics>
#include <QRect>
#include <QWidget>

class DialogUnits {
public:
    explicit DialogUnits(const QWidget* dialog) {
        QFontMetrics metrics(dialog->font());
        m_baseX = metrics.averageCharWidth();
        m_baseY = metrics.height();
    }
    int X(int units) const { return units * m_baseX / 4; }
    int Y(int units) const { return units * m_baseY / 8; }
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }

private:
    int m_baseX;
    int m_baseY;
};
