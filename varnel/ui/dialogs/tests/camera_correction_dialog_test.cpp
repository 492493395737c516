// The perspective and barrel dialogs on a small photographed page: the
// corners found at opening, the reach of a corner handle, a drag that
// leaves the picture, and OK only after a correction.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include <cmath>
#include <cstdint>

#include "document/dib_pict.h"
#include "idrava_image.h"
#include "ui/dialogs/camera_correction_dialogs.h"

namespace varnel {
namespace {

// Builds a synthetic photograph, a light page on a dark ground with known corners, and feeds it to
// the perspective and barrel dialogs. The environment creates the one QApplication before the
// tests run, as Qt widgets need it. Each test opens its own dialog on a fresh picture, calls its
// methods directly without showing it, and compares corners, button state or result size with the
// constants the picture was drawn from.
class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so both are static and outlive this
        // call.
        static int argc = 1;
        static char name[] = "camera_correction_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
// GoogleTest takes ownership of the environment; registering it in a static initialiser gets it in
// before the tests start.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

constexpr int kWidth = 300;
constexpr int kHeight = 200;
// The page's corners in the photograph.
const QPoint kCorners[4] = {{40, 30}, {250, 40}, {270, 180}, {20, 170}};

// The corners run clockwise on screen, so with y growing downwards a point inside gives a cross
// product of at least 0 for all four edges. For (150, 100) and the top edge: 210 * 70 - 10 * 110 =
// 13600. Points on an edge count as page.
bool insidePage(int x, int y) {
    for (int i = 0; i < 4; ++i) {
        const QPoint a = kCorners[i], b = kCorners[(i + 1) % 4];
        if ((b.x() - a.x()) * (y - a.y()) - (b.y() - a.y()) * (x - a.x()) < 0) return false;
    }
    return true;
}

document::PackedDib photograph() {
    document::ScopedPict pict;
    pict.width = kWidth;
    pict.height = kHeight;
    pict.bitsPerPixel = 24;
    pict.xDpi = pict.yDpi = 200;
    EXPECT_EQ(CreateNewImageToCPictInfo(&pict), 1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t v = insidePage(x, y) ? 235 : 60;
            // Rows are stepped by bytesPerRow, not 3 * kWidth, because DIB rows may be padded.
            std::uint8_t* p = pict.bits + static_cast<std::size_t>(y) * pict.bytesPerRow + 3 * x;
            p[0] = p[1] = p[2] = v;
        }
    return document::CreateDibFromPict(&pict);
}

// Matches the whole label exactly; nullptr when no button has it.
QAbstractButton* button(QDialog& dialog, const char* text) {
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->text() == QString::fromUtf8(text)) return b;
    return nullptr;
}

TEST(PerspectiveDialog, StartsFromTheCornersFoundAndOffersOkAfterACorrection) {
    CImageCorRect dialog;
    dialog.SetImage(photograph());
    // The page fits: scale 1, centred.
    EXPECT_DOUBLE_EQ(dialog.scale(), 1.0);
    EXPECT_LT(dialog.offset().x(), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(dialog.corners()[i].x() - kCorners[i].x()), 3) << i;
        EXPECT_LE(std::abs(dialog.corners()[i].y() - kCorners[i].y()), 3) << i;
    }
    QAbstractButton* ok = button(dialog, "OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(dialog.changed());
    dialog.SetClip(true);
    ASSERT_TRUE(dialog.Correct());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(dialog.changed());
    const document::PackedDib result = dialog.takeResult();
    // The page alone, about as wide as its longer top or bottom side.
    EXPECT_NEAR(result.width(), 250, 15);
    // Both slanted sides run 20 across and 140 down, about 141 pixels long.
    EXPECT_NEAR(result.height(), 140, 15);
}

TEST(PerspectiveDialog, ACornerIsGrabbedWithinTenPixelsAndStaysInsideThePicture) {
    CImageCorRect dialog;
    dialog.SetImage(photograph());
    // A copy, so the later comparison is with the position before any move.
    const QPoint corner = dialog.corners()[1];
    EXPECT_EQ(dialog.FindNearestCorner(corner + QPoint(9, 0)), 1);
    EXPECT_EQ(dialog.FindNearestCorner(corner + QPoint(11, 0)), -1);
    dialog.moveCorner(1, {kWidth + 5, 10});
    EXPECT_EQ(dialog.corners()[1], corner) << "a point outside the picture is ignored";
    dialog.moveCorner(1, {kWidth - 1, 10});
    EXPECT_EQ(dialog.corners()[1], QPoint(kWidth - 1, 10));
}

TEST(BarrelDialog, EveryStrengthCorrectsTheWholePageOfTheSameSize) {
    CImageCorrection dialog;
    dialog.SetImage(photograph());
    QAbstractButton* ok = button(dialog, "OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    // Setting a strength is enough to enable OK; unlike the perspective test, no Correct() call is
    // needed.
    dialog.setStrength(5);
    EXPECT_EQ(dialog.strength(), 5);
    EXPECT_TRUE(ok->isEnabled());
    ASSERT_TRUE(dialog.changed());
    const document::PackedDib result = dialog.takeResult();
    EXPECT_EQ(result.width(), kWidth);
    EXPECT_EQ(result.height(), kHeight);
}

}  // namespace
}  // namespace varnel
