// A page photographed with a camera, corrected in the program as a user
// does it on a real display: the image-correction mode and the barrel and
// perspective buttons of the picture window, the two dialogs answered by
// keys, then the pages recognised with Shift+F6. The photographed page then
// reads within two points of character error of the same page scanned flat.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_frame.h"

namespace varnel {
namespace {

// The barrel the camera page is photographed through, and the strength of
// the barrel dialog that undoes it (each step undoes 0.02).
constexpr double kLensBarrel = -0.06;
constexpr int kBarrelSteps = 3;
constexpr int kCorrectionWaitMs = 120000;  // a correction of a page, sanitised build on a busy machine

struct RenderedPair {
    std::string flat, photo, flatText, photoText;
};

// The same A5 page flat and photographed on a desk at an angle, through a
// barrel lens, unevenly lit.
RenderedPair renderPages() {
    const std::string folder = testing::freshFolder("camera_pages");
    const std::string renderer =
        "/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/tools/render_pages/render_pages.py";
    const std::string common = " --page a5 --out " + folder + " >/dev/null 2>&1";
    RenderedPair pair{folder + "/flat.png", folder + "/photo.png", folder + "/flat.txt", folder + "/photo.txt"};
    if (std::system((renderer + " --name flat" + common).c_str()) != 0) return {};
    const std::string camera = " --name photo --perspective 0.08,0.07,0.9,0.1,0.93,0.94,0.06,0.9 --barrel " +
                               std::to_string(kLensBarrel) + " --lighting 0.3";
    if (std::system((renderer + camera + common).c_str()) != 0) return {};
    return pair;
}

class CameraPage : public StartedProgram {
protected:
    void clickToolButton(int id) { clickPictureToolButton(*frame, id, kWindowWaitMs); }
};

TEST_F(CameraPage, StraightenedInTheDialogsItReadsLikeTheFlatPage) {
    const RenderedPair pages = renderPages();
    ASSERT_FALSE(pages.photo.empty()) << "the renderer ran";
    start({pages.flat, pages.photo}, false);
    ASSERT_EQ(workspace->pages().entryCount(), 2);
    picture::COcrDwView* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (view = pictureView(*frame)) != nullptr; }, kWindowWaitMs));
    // The photograph is the page shown: the later file on the command line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->imageWidth() > 2000; }, kWindowWaitMs)) << view->imageWidth();
    const int photoWidth = view->imageWidth();

    clickToolButton(picture::kCmdImageEditMode);
    // The barrel first: the lens bent the whole photograph about its centre.
    bool barrelDone = false;
    whenModalUp([&](QWidget& dialog) {
        auto* slider = dialog.findChild<QSlider*>();
        ASSERT_NE(slider, nullptr);
        slider->setFocus();
        for (int i = 0; i < kBarrelSteps; ++i) QTest::keyClick(slider, Qt::Key_Right);
        ASSERT_TRUE(QTest::qWaitFor([&] { return slider->value() == kBarrelSteps; }, kCorrectionWaitMs));
        QTest::keyClick(&dialog, Qt::Key_Return);
        barrelDone = true;
    });
    clickToolButton(kCmdBarrelCorrection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return barrelDone && QApplication::activeModalWidget() == nullptr; },
                                kCorrectionWaitMs))
        << modalDescription();

    // Then the perspective: the corners found by the library, "補正(&C)"
    // pressed with the space bar, then OK.
    bool perspectiveDone = false;
    whenModalUp([&](QWidget& dialog) {
        QAbstractButton* correct = buttonNamed(static_cast<QDialog&>(dialog), "補正(&C)");
        ASSERT_NE(correct, nullptr);
        correct->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return correct->hasFocus(); }, kWindowWaitMs));
        QTest::keyClick(correct, Qt::Key_Space);
        QAbstractButton* ok = buttonNamed(static_cast<QDialog&>(dialog), "OK");
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, kCorrectionWaitMs));
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) dialog.grab().save(QString::fromUtf8(shot));
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Space);
        perspectiveDone = true;
    });
    clickToolButton(kCmdRectangleCorrection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return perspectiveDone && QApplication::activeModalWidget() == nullptr; },
                                kCorrectionWaitMs))
        << modalDescription();
    // The desk is cut away: the page is narrower than the photograph.
    EXPECT_LT(view->imageWidth(), photoWidth * 0.9);
    EXPECT_TRUE(view->HasUndoImage()) << "the photograph is kept for undo";

    clickToolButton(picture::kCmdAreaMode);
    recogniseAllByKey();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace->pages().GetPageStatus(pageId(1)) == document::kPageDone && frame->GetBusyMode() == kBusyIdle; },
        kRecognitionWaitMs * 2));
    const double flat = testing::characterErrorRate("cjk", pages.flatText, workspace->PageTextUtf8(pageId(1)));
    const std::string read = workspace->PageTextUtf8(pageId(2));
    const double photo = testing::characterErrorRate("cjk", pages.photoText, read);
    std::printf("flat page: CER %.4f; photographed page corrected in the program: CER %.4f\n", flat, photo);
    ASSERT_GE(flat, 0.0);
    ASSERT_GE(photo, 0.0);
    EXPECT_LE(photo, flat + 0.02) << read;
}

}  // namespace
}  // namespace varnel
