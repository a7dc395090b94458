/*
 * A top-level window holding a text browser with Back, Forward and Contents buttons. ShowPage and
 * ShowMissingTopic load content into the browser, and both then bring the window to the front
 * through BringForward. Each returns false and shows nothing when its file does not exist.
 */
#include "app/help_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setWindowTitle(tr("Vantelo Help"));
    setObjectName("helpWindow");
    m_browser = new QTextBrowser(this);
    // Links to outside addresses open in the desktop's browser rather than in this one.
    m_browser->setOpenExternalLinks(true);
    auto* back = new QPushButton(tr("&Back"), this);
    auto* forward = new QPushButton(tr("&Forward"), this);
    auto* home = new QPushButton(tr("&Contents"), this);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, m_browser, &QTextBrowser::home);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    // The buttons start disabled because the browser has no history yet; its backwardAvailable and
    // forwardAvailable signals then keep them in step.
    back->setEnabled(false);
    forward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    resize(720, 560);
}

bool CHelpWindow::ShowPage(const QString& file, const QString& anchor) {
    if (!QFileInfo::exists(file)) return false;
    QUrl url = QUrl::fromLocalFile(file);
    if (!anchor.isEmpty()) url.setFragment(anchor);
    m_browser->setSource(url);
    BringForward();
    return true;
}

bool CHelpWindow::ShowMissingTopic(const QString& topic, const QString& startPage) {
    if (!QFileInfo::exists(startPage)) return false;
    // Home and the start page's links lead on from here.
    m_browser->setSource(QUrl::fromLocalFile(startPage));
    // The topic is HTML-escaped so that it shows as text, and the link is the start page's file
    // URL.
    m_browser->setHtml(tr("<h1>Page not found</h1><p>The help page \"%1\" is not part of this help.</p>"
                          "<p><a href=\"%2\">Go to the start page</a></p>")
                           .arg(topic.toHtmlEscaped(), QUrl::fromLocalFile(startPage).toString()));
    BringForward();
    return true;
}

void CHelpWindow::BringForward() {
    show();
    // show alone leaves a minimized window minimized, so it is restored before being raised and
    // activated.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}
