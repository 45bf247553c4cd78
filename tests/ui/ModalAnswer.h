#pragma once
// Answering a modal window in a window test: a click that opens one returns only after it closes, so
// the answer is scheduled before the click.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

// Runs act on the next modal window of type W once it is up. Gives up after five seconds, so a window
// that never appears fails the test (found stays false) instead of hanging it.
template <class W>
void OnNextModal(bool* found, std::function<void(W*)> act) {
    auto* timer = new QTimer;
    auto* deadline = new QElapsedTimer;
    deadline->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            *found = true;
            timer->stop();  // act may run an event loop of its own
            act(w);
        } else if (deadline->elapsed() < 5000) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete deadline;
    });
    timer->start(10);
}
