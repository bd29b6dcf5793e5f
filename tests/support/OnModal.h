// Runs an action on the active modal widget as soon as one is open, from the
// event loop that widget runs.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace TestSupport {

// Runs the action on the active modal widget as soon as one is open, from the
// event loop that widget runs; gives up after the time limit. Deleting the
// returned timer cancels the wait.
inline QPointer<QTimer> OnModal(const std::function<void(QWidget*)>& action, int timeoutMs = 5000)
{
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, started, action, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (modal) {
                action(modal);
            }
        }
    });
    timer->start(10);
    return timer;
}

}  // namespace TestSupport
