#pragma once
// One running copy per user: the first start listens on a local socket in the
// user's private runtime folder; a later start finds it there, asks it to come
// forward, and exits. Either side talks only to a process of the same user.
#include <QObject>
#include <QString>

class QLocalServer;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // An empty key gives the per-user default.
    explicit SingleInstance(QString key = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance answered and was asked to come forward,
    // and to open `path` first when one is given; keeps trying for patienceMs
    // while none answers.
    bool NotifyRunningInstance(int patienceMs = 0, const QString& path = {});
    // Takes the place of the running instance for the whole run: a lock on a
    // file beside the socket, then the socket. False when another instance
    // holds the place, even one that is not listening yet.
    bool Listen();

    // The socket in $XDG_RUNTIME_DIR when it is private to the user, else in
    // a private folder of ours in the temporary folder; empty when neither is
    // to be had, and then every start runs on its own.
    static QString DefaultKey();

signals:
    void openRequested(const QString& path);
    void activationRequested();

private:
    bool AskOnce(const QString& path);
    bool TakeLock();
    void OnNewConnection();

    QString m_key;
    QLocalServer* m_server = nullptr;
    int m_lockFd = -1;
    bool m_locked = false;
};

}  // namespace platform
