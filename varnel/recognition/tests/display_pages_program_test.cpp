// The display, colour and sound pages of the environment sheet in the
// started program, each answered by keys and clicks and judged by what the
// program does afterwards: how the page is drawn, where the windows stand in
// the synchronised display, the bars' colours on the screen, and the sounds
// that reach the sound output (ALSA's default output routed into a file by
// the user's own ALSA configuration).
#include <alsa/asoundlib.h>  // for snd_config_update_free_global

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/color_sets.h"  // for the sky-blue scheme's colours
#include "recognition/tests/started_program.h"
#include "sheet_controls.h"
#include "tests/test_environment.h"
#include "ui/color_ref.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_toolbars.h"
#include "ui/picture/picture_view.h"

namespace varnel {
namespace {

void click(QDialog& sheet, const char* text) {
    QAbstractButton* button = visibleButton(sheet, text);
    ASSERT_NE(button, nullptr) << text;
    ASSERT_TRUE(button->isEnabled()) << text;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}

void pressOk(QDialog& sheet) { QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton); }

picture::CChildFramePict* pictureWindow(CMainFrame& frame) {
    return dynamic_cast<picture::CChildFramePict*>(frame.GetChildFrame(ChildKind::Picture));
}

// Pixels of the image that are neither black nor white.
int greyPixels(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            if (p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255)) ++count;
        }
    return count;
}

class DisplayPagesProgram : public StartedProgram {
protected:
    // The first page shown and the program idle (the print commands wait
    // for both); its picture view.
    picture::COcrDwView* waitForThePageToPrint() {
        picture::COcrDwView* view = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                picture::CChildFramePict* window = pictureWindow(*frame);
                view = pictureView(*frame);
                return view != nullptr && view->hasImage() && window->panel()->isVisible() &&
                       workspace->pages().GetCurrentPageId() == pageId(1) && frame->GetBusyMode() == kBusyIdle;
            },
            kWindowWaitMs));
        return view;
    }
};

// "表示::画像表示": a black-and-white page reduced to 1/2 is drawn from a
// grey copy or stretched in black and white; a colour page is reduced
// smoothly or by plain sampling. Each choice, made on the page, changes the
// picture at once.
TEST_F(DisplayPagesProgram, PictureDisplayPageChangesHowPagesAreReduced) {
    struct Row {
        const char* page;
        const char* first;   // the radio button chosen first
        const char* second;  // then this one
        bool blackAndWhitePage;
    };
    const Row rows[] = {
        {"phototest.tif", "グレー階調表示(&G)", "白黒表示(&B)", true},
        {"doclaynet_page_01.jpg", "通常表示(&N)", "アンチ・エリアシング表示(&W)", false},
    };
    start({testing::sharedPage(rows[0].page), testing::sharedPage(rows[1].page)});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        frame->SelectPage(pageId(&row - rows + 1));
        picture::COcrDwView* view = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (view = pictureView(*frame)) != nullptr && view->hasImage(); },
                                    kWindowWaitMs));
        // 1/2 by its key on the main window.
        pressShortcut(frame->mainWindow(), Qt::Key_2, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->reduction() == 2; }, kWindowWaitMs));
        QImage drawn[2];
        for (int i = 0; i < 2; ++i) {
            onToolsSheet(*frame, Qt::Key_E, [&](QDialog& sheet) {
                choosePage(sheet, "表示", "画像表示");
                click(sheet, i == 0 ? row.first : row.second);
                pressOk(sheet);
            });
            drawn[i] = view->displayImage() != nullptr ? *view->displayImage() : QImage();
        }
        if (row.blackAndWhitePage) {
            ASSERT_FALSE(drawn[0].isNull()) << "grey levels come from a reduced copy";
            EXPECT_GT(greyPixels(drawn[0]), 0);
            EXPECT_TRUE(drawn[1].isNull()) << "black and white is the page stretched, without a copy";
        } else {
            ASSERT_FALSE(drawn[0].isNull());
            ASSERT_FALSE(drawn[1].isNull());
            EXPECT_NE(drawn[0], drawn[1]) << "smoothing changes the reduced pixels";
        }
    }
}

// "表示::シンクロ表示": the text window on the left and the picture at 1/4
// when the synchronised display starts by its key.
TEST_F(DisplayPagesProgram, SyncDisplayPagePlacesTheTextAndZoomsThePicture) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_TRUE(recogniseSelectedByKey());
    onToolsSheet(*frame, Qt::Key_E, [&](QDialog& sheet) {
        choosePage(sheet, "表示", "シンクロ表示");
        click(sheet, "左／上(&L)");
        chooseByArrows(listAfter(sheet, "画像表示縮尺(&E):"), 2);
        pressOk(sheet);
    });
    frame->mainWindow()->activateWindow();
    QTest::keyClick(frame->mainWindow(), Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nSyncDisplay == 1; }, kWindowWaitMs));
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->reduction(), 4);
    RECT text{}, picture{};
    frame->GetChildFrame(ChildKind::Text)->GetFrameRect(&text);
    frame->GetChildFrame(ChildKind::Picture)->GetFrameRect(&picture);
    EXPECT_LT(text.left, picture.left) << "the text window takes the left half";
    EXPECT_EQ(frame->settings().syncSwitch, 1);
}

// "全般::ウィンドウの配色": the picture window's bars run from white to the
// scheme's colour, and with "Windows 標準色" they take the window colour.
TEST_F(DisplayPagesProgram, ColourSchemePageRecoloursTheBarsOnTheScreen) {
    start({testing::sharedPage("phototest.tif")});
    picture::CChildFramePict* window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = pictureWindow(*frame)) != nullptr && window->IsWindowVisible(); },
                                kWindowWaitMs));
    QToolBar* bar = window->panel()->toolBar();
    // The bar's far end, past its buttons.
    const auto farEnd = [&] {
        const QImage shot = bar->grab().toImage();
        return shot.pixelColor(shot.width() - 3, shot.height() / 2);
    };
    const QColor skyBlueEnd = QColorOfColorRef(kDefaultColorSets[0].end);
    const QColor windowColour = bar->palette().color(QPalette::Window);
    ASSERT_NE(skyBlueEnd, windowColour);
    struct Row {
        int position;
        QColor expected;
    };
    for (const Row& row : {Row{0, windowColour}, Row{1, skyBlueEnd}}) {
        SCOPED_TRACE(row.position);
        onToolsSheet(*frame, Qt::Key_E, [&](QDialog& sheet) {
            choosePage(sheet, "全般", "ウィンドウの配色");
            chooseByArrows(listAfter(sheet, "配色(&C):"), row.position);
            pressOk(sheet);
        });
        EXPECT_EQ(frame->settings().colorScheme, row.position);
        // The gradient's last pixels are within a step of its end colour.
        const QColor seen = farEnd();
        EXPECT_NEAR(seen.red(), row.expected.red(), 3) << seen.name().toStdString();
        EXPECT_NEAR(seen.green(), row.expected.green(), 3) << seen.name().toStdString();
        EXPECT_NEAR(seen.blue(), row.expected.blue(), 3) << seen.name().toStdString();
    }
    const std::string shot = testing::scratchHome() + "/scheme_bars.png";
    frame->mainWindow()->grab().save(QString::fromStdString(shot));
    std::printf("screenshot: %s\n", shot.c_str());
}

// The ink's bounding box of the first page of a PDF file, as pdftoppm
// renders it in grey at 50 dpi: left, top, right, bottom in pixels.
QRect inkOfPdf(const std::string& pdf) {
    const std::string stem = pdf + "-page";
    if (std::system(("pdftoppm -r 50 -gray -singlefile " + pdf + " " + stem).c_str()) != 0) return {};
    const QImage page(QString::fromStdString(stem + ".pgm"));
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    return ink;
}

// "印刷設定" from the file menu: the page printed at its real size, centred
// on the paper, then at a left margin typed into the dialog. pdftoppm
// renders each printed PDF file and the page's ink shows where it went.
TEST_F(DisplayPagesProgram, PrintSettingsPlaceThePrintedPage) {
    start({testing::sharedPage("phototest.tif")});
    picture::COcrDwView* view = nullptr;
    ASSERT_NE(view = waitForThePageToPrint(), nullptr);
    constexpr int kLeftMarginMm = 40;
    const std::string folder = testing::freshFolder("print-settings");
    QRect ink[2];
    for (int i = 0; i < 2; ++i) {
        const bool centred = i == 0;
        bool answered = false;
        whenModalUp([&](QWidget& modal) {
            auto& dialog = static_cast<QDialog&>(modal);
            EXPECT_EQ(dialog.windowTitle().toStdString(), "印刷設定");
            QAbstractButton* realSize = buttonNamed(dialog, "原寸大で印刷する(&R)");
            QAbstractButton* centre = buttonNamed(dialog, "用紙の中央に印刷する(&C)");
            ASSERT_NE(realSize, nullptr);
            ASSERT_NE(centre, nullptr);
            if (!realSize->isChecked()) QTest::mouseClick(realSize, Qt::LeftButton, {}, QPoint(4, 4));
            if (centre->isChecked() != centred) QTest::mouseClick(centre, Qt::LeftButton, {}, QPoint(4, 4));
            if (!centred) {
                QLineEdit* left = dialog.findChildren<QLineEdit*>().value(0);
                ASSERT_NE(left, nullptr);
                left->selectAll();
                QTest::keyClicks(left, QString::number(kLeftMarginMm));
            }
            QTest::keyClick(&dialog, Qt::Key_Return);
            answered = true;
        });
        chooseByKeys(frame->mainWindow(), {Qt::Key_F, Qt::Key_U});

        ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; },
                                    kWindowWaitMs));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const std::string pdf = folder + "/page" + std::to_string(i) + ".pdf";
        printer.setOutputFileName(QString::fromStdString(pdf));
        ASSERT_TRUE(view->PrintPage(printer));
        ink[i] = inkOfPdf(pdf);
        ASSERT_FALSE(ink[i].isEmpty()) << pdf;
    }
    // A4 at 50 dpi is 413 pixels wide; the text of the page is off its own centre.
    constexpr int kPaperWidth = 413;
    EXPECT_GT(ink[0].left(), kPaperWidth / 8) << "centred, not at the default 10 mm margin";
    EXPECT_EQ(frame->settings().intValue("Settings", "PrintPictCenter"), 0);
    EXPECT_EQ(frame->settings().intValue("Settings", "PrintPictSpaceX"), kLeftMarginMm);
    // The page's white border lies inside the margin: the ink starts after it.
    const int marginPixels = kLeftMarginMm * 50 * 10 / 254;
    EXPECT_GE(ink[1].left(), marginPixels - 2);
    EXPECT_NE(ink[0].left(), ink[1].left());
}

// "印刷設定" greys what the choice leaves out: a page fitted to the paper is
// neither centred nor placed by margins, a centred page has no margins.
TEST_F(DisplayPagesProgram, PrintSettingsGreyWhatTheChoiceLeavesOut) {
    start({testing::sharedPage("phototest.tif")});
    ASSERT_NE(waitForThePageToPrint(), nullptr);
    bool answered = false;
    whenModalUp([&](QWidget& modal) {
        auto& dialog = static_cast<QDialog&>(modal);
        QAbstractButton* realSize = buttonNamed(dialog, "原寸大で印刷する(&R)");
        QAbstractButton* centre = buttonNamed(dialog, "用紙の中央に印刷する(&C)");
        ASSERT_NE(realSize, nullptr);
        ASSERT_NE(centre, nullptr);
        const QList<QLineEdit*> margins = dialog.findChildren<QLineEdit*>();
        // The up-down controls are scroll bars beside the boxes.
        const QList<QScrollBar*> spins = dialog.findChildren<QScrollBar*>();
        ASSERT_EQ(margins.size(), 2);
        ASSERT_EQ(spins.size(), 2);
        const auto marginsEnabled = [&] {
            bool any = false, all = true;
            for (QLineEdit* edit : margins) any |= edit->isEnabled(), all &= edit->isEnabled();
            for (QScrollBar* spin : spins) any |= spin->isEnabled(), all &= spin->isEnabled();
            EXPECT_EQ(any, all) << "margins and their up-down controls go together";
            return all;
        };
        const auto setTo = [](QAbstractButton* box, bool on) {
            if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, 4));
            ASSERT_EQ(box->isChecked(), on);
        };
        setTo(realSize, true);
        setTo(centre, false);
        EXPECT_TRUE(centre->isEnabled());
        EXPECT_TRUE(marginsEnabled());
        setTo(centre, true);
        EXPECT_FALSE(marginsEnabled()) << "a centred page";
        setTo(centre, false);
        setTo(realSize, false);
        EXPECT_FALSE(centre->isEnabled()) << "a page fitted to the paper";
        EXPECT_FALSE(marginsEnabled());
        setTo(realSize, true);
        EXPECT_TRUE(centre->isEnabled());
        EXPECT_TRUE(marginsEnabled());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        answered = true;
    });
    chooseByKeys(frame->mainWindow(), {Qt::Key_F, Qt::Key_U});
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, kWindowWaitMs));
}

// "全般::サウンド": a wave file chosen for the program's exit plays through
// the test button and at the exit; with sounds switched off the exit is
// silent.
class SoundPageProgram : public StartedProgram {
protected:
    void SetUp() override {
        const std::string folder = testing::freshFolder("sound-page");
        played = folder + "/played.raw";
        tone = folder + "/tone.wav";
        ASSERT_EQ(std::system(("sox -n -r 8000 -c 1 -b 16 " + tone + " synth 0.05 sine 440").c_str()), 0);
        // The user's ALSA configuration sends the default output into a file.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(config, nullptr);
        std::filesystem::create_directories(std::string(config) + "/alsa");
        std::ofstream(std::string(config) + "/alsa/asoundrc")
            << "pcm.!default {\n type file\n slave.pcm \"null\"\n file \"" << played << "\"\n format \"raw\"\n}\n";
        // ALSA reads its configuration again at the next opening.
        snd_config_update_free_global();
        start({}, false);
    }
    void TearDown() override {
        StartedProgram::TearDown();
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (config != nullptr) std::filesystem::remove(std::string(config) + "/alsa/asoundrc");
        snd_config_update_free_global();
    }
    // The sheet's sound page: the exit's file chosen through the browse
    // dialog, tried by the test button, and sounds left on or switched off.
    void chooseExitSound(bool soundsOn) {
        onToolsSheet(*frame, Qt::Key_E, [&](QDialog& sheet) {
            choosePage(sheet, "全般", "サウンド");
            QAbstractButton* enabled = visibleButton(sheet, "サウンドを有効にする(&E)");
            ASSERT_NE(enabled, nullptr);
            ASSERT_TRUE(enabled->isEnabled()) << "the routed default output counts as a sound output";
            ASSERT_TRUE(enabled->isChecked());
            chooseByArrows(listAfter(sheet, "音を鳴らす場面(&V):"), 4);
            ASSERT_EQ(listAfter(sheet, "音を鳴らす場面(&V):")->currentText().toStdString(), "Varnelの終了");
            QAbstractButton* test = visibleButton(sheet, "サウンドのテスト");
            ASSERT_NE(test, nullptr);
            EXPECT_FALSE(test->isEnabled()) << "nothing to test before a file is chosen";
            whenModalUp([&](QWidget& dialog) { typeIntoFileDialog(dialog, QString::fromStdString(tone)); }, &sheet);
            click(sheet, "参照(&B)...");
            EXPECT_EQ(shownSoundName(sheet), "tone.wav");
            click(sheet, "サウンドのテスト");
            EXPECT_TRUE(QTest::qWaitFor([&] { return fileBytes() == kToneBytes; }, kWindowWaitMs));
            std::filesystem::remove(played);
            if (!soundsOn) {
                click(sheet, "サウンドを有効にする(&E)");
                EXPECT_FALSE(test->isEnabled());
            }
            pressOk(sheet);
        });
    }
    // The sound name the page shows (its one read-only box).
    static std::string shownSoundName(QDialog& sheet) {
        for (const QLineEdit* box : sheet.findChildren<QLineEdit*>())
            if (box->isVisible() && box->isReadOnly()) return box->text().toStdString();
        return "<none>";
    }
    void exitByKeys() {
        chooseByKeys(frame->mainWindow(), {Qt::Key_F, Qt::Key_X});
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetSafeHwnd() == nullptr; }, kWindowWaitMs));
    }
    std::uintmax_t fileBytes() const {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(played, error);
        return error ? 0 : size;
    }
    // 0.05 s of 16-bit mono at 8000 samples a second.
    static constexpr std::uintmax_t kToneBytes = 800;
    std::string played;
    std::string tone;
};

TEST_F(SoundPageProgram, TheExitPlaysTheChosenSound) {
    chooseExitSound(true);
    exitByKeys();
    // The exit sound plays to its end before the window goes.
    EXPECT_EQ(fileBytes(), kToneBytes);
}

TEST_F(SoundPageProgram, SoundsSwitchedOffLeaveTheExitSilent) {
    chooseExitSound(false);
    exitByKeys();
    EXPECT_FALSE(std::filesystem::exists(played));
}

}  // namespace
}  // namespace varnel
