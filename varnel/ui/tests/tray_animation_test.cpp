// The tray icon's animation: the pictures it shows, the icon put back when it
// ends, its time limit, and the frames of the watching icon.
#include "ui/tray_animation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTest>

namespace varnel {
namespace {

class TrayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "tray_animation_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new TrayEnvironment);

// A step of the animation or its time limit: quick alone, slow on a busy machine.
constexpr int kWaitMs = 30000;
// Steps short enough that the waits end soon.
constexpr int kStepMs = 20;

QIcon plain(QColor colour) {
    QPixmap picture(16, 16);
    picture.fill(colour);
    return QIcon(picture);
}

qint64 shown(const QSystemTrayIcon& tray) { return tray.icon().cacheKey(); }

// The series as given, and what each animation shows first and keeps showing.
TEST(TrayAnimation, ShowsTheSeriesFromItsSecondPictureAndPutsTheIconBack) {
    const QIcon before = plain(Qt::white);
    const QList<QIcon> three = {plain(Qt::red), plain(Qt::green), plain(Qt::blue)};
    struct Case {
        const char* name;
        QList<QIcon> icons;
        qint64 first;  // the first picture shown, 0: the icon stays as it was
    } const cases[] = {
        {"three pictures", three, three[1].cacheKey()},
        {"one picture", {three[0]}, three[0].cacheKey()},
        {"no pictures", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSystemTrayIcon tray(before);
        TrayAnimation animation(tray);
        animation.setIcons(c.icons);
        animation.animate(kStepMs, -1);
        EXPECT_TRUE(animation.running());
        if (c.first != 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown(tray) != before.cacheKey(); }, kWaitMs));
            EXPECT_EQ(shown(tray), c.first);
            EXPECT_TRUE(animation.stop());
        } else {
            // Steps until the limit ends it leave the icon as it was.
            animation.animate(kStepMs, 1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !animation.running(); }, kWaitMs));
            EXPECT_EQ(shown(tray), before.cacheKey());
        }
        EXPECT_FALSE(animation.running());
        EXPECT_EQ(shown(tray), before.cacheKey());
        EXPECT_FALSE(animation.stop()) << "a second stop finds nothing running";
    }
}

// All pictures of the series come round, in order after the first.
TEST(TrayAnimation, CyclesThroughEveryPicture) {
    QSystemTrayIcon tray(plain(Qt::white));
    const QList<QIcon> icons = {plain(Qt::red), plain(Qt::green), plain(Qt::blue)};
    TrayAnimation animation(tray);
    animation.setIcons(icons);
    animation.animate(kStepMs, 0);
    for (const int index : {1, 2, 0, 1})
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(tray) == icons[index].cacheKey(); }, kWaitMs)) << index;
}

// With a limit the animation ends by itself once more whole seconds than
// the limit have passed, and the icon from before comes back.
TEST(TrayAnimation, EndsByItselfAfterItsTimeLimit) {
    const QIcon before = plain(Qt::white);
    QSystemTrayIcon tray(before);
    TrayAnimation animation(tray);
    animation.setIcons({plain(Qt::red), plain(Qt::green)});
    QElapsedTimer clock;
    clock.start();
    animation.animate(kStepMs, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !animation.running(); }, kWaitMs));
    // More than one whole second, rounded: at least 1.5 s.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_EQ(shown(tray), before.cacheKey());
}

// New pictures stop a running animation first.
TEST(TrayAnimation, NewPicturesStopTheRunningAnimation) {
    const QIcon before = plain(Qt::white);
    QSystemTrayIcon tray(before);
    TrayAnimation animation(tray);
    animation.setIcons({plain(Qt::red), plain(Qt::green)});
    animation.animate(kStepMs, -1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(tray) != before.cacheKey(); }, kWaitMs));
    animation.setIcons({plain(Qt::blue)});
    EXPECT_FALSE(animation.running());
    EXPECT_EQ(shown(tray), before.cacheKey());
}

// The watching icon's frames: as many as asked, each a different picture
// of the base's size.
TEST(TrayAnimation, WatchFramesDifferFromEachOther) {
    const QList<QIcon> frames = WatchAnimationIcons(plain(Qt::white), 8);
    ASSERT_EQ(frames.size(), 8);
    for (int i = 0; i < frames.size(); ++i) {
        const QImage image = frames[i].pixmap(32, 32).toImage();
        EXPECT_FALSE(image.isNull());
        const QImage next = frames[(i + 1) % frames.size()].pixmap(32, 32).toImage();
        EXPECT_NE(image, next) << i;
    }
}

}  // namespace
}  // namespace varnel
