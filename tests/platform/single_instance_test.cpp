#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/single_instance.h"

namespace {

QString UniqueKey(const QString& name = {}) {
    return QStringLiteral("vantelo-test-%1%2").arg(QCoreApplication::applicationPid()).arg(name);
}

// Each instance leaves the lock beside its socket, as a real one does; the test's go at the end.
struct RemoveLockFiles : ::testing::Environment {
    void TearDown() override {
        QDir temp(QDir::tempPath());
        for (const QString& name : temp.entryList({UniqueKey("*") + ".lock"}, QDir::Files)) temp.remove(name);
    }
};
const auto* const kRemoveLockFiles = ::testing::AddGlobalTestEnvironment(new RemoveLockFiles);

// A second start in its own thread, as it would be in its own process;
// whether a running instance answered it.
bool NotifyFromAnotherStart(const QString& key) {
    bool answered = false;
    QThread* second = QThread::create([&] { answered = platform::SingleInstance(key).NotifyRunningInstance(); });
    second->start();
    QElapsedTimer timer;
    timer.start();
    while (!second->isFinished() && timer.elapsed() < 5000) QCoreApplication::processEvents();
    second->wait();
    delete second;
    QCoreApplication::processEvents();
    return answered;
}

}  // namespace

TEST(SingleInstance, SecondStartAsksTheFirstToComeForward) {

    platform::SingleInstance first(UniqueKey());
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
        EXPECT_FALSE(second.Listen()) << "both would stay running";
    }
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
    close(fd);  // the socket file stays, with nobody behind it

    platform::SingleInstance instance(UniqueKey("stale"));
    ASSERT_TRUE(instance.Listen());
    EXPECT_TRUE(NotifyFromAnotherStart(UniqueKey("stale")));
}
