#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr int kTimeoutMs = 1000;
constexpr int kRetryMs = 100;
const QByteArray kRaise = "raise\n";

// Where the socket of a key lies: QLocalServer puts a plain name in the temporary folder.
QString SocketPath(const QString& key) {
    return key.startsWith(QLatin1Char('/')) ? key : QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + key;
}
}  // namespace

SingleInstance::SingleInstance(QString key, QObject* parent)
    : QObject(parent), m_key(key.isEmpty() ? DefaultKey() : std::move(key)) {}

SingleInstance::~SingleInstance() {
    // The socket goes first, so that a start that gets the lock finds none.
    delete m_server;
    m_server = nullptr;
    if (m_lockFd >= 0) ::close(m_lockFd);
}

QString SingleInstance::DefaultKey() {
    return QStringLiteral("vantelo-%1").arg(getuid());
}

bool SingleInstance::NotifyRunningInstance(int patienceMs) {
    QDeadlineTimer deadline(patienceMs);
    for (;;) {
        if (AskOnce()) return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::AskOnce() {
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(kTimeoutMs)) return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(kTimeoutMs);
    // Wait for the answer so the first instance has taken the request before we exit.
    socket.waitForReadyRead(kTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

// Two starts at the same moment both find nobody answering; the lock lets
// only one of them go on. It is held by a living process only, so a socket
// found while holding it was left by one that ended without removing it.
bool SingleInstance::TakeLock() {
    QByteArray path = QFile::encodeName(SocketPath(m_key) + QStringLiteral(".lock"));
    m_lockFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lockFd < 0) return true;  // no lock to be had: go on, but take no socket over
    int rc;
    do {
        rc = ::flock(m_lockFd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        m_locked = true;
        return true;
    }
    bool held = errno == EWOULDBLOCK;
    ::close(m_lockFd);
    m_lockFd = -1;
    return !held;
}

bool SingleInstance::Listen() {
    if (!TakeLock()) return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    if (m_server->listen(m_key) || !m_locked) return true;
    QLocalServer::removeServer(m_key);
    // Unreachable for later starts when this fails too, but still the one instance.
    m_server->listen(m_key);
    return true;
}

void SingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().startsWith(kRaise.trimmed())) {
                socket->write("ok\n");
                socket->flush();
                emit activationRequested();
            }
        });
    }
}

}  // namespace platform
