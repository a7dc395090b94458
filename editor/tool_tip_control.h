#pragma once
// A window's tool tips under its own control: which controls have one, their
// texts, when tips show at all, how soon and for how long. Qt's own tips know
// neither an activation of their own nor these delays.
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

class CToolTipControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kInitialDelayMs = 400;  // also the delay before a neighbour's tip
    static constexpr int kShowForMs = 32767;
    static constexpr int kWrapWidth = 300;
    static constexpr int kMargin = 3;

    explicit CToolTipControl(QObject* parent);
    ~CToolTipControl() override;

    void AddTool(QWidget* tool);
    void SetText(QWidget* tool, const QString& text);
    void Activate(bool active);
    bool IsActive() const { return m_active; }
    // The tip window while a tip shows, else none.
    QLabel* ShownTip() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowPending();
    void Hide();

    QHash<QWidget*, QString> m_texts;
    bool m_active = false;
    QPointer<QWidget> m_pending;
    QTimer* m_wake = nullptr;
    QTimer* m_sleep = nullptr;
    QLabel* m_tip = nullptr;
};
