// The toolbar's gradient background: along the bar from the first bar
// colour to the second, flat when they are equal, its cached image kept
// through a size without area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ui/gradient_toolbar.h"

namespace varnel {
namespace {

// Channels of colours drawn by a gradient may be off by rounding.
constexpr int kChannelTolerance = 8;

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= kChannelTolerance && std::abs(a.green() - b.green()) <= kChannelTolerance &&
           std::abs(a.blue() - b.blue()) <= kChannelTolerance;
}

TEST(GradientToolBar, RunsAlongTheBarBetweenTheBarColours) {
    const QColor white(255, 255, 255), blue(195, 210, 249);
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        QColor start, end;
        QSize size;
    } const cases[] = {
        {"horizontal", Qt::Horizontal, white, blue, {300, 30}},
        {"vertical", Qt::Vertical, white, blue, {30, 300}},
        {"equal colours fill flat", Qt::Horizontal, blue, blue, {300, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTxToolBar bar;
        bar.setMovable(false);
        bar.setOrientation(c.orientation);
        bar.setColorSource([&](QColor& start, QColor& end) { start = c.start, end = c.end; });
        bar.setFixedSize(c.size);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        const QImage shot = bar.grab().toImage();
        // Along the bar the colour goes from near the first to near the
        // second (the ends lie ten pixels beyond the bar); across it it stays.
        const QPoint first(2, 2);
        const QPoint last = c.orientation == Qt::Horizontal ? QPoint(shot.width() - 3, 2) : QPoint(2, shot.height() - 3);
        const QPoint across = c.orientation == Qt::Horizontal ? QPoint(2, shot.height() - 3) : QPoint(shot.width() - 3, 2);
        EXPECT_TRUE(near(shot.pixelColor(first), c.start)) << shot.pixelColor(first).name().toStdString();
        EXPECT_TRUE(near(shot.pixelColor(last), c.end)) << shot.pixelColor(last).name().toStdString();
        EXPECT_EQ(shot.pixelColor(across), shot.pixelColor(first));
        if (c.start == c.end) EXPECT_EQ(shot.pixelColor(last), c.start);
        EXPECT_EQ(bar.background().size(), c.size + QSize(20, 20));
    }
}

TEST(GradientToolBar, ASizeWithoutAreaKeepsTheBackgroundAndOffLeavesItToTheStyle) {
    CTxToolBar bar;
    bar.resize(200, 30);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.background().size() == QSize(220, 50); }));
    bar.setMinimumSize(0, 0);
    bar.resize(0, 30);
    QApplication::processEvents();
    EXPECT_EQ(bar.background().size(), QSize(220, 50));
    bar.resize(100, 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar.background().size() == QSize(120, 50); }));
    // Off: the colours are not asked for.
    int asked = 0;
    bar.setColorSource([&](QColor&, QColor&) { ++asked; });
    bar.setGradient(false);
    (void)bar.grab();
    EXPECT_EQ(asked, 0);
    bar.setGradient(true);
    (void)bar.grab();
    EXPECT_GT(asked, 0);
}

}  // namespace
}  // namespace varnel
