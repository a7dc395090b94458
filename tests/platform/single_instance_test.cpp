/*
 * Exercises platform::SingleInstance, which lets a later start of the program reach one that is
 * already running over a Unix socket named by a key. Keys carry the test process id so that runs
 * side by side never meet. A second start is simulated on another thread while the main thread
 * pumps Qt events, so the first instance can accept the connection and emit activationRequested or
 * openRequested. Raw POSIX sockets create a leftover socket file and a listener owned by another
 * user. One test checks which folder DefaultKey picks, depending on the permissions of
 * XDG_RUNTIME_DIR.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/single_instance.h"

namespace {

// The pid separates concurrent runs and the name separates tests; passing "*" gives a glob that
// matches every key of this process.
QString UniqueKey(const QString& name = {}) {
    return QStringLiteral("vantelo-test-%1%2").arg(QCoreApplication::applicationPid()).arg(name);
}

// Each instance leaves the lock beside its socket, as a real one does; the test's go at the end.
struct RemoveLockFiles : ::testing::Environment {
    void TearDown() override {
        QDir temp(QDir::tempPath());
        // Deletes every "<key>.lock" file of this process in the temp folder once all tests have
        // run.
        for (const QString& name : temp.entryList({UniqueKey("*") + ".lock"}, QDir::Files)) temp.remove(name);
    }
};
// Registering at static initialisation hooks the environment into gtest before the tests run, and
// gtest takes ownership; the pointer is kept only so that the call happens.
const auto* const kRemoveLockFiles = ::testing::AddGlobalTestEnvironment(new RemoveLockFiles);

// A second start in its own thread, as it would be in its own process;
// whether a running instance answered it.
bool NotifyFromAnotherStart(const QString& key, const QString& path = {}) {
    bool answered = false;
    QThread* second =
        QThread::create([&] { answered = platform::SingleInstance(key).NotifyRunningInstance(0, path); });
    second->start();
    QElapsedTimer timer;
    timer.start();
    while (!second->isFinished() && timer.elapsed() < 5000) QCoreApplication::processEvents();
    second->wait();
    delete second;
    // One more pass delivers signals queued by the last exchange, so counts checked right after
    // the call include them.
    QCoreApplication::processEvents();
    return answered;
}

// A bound socket file at `path`; -1 when it cannot be made.
int BindSocket(const QString& path) {
    QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed struct supplies the terminating NUL only if the name is shorter than sun_path, so
    // a name that fills the whole array is refused.
    if (name.size() >= qsizetype(sizeof address.sun_path)) return -1;
    std::memcpy(address.sun_path, name.constData(), name.size());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // On a failed bind the descriptor is closed, so the caller gets either a bound socket or -1.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool IsPrivateFolderOfThisUser(const QString& path) {
    struct stat st {};
    // lstat keeps a symlink from passing as a folder; the folder must belong to this user and
    // grant group and others nothing (mask 077).
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

TEST(SingleInstance, TheSocketLiesInAFolderOnlyTheUserCanEnter) {
    // Both the value and whether it was set are saved, so a variable that was unset is left unset
    // rather than empty.
    QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QByteArray folder = QFile::encodeName(runtime.path());
    // Only 0700 should be used: 0755 lets others enter and 0730 lets the group write, and in both
    // cases DefaultKey must still choose some private folder.
    const struct { mode_t mode; bool used; } cases[] = {{0700, true}, {0755, false}, {0730, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(chmod(folder.constData(), c.mode), 0);
        qputenv("XDG_RUNTIME_DIR", folder);
        QString key = platform::SingleInstance::DefaultKey();
        ASSERT_FALSE(key.isEmpty()) << std::oct << c.mode;
        EXPECT_EQ(key.startsWith(runtime.path() + "/"), c.used) << std::oct << c.mode << " " << key.toStdString();
        EXPECT_TRUE(IsPrivateFolderOfThisUser(QFileInfo(key).path())) << key.toStdString();
    }
    // With no runtime folder at all, the fallback folder must also be private to this user.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(IsPrivateFolderOfThisUser(QFileInfo(platform::SingleInstance::DefaultKey()).path()));
    if (hadRuntime) qputenv("XDG_RUNTIME_DIR", saved);
}

// Another user listening where a start looks cannot make it give up: the
// start finds no instance of its own user and runs on.
TEST(SingleInstance, AStartTalksOnlyToAProcessOfItsOwnUser) {
    if (geteuid() != 0) GTEST_SKIP() << "listening as another user needs root";
    QString path = QDir::cleanPath(QDir::tempPath()) + "/" + UniqueKey("foreign");
    QFile::remove(path);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because once setuid drops root the process can no longer
        // change its group.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        int fd = BindSocket(path);
        if (fd < 0 || listen(fd, 4) != 0) _exit(2);
        for (;;) {
            int peer = accept(fd, nullptr, nullptr);
            // The foreign listener answers every connection, so the start cannot be turned away
            // just because no reply came.
            if (peer >= 0 && write(peer, "ok\n", 3) >= 0) close(peer);
        }
    }
    QElapsedTimer waited;
    waited.start();
    bool childEnded = false;
    // Polls until the socket file appears, the child exits after failing to switch users or to
    // bind, or 5 s pass.
    while (!QFileInfo::exists(path) && !childEnded && waited.elapsed() < 5000) {
        QThread::msleep(20);
        childEnded = waitpid(child, nullptr, WNOHANG) == child;
    }
    if (childEnded) GTEST_SKIP() << "this machine lets no process become another user";
    ASSERT_TRUE(QFileInfo::exists(path));

    platform::SingleInstance start(UniqueKey("foreign"));
    EXPECT_FALSE(start.NotifyRunningInstance()) << "the other user's socket is no instance of ours";
    EXPECT_TRUE(start.Listen()) << "the start runs on as the one instance";
    // The child is killed and then reaped, so no zombie outlives the test.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    QFile::remove(path);
}

TEST(SingleInstance, SecondStartAsksTheFirstToComeForward) {

    platform::SingleInstance first(UniqueKey());
    // Asking comes before listening, the order a start follows: it listens only when nobody
    // answered.
    ASSERT_FALSE(first.NotifyRunningInstance()) << "nobody runs yet";
    ASSERT_TRUE(first.Listen());
    int activations = 0;
    QObject::connect(&first, &platform::SingleInstance::activationRequested, [&] { ++activations; });

    EXPECT_TRUE(NotifyFromAnotherStart(UniqueKey()));
    EXPECT_EQ(activations, 1);
}

// Two starts at the same moment both find nobody answering and both go on to listen.
TEST(SingleInstance, TheLaterOfTwoStartsNeverTakesTheSocketOver) {
    platform::SingleInstance first(UniqueKey("race"));
    ASSERT_TRUE(first.Listen());
    int activations = 0;
    QObject::connect(&first, &platform::SingleInstance::activationRequested, [&] { ++activations; });
    {
        platform::SingleInstance second(UniqueKey("race"));
        // A second Listen must fail while the first instance holds the socket, instead of
        // replacing its socket file and binding anew.
        EXPECT_FALSE(second.Listen()) << "both would stay running";
    }
    // One notification reaching the first instance shows its socket survived the second attempt.
    EXPECT_TRUE(NotifyFromAnotherStart(UniqueKey("race"))) << "the first still answers";
    EXPECT_EQ(activations, 1);
}

TEST(SingleInstance, ASocketLeftByAnEndedInstanceIsTakenOver) {
    QString path = QDir::cleanPath(QDir::tempPath()) + "/" + UniqueKey("stale");
    QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(name.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, name.constData(), name.size());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing without unlinking leaves a socket file that refuses connections.
    close(fd);  // the socket file stays, with nobody behind it

    platform::SingleInstance instance(UniqueKey("stale"));
    // Listen must take over a socket file that nobody listens on.
    ASSERT_TRUE(instance.Listen());
    EXPECT_TRUE(NotifyFromAnotherStart(UniqueKey("stale")));
}

TEST(SingleInstance, ASecondStartHandsItsPhotoToTheFirst) {
    platform::SingleInstance first(UniqueKey("open"));
    ASSERT_TRUE(first.Listen());
    QStringList opened;
    int activations = 0;
    QObject::connect(&first, &platform::SingleInstance::openRequested, [&](const QString& path) { opened << path; });
    QObject::connect(&first, &platform::SingleInstance::activationRequested, [&] {
        ++activations;
        // Checked inside the activation handler, so the photo must have been delivered before
        // activation is signalled.
        EXPECT_EQ(opened.size(), 1) << "the photo comes before the window comes forward";
    });
    const QString photo = QString::fromUtf8("/photos/caf\u00E9 at 5 pm.jpg");
    EXPECT_TRUE(NotifyFromAnotherStart(UniqueKey("open"), photo));
    EXPECT_EQ(opened, QStringList{photo});
    EXPECT_EQ(activations, 1);
}
