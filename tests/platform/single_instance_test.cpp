#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "platform/single_instance.h"

namespace {





QString UniqueKey() { return QStringLiteral("vantelo-test-%1").arg(QCoreApplication::applicationPid()); }

}  // namespace

TEST(SingleInstance, SecondStartAsksTheFirstToComeForward) {

    platform::SingleInstance first(UniqueKey());
    ASSERT_FALSE(first.NotifyRunningInstance()) << "nobody runs yet";
    ASSERT_TRUE(first.Listen());
    int activations = 0;
    QObject::connect(&first, &platform::SingleInstance::activationRequested, [&] { ++activations; });

    // The second start runs in its own thread, as it would be in its own process.
    bool answered = false;
    QThread* second = QThread::create([&] {
        platform::SingleInstance other(UniqueKey());
        answered = other.NotifyRunningInstance();
    });
    second->start();
    QElapsedTimer timer;
    timer.start();
    while (!second->isFinished() && timer.elapsed() < 5000) QCoreApplication::processEvents();
    second->wait();
    delete second;
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered);
    EXPECT_EQ(activations, 1);
}
