// The tray icon's animation: the icon cycles through a series of pictures at
// a fixed step until it is stopped or its time limit has passed, and the
// icon shown before comes back when it ends.
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QTimer>

class QSystemTrayIcon;

namespace varnel {

class TrayAnimation : public QObject {
public:
    explicit TrayAnimation(QSystemTrayIcon& tray);
    ~TrayAnimation() override;

    // The pictures cycled through; a running animation stops first.
    void setIcons(QList<QIcon> icons);
    // Starts cycling, one picture every stepMs; with limitSeconds above 0 it
    // stops itself once more whole seconds than that have passed (-1 or 0:
    // until stopped). The first picture shown is the second of the series.
    void animate(int stepMs, int limitSeconds);
    // Ends a running animation and puts back the icon shown at its start;
    // false when none ran.
    bool stop();
    bool running() const { return timer_.isActive(); }

private:
    void step();

    QSystemTrayIcon& tray_;
    QList<QIcon> icons_;
    QIcon before_;
    QTimer timer_;
    QElapsedTimer clock_;
    int limitSeconds_ = -1;
    qsizetype index_ = 0;
};

// The pictures of the watching icon: base with a mark going round it, in
// frames steps.
QList<QIcon> WatchAnimationIcons(const QIcon& base, int frames);

}  // namespace varnel
