// The hand corrections of the picture window as a user meets them: the
// image-correction mode, the "色合い手動補整" and "手ぶれ・ピンぼけ手動補整"
// buttons, their dialogs answered by keys, and the page stored afterwards
// read back by Pillow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/page_store.h"  // for MakeWorkFilePath
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/dialogs/colour_correction_dialogs.h"
#include "ui/picture/picture_frame.h"

namespace varnel {
namespace {

constexpr int kCorrectionWaitMs = 120000;  // a restoration of a page, sanitised build on a busy machine

// Runs a command and gives what it printed.
std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// "min max" of each of R, G and B of an image file, as Pillow reads it.
std::string channelRanges(const std::string& path) {
    return output("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                  "im = Image.open(sys.argv[1]).convert('RGB'); "
                  "print(' '.join('%d %d' % e for e in im.getextrema()))\" '" + path + "'");
}

// Sum of squared differences between horizontal neighbours of the green
// channel, as Pillow reads it: larger for steeper edges.
double edgeEnergy(const std::string& path) {
    const std::string text = output(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; "
        "im = Image.open(sys.argv[1]).convert('RGB').getchannel('G'); w, h = im.size; p = im.load(); "
        "print(sum((p[x, y] - p[x - 1, y]) ** 2 for y in range(h) for x in range(1, w)))\" '" + path + "'");
    return text.empty() ? -1 : std::atof(text.c_str());
}

class HandCorrection : public StartedProgram {
protected:
    // The program with the page, in the image-correction mode.
    void startWith(const std::string& page) {
        start({page}, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return (view = pictureView(*frame)) != nullptr; }, kWindowWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->imageWidth() > 0; }, kWindowWaitMs));
        clickPictureToolButton(*frame, picture::kCmdImageEditMode, kWindowWaitMs);
    }
    // The stored image file of the first page.
    std::string storedPage() {
        document::PageEntry entry{};
        if (workspace->pages().CopyPageEntry(pageId(1), entry) == 0) return {};
        return document::MakeWorkFilePath(workspace->pages().workFolder(), entry.imagePath);
    }
    // Runs act on the dialog of the class once it is up and active.
    template <typename Dialog>
    void whenDialogUp(std::function<void(Dialog&)> act) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog, kWindowWaitMs)) {
                ADD_FAILURE() << "the dialog did not become active: " << modalDescription();
                dialog->reject();
                return;
            }
            act(*dialog);
        });
        poll->start(kModalPollMs);
    }
    static QSlider* slider(QDialog& dialog, const char* label) {
        for (QSlider* s : dialog.findChildren<QSlider*>())
            if (s->accessibleName() == QString::fromUtf8(label)) return s;
        return nullptr;
    }
    // OK pressed with the space bar once it is enabled.
    static void pressOk(QDialog& dialog) {
        QAbstractButton* ok = buttonNamed(dialog, "OK");
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, kCorrectionWaitMs));
        ok->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->hasFocus(); }, kWindowWaitMs));
        QTest::keyClick(ok, Qt::Key_Space);
    }
    bool waitClosed(const bool& done) {
        return QTest::qWaitFor([&] { return done && QApplication::activeModalWidget() == nullptr; }, kCorrectionWaitMs);
    }

    picture::COcrDwView* view = nullptr;
};

TEST_F(HandCorrection, ColourDialogTurnsTheRedChannelFullAndTheBlueOff) {
    const std::string folder = testing::freshFolder("colour_dialog");
    const std::string page = folder + "/colours.png";
    // Every level of red, green and blue appears somewhere.
    ASSERT_EQ(std::system(("convert -size 256x256 gradient:'rgb(0,40,255)-rgb(255,200,0)' -type TrueColor '" + page +
                           "'").c_str()), 0);
    startWith(page);

    bool done = false;
    whenDialogUp<CDlgModifyManual>([&](CDlgModifyManual& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "手動補整");
        QAbstractButton* ok = buttonNamed(dialog, "OK");
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(ok->isEnabled()) << "nothing changed yet";
        // Red to its strongest end, blue to its weakest, by keys.
        QSlider* red = slider(dialog, "赤");
        QSlider* blue = slider(dialog, "青");
        ASSERT_TRUE(red != nullptr && blue != nullptr);
        red->setFocus();
        QTest::keyClick(red, Qt::Key_End);
        blue->setFocus();
        QTest::keyClick(blue, Qt::Key_Home);
        EXPECT_EQ(dialog.values().red, 255);
        EXPECT_EQ(dialog.values().blue, -255);
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) dialog.grab().save(QString::fromUtf8(shot));
        pressOk(dialog);
        done = true;
    });
    clickPictureToolButton(*frame, kCmdManualColourCorrection, kWindowWaitMs);
    ASSERT_TRUE(waitClosed(done)) << modalDescription();
    EXPECT_TRUE(view->HasUndoImage()) << "the page as it was is kept for undo";
    const std::string stored = storedPage();
    ASSERT_FALSE(stored.empty());
    // Red everywhere full, blue everywhere off, green as it was.
    EXPECT_EQ(channelRanges(stored), "255 255 40 200 0 0") << stored;
}

TEST_F(HandCorrection, ColourDialogRefusesABilevelPage) {
    const std::string folder = testing::freshFolder("colour_dialog_bilevel");
    const std::string page = folder + "/bilevel.png";
    ASSERT_EQ(std::system(("convert -size 64x64 xc:white -fill black -draw 'rectangle 10,10 30,30' -monochrome '" + page +
                           "'").c_str()), 0);
    startWith(page);
    clickPictureToolButton(*frame, kCmdManualColourCorrection, kWindowWaitMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, kWindowWaitMs));
    EXPECT_EQ(boxes.back(), " この画像は256色、フルカラー画像ではないので色合い手動補整を行うことができません。");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(view->HasUndoImage()) << "the page is as it was";
}

TEST_F(HandCorrection, ShakeDialogSharpensAShakenColourPage) {
    const std::string folder = testing::freshFolder("shake_dialog");
    const std::string renderer =
        "/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/tools/render_pages/render_pages.py";
    ASSERT_EQ(std::system((renderer + " --name shaken --page 800x600 --dpi 150 --shake 5 --shake-angle 0 --out " + folder +
                           " >/dev/null 2>&1").c_str()), 0);
    const std::string page = folder + "/shaken_colour.png";
    ASSERT_EQ(std::system(("convert '" + folder + "/shaken.png' -type TrueColor 'PNG24:" + page + "'").c_str()), 0);
    const double before = edgeEnergy(page);
    ASSERT_GT(before, 0);
    startWith(page);

    bool done = false;
    std::string assessment;
    whenDialogUp<CDlgModifyTebure>([&](CDlgModifyTebure& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "手ぶれ・ピンぼけ補整");
        assessment = dialog.assessment().toStdString();
        EXPECT_GT(dialog.analysis().shake, 0) << "the analysis found the shake";
        // The opening run leaves the page as it is at strength 0 and enables OK.
        QAbstractButton* ok = buttonNamed(dialog, "OK");
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled(); }, kCorrectionWaitMs));
        QSlider* strength = slider(dialog, "全体の強弱");
        ASSERT_NE(strength, nullptr);
        strength->setFocus();
        for (int i = 0; i < 5; ++i) QTest::keyClick(strength, Qt::Key_Right);
        EXPECT_EQ(dialog.position(CDlgModifyTebure::kStrength), 5);
        // Each step asks for a run; the last one leaves the restored page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.busy() && dialog.showsCorrection(); }, kCorrectionWaitMs));
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT_SHAKE")) dialog.grab().save(QString::fromUtf8(shot));
        pressOk(dialog);
        done = true;
    });
    clickPictureToolButton(*frame, kCmdShakeCorrection, kWindowWaitMs);
    ASSERT_TRUE(waitClosed(done)) << modalDescription() << "; last message: " << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(assessment, "この画像はある程度の補整の効果が得られると予想します。");
    EXPECT_TRUE(view->HasUndoImage());
    const double after = edgeEnergy(storedPage());
    std::printf("edge energy before %.0f, after the restoration %.0f\n", before, after);
    EXPECT_GT(after, before * 1.3) << "the strokes' edges are steeper";
}

TEST_F(HandCorrection, ShakeDialogRefusesAGrayPage) {
    const std::string folder = testing::freshFolder("shake_dialog_gray");
    const std::string page = folder + "/gray.png";
    ASSERT_EQ(std::system(("convert -size 64x64 gradient: -type Grayscale '" + page + "'").c_str()), 0);
    startWith(page);
    clickPictureToolButton(*frame, kCmdShakeCorrection, kWindowWaitMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, kWindowWaitMs));
    EXPECT_EQ(boxes.back(), " この画像はフルカラー画像ではないので手ぶれ・ピンぼけの補整を行うことができません。");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace varnel
