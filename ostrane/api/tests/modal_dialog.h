// Acting on a modal dialog of the screen module from inside its own event
// loop, for the dialog tests of this folder.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace ostrane_tests {

// Runs act on the modal dialog once it is up.
inline void whenModalUp(std::function<void(QWidget&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(*modal);
    });
    timer->start();
}

}  // namespace ostrane_tests
