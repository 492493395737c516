// Answers a popup menu of the text view's tests once it is open: the menu
// runs its own loop, so the call that opens it returns only afterwards.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTest>
#include <QTimer>

namespace varnel::text {

// Presses key in the next popup menu that opens; the poll belongs to owner.
inline void answerMenuWith(QObject* owner, Qt::Key key) {
    constexpr int kPollMs = 10;
    auto* timer = new QTimer(owner);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, key] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) return;
        timer->stop();
        QTest::keyClick(popup, key);
        timer->deleteLater();
    });
    timer->start(kPollMs);
}

}  // namespace varnel::text
