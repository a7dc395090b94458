#pragma once
// One running copy per user: the first start listens on a per-user local
// socket; a later start finds it there, asks it to come forward, and exits.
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

    // True when another instance answered and was asked to come forward.
    bool NotifyRunningInstance();
    // Starts listening; false when the socket cannot be taken.
    bool Listen();

    static QString DefaultKey();

signals:
    void activationRequested();

private:
    void OnNewConnection();

    QString m_key;
    QLocalServer* m_server = nullptr;
};

}  // namespace platform
