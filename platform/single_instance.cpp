#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cerrno>
#include <memory>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr int kTimeoutMs = 1000;
constexpr int kRetryMs = 100;
const QByteArray kRaise = "raise\n";
const QByteArray kOpen = "open ";  // then the path, to the end of its line

// Where the socket of a key lies: QLocalServer puts a plain name in the temporary folder.
QString SocketPath(const QString& key) {
    return key.startsWith(QLatin1Char('/')) ? key : QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + key;
}

// A folder only this user can enter: another user can neither put a socket
// of theirs where ours is looked for, nor take our name first.
bool IsPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return !path.isEmpty() && path.startsWith('/') && ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The user's runtime folder, or a private folder of ours in the temporary
// folder when the session has none; empty when neither can be had.
QByteArray PrivateFolder() {
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (IsPrivateFolder(runtime)) return runtime;
    QByteArray own = QFile::encodeName(QDir::cleanPath(QDir::tempPath())) + "/vantelo-runtime-" + QByteArray::number(::getuid());
    ::mkdir(own.constData(), 0700);
    return IsPrivateFolder(own) ? own : QByteArray();
}

// True when the process at the other end of `fd` runs as this user.
bool PeerIsThisUser(qintptr fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return fd >= 0 && ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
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
    QByteArray folder = PrivateFolder();
    return folder.isEmpty() ? QString() : QFile::decodeName(folder) + QStringLiteral("/vantelo-instance");
}

bool SingleInstance::NotifyRunningInstance(int patienceMs, const QString& path) {
    if (m_key.isEmpty()) return false;
    QDeadlineTimer deadline(patienceMs);
    for (;;) {
        if (AskOnce(path)) return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::AskOnce(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(kTimeoutMs)) return false;
    // Whoever else listens under our name is not us: we run on as the one instance.
    if (!PeerIsThisUser(socket.socketDescriptor())) return false;
    // A line break cannot be part of the request's one line.
    if (!path.isEmpty() && !path.contains(QLatin1Char('\n'))) socket.write(kOpen + QFile::encodeName(path) + '\n');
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
    // No private place for the socket: this copy runs, unreachable for later starts.
    if (m_key.isEmpty()) return true;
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
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            received->append(socket->readAll());
            // A request is whole once its last line, the raise, is in.
            if (!received->endsWith(kRaise)) return;
            for (const QByteArray& line : received->split('\n')) {
                if (line.startsWith(kOpen)) emit openRequested(QFile::decodeName(line.mid(kOpen.size())));
            }
            received->clear();
            socket->write("ok\n");
            socket->flush();
            emit activationRequested();
        });
    }
}

}  // namespace platform
