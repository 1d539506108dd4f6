// Helpers of the widget tests: a shown, active form and a way to act on the
// modal dialog that a control opens.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace uitest {

// Shows w and waits until it is the active window, so that focus changes work.
inline bool showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

// Runs what the controls queued for later (posted events, zero-time timers)
// without letting any time pass: the way to see the effect of a deferred
// focus or selection change, instead of sleeping.
inline void runQueued()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs action on the next modal dialog as soon as it is shown (polls the event
// loop). Returns the polling timer; delete it when no dialog is expected to come.
inline QTimer *onNextModal(std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
    return timer;
}

}  // namespace uitest
