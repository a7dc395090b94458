#pragma once
// Lets the event loop run until a condition holds, or the time is up.
#include <QApplication>
#include <QElapsedTimer>
#include <functional>

namespace testing_support {

inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace testing_support
