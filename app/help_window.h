#pragma once
// The program's own help window: a browser over the shipped HTML pages.
#include <QWidget>

class QTextBrowser;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* owner = nullptr);
    // Shows a page (optionally at an anchor) and brings the window forward.
    bool ShowPage(const QString& file, const QString& anchor);
    // Says that `topic` is not among the pages, with a link to the start page.
    bool ShowMissingTopic(const QString& topic, const QString& startPage);
    QTextBrowser* Browser() const { return m_browser; }

private:
    void BringForward();

    QTextBrowser* m_browser;
};
