// Opening pages as a user does, on a real display: the file menu's open
// dialog answered by keys, the page recognised with Shift+F6, turned and
// skewed pages put upright on the way in, and damaged files refused with one
// message each while the pages already open stay as they were.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "document/page_entry.h"
#include "base/folders.h"  // for GetProgramFolder
#include "document/page_store.h"
#include "recognition/tests/sheet_controls.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/page_list.h"
#include "ui/picture/page_image.h"  // for imageOfDib
#include "ui/picture/picture_view.h"

namespace varnel {
namespace {

std::string fixture(const char* name) {
    return std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/recognition/tests/data/" + name;
}

class OpeningPages : public StartedProgram {
protected:
    void activate() {
        frame->widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->widget()));
    }
    // Opens the file menu (Alt+F), chooses its item by its key, and answers
    // the file dialog that opens with answer.
    void fileMenuDialog(Qt::Key item, const std::function<void(QFileDialog&)>& answer) {
        activate();
        bool answered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (answered || dialog == nullptr || !dialog->isVisible()) return;
            answered = true;
            answer(*dialog);
        });
        poll.start(50);
        QTest::keyClick(frame->mainWindow(), Qt::Key_F, Qt::AltModifier);
        QMenu* file = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (file = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
                                    10000));
        QTest::keyClick(file, item);  // returns when the dialog is answered

        ASSERT_TRUE(QTest::qWaitFor([&] { return answered && QApplication::activeModalWidget() == nullptr; }, 30000));
        poll.stop();
    }
    // Ticks a box of a dialog by its Alt key, as a user does. A key that
    // reaches the dialog before the window system has handed it the focus
    // goes nowhere; a key the box takes shows it pressed at once, and it
    // ticks after that short pressed look.
    static void tickByKey(QDialog& dialog, QCheckBox& box, Qt::Key key) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (box.isChecked() || box.isDown()) return true;
                QTest::keyClick(&dialog, key, Qt::AltModifier);
                return box.isDown() || box.isChecked();
            },
            kWindowWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.isChecked(); }, kWindowWaitMs));
    }
    // "画像ファイルを開く(&F)" with the path typed into the name field and Return.
    void openByMenu(const std::string& path, const std::function<void(QFileDialog&)>& check = {}) {
        fileMenuDialog(Qt::Key_F, [&](QFileDialog& dialog) {
            if (check) check(dialog);
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // Typed into the name field with the focus there, as a user types.
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            name->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 10000));
            QTest::keyClicks(name, QString::fromStdString(path));
            if (QWidget* completer = QApplication::activePopupWidget()) completer->hide();
            QTest::keyClick(name, Qt::Key_Return);
        });
    }
    // Shift+F6 and the wait until every page is read.
    void recogniseAllByKey() {
        activate();
        QTest::keyClick(frame->widget(), Qt::Key_F6, Qt::ShiftModifier);
        document::CDrawListDlg& pages = workspace->pages();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int i = 1; i <= pages.entryCount(); ++i)
                    if (pages.GetPageStatus(pageId(i)) != document::kPageDone) return false;
                return frame->GetBusyMode() == kBusyIdle;
            },
            kRecognitionWaitMs * pages.entryCount()));
    }
    // The first page holds phototest's text, read within 1 %, and nothing was said.
    void expectPhototestRead(const char* opened) {
        const std::string text = workspace->PageTextUtf8(pageId(1));
        const double rate = testing::characterErrorRate("latin", testing::sharedPage("phototest.gold.txt"), text);
        std::printf("%s opened by the menu: CER %.4f\n", opened, rate);
        EXPECT_GE(rate, 0.0);
        EXPECT_LE(rate, 0.01) << text;
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
    void chooseLanguage(unsigned command) {
        QAction* language = menuAction(frame->mainWindow(), command);
        ASSERT_NE(language, nullptr);
        language->trigger();
    }
};

TEST_F(OpeningPages, OpensAPageThroughTheFileMenuAndReadsIt) {
    start({});
    ASSERT_EQ(workspace->pages().entryCount(), 0);
    openByMenu(testing::sharedPage("phototest.tif"));
    ASSERT_EQ(workspace->pages().entryCount(), 1);
    EXPECT_EQ(frame->GetOperationStatus(), 3);
    recogniseAllByKey();
    // The text window shows the page's text.
    ASSERT_NE(frame->GetVisibleChildFrame(ChildKind::Text), nullptr);
    expectPhototestRead("phototest.tif");
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);  // the last paint of the text window
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// A password-protected PDF of three pages opened through the file menu's
// dialog: the password question answered by keys, first wrongly (said, no
// page), then rightly; the page choice left at all pages. The pages have
// the size poppler-utils gives them at the PDF input resolution.
TEST_F(OpeningPages, OpensAnEncryptedPdfThroughTheFileMenu) {
    const std::string folder = testing::freshFolder("pdf");
    const std::string plain = folder + "/plain.pdf", pdf = folder + "/report.pdf";
    const std::string maker = std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/input/tests/make_test_pdf.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + maker + " " + plain + " 3").c_str()), 0);
    ASSERT_EQ(std::system(("qpdf --encrypt secret owner-secret 256 -- " + plain + " " + pdf).c_str()), 0);
    start({});
    for (const char* password : {"wrong", "secret"}) {
        SCOPED_TRACE(password);
        boxes.clear();
        // The questions after the file dialog, answered as they come.
        QTimer poll;
        int answered = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || qobject_cast<QFileDialog*>(dialog) != nullptr) return;
            if (dialog->property("answered").toBool()) return;
            dialog->setProperty("answered", true);
            ++answered;
            if (dialog->windowTitle() == QStringLiteral("パスワード")) {
                auto* field = dialog->findChild<QLineEdit*>();
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->echoMode(), QLineEdit::Password);
                field->setFocus();
                QTest::keyClicks(field, QString::fromUtf8(password));
                QTest::keyClick(field, Qt::Key_Return);
            } else {
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("PDFページ指定"));
                QTest::keyClick(dialog, Qt::Key_Return);  // all pages, the default
            }
        });
        poll.start(50);
        openByMenu(pdf);
        poll.stop();
        if (std::string(password) == "wrong") {
            EXPECT_EQ(answered, 1);
            ASSERT_EQ(boxes.size(), 1U);
            EXPECT_NE(boxes[0].find("このファイルは開けません"), std::string::npos) << boxes[0];
            EXPECT_EQ(workspace->pages().entryCount(), 0);
            EXPECT_EQ(frame->GetOperationStatus(), -9);
        } else {
            EXPECT_EQ(answered, 2);
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        }
    }
    ASSERT_EQ(workspace->pages().entryCount(), 3);
    EXPECT_EQ(frame->GetOperationStatus(), 3);
    EXPECT_EQ(workspace->pageList().itemCount(), 3);
    // The reference pages at the same resolution (the default PDF input one).
    ASSERT_EQ(std::system(("pdftoppm -r 400 -upw secret -png " + pdf + " " + folder + "/reference").c_str()), 0);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QImage reference(QString::fromStdString(folder + "/reference-" + std::to_string(page) + ".png"));
        ASSERT_FALSE(reference.isNull());
        document::PageEntry entry{};
        ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(page), entry));
        EXPECT_EQ(entry.width, reference.width());
        EXPECT_EQ(entry.height, reference.height());
        // The page keeps its own image as its source, not the rendered file.
        EXPECT_EQ(std::string(entry.sourceName).find("PDFWORK"), std::string::npos) << entry.sourceName;
    }
    EXPECT_TRUE(std::filesystem::is_empty(GetWorkPdfFolder()));
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);  // the last paint of the picture window
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// A PDF of twenty pages read under a progress box that counts them: its
// Cancel, pressed once three pages are in, stops the import and keeps the
// pages read so far.
TEST_F(OpeningPages, ManyPdfPagesShowTheirProgressAndCancelKeepsThoseRead) {
    const std::string folder = testing::freshFolder("long_pdf");
    const std::string pdf = folder + "/long.pdf";
    const std::string maker = std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/input/tests/make_test_pdf.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + maker + " " + pdf + " 20").c_str()), 0);
    start({});
    constexpr int kPagesBeforeCancel = 3;
    QString counted;
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* choice = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            choice != nullptr && choice->isVisible() && choice->windowTitle() == QStringLiteral("PDFページ指定") &&
            !choice->property("answered").toBool()) {
            choice->setProperty("answered", true);
            QTest::keyClick(choice, Qt::Key_Return);  // all pages, the default
            return;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QDialog*>(window);
            if (box == nullptr || !box->isVisible() || box->findChild<QProgressBar*>() == nullptr) continue;
            for (QLabel* label : box->findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("変換数"))) counted = label->text();
            if (!cancelled && workspace->pages().entryCount() >= kPagesBeforeCancel) {
                cancelled = true;
                QAbstractButton* cancel = buttonNamed(*box, "キャンセル");
                ASSERT_NE(cancel, nullptr);
                cancel->click();
            }
        }
    });
    poll.start(20);
    openByMenu(pdf);
    poll.stop();
    ASSERT_TRUE(cancelled);
    const int kept = workspace->pages().entryCount();
    EXPECT_GE(kept, kPagesBeforeCancel);
    EXPECT_LT(kept, 20);
    EXPECT_TRUE(counted.endsWith(QStringLiteral("/ 20"))) << counted.toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_TRUE(std::filesystem::is_empty(GetWorkPdfFolder()));
    // The box is gone and the window takes keys again.
    EXPECT_TRUE(frame->mainWindow()->isEnabled());
}

// A page skewed by 4 degrees and one upside down are put upright as they come
// in (the default settings turn and straighten pages from files) and read
// within one point of the upright page.
TEST_F(OpeningPages, TurnedAndSkewedPagesReadAsWellAsTheUprightOne) {
    start({});
    chooseLanguage(kCmdLangJapanese);
    const char* files[] = {"ja_upright.tif", "ja_turned4.tif", "ja_upside_down.tif"};
    for (const char* name : files) openByMenu(fixture(name));
    ASSERT_EQ(workspace->pages().entryCount(), 3);
    document::PageEntry upsideDown{};
    ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(3), upsideDown));
    EXPECT_EQ(upsideDown.rotation, 180);
    recogniseAllByKey();
    double rates[3];
    for (int i = 0; i < 3; ++i) {
        rates[i] = testing::characterErrorRate("cjk", fixture("ja_upright.txt"), workspace->PageTextUtf8(pageId(i + 1)));
        std::printf("%s: CER %.4f\n", files[i], rates[i]);
        ASSERT_GE(rates[i], 0.0);
    }
    EXPECT_LE(rates[1], rates[0] + 0.01) << workspace->PageTextUtf8(pageId(2));
    EXPECT_LE(rates[2], rates[0] + 0.01) << workspace->PageTextUtf8(pageId(3));
}

// Pages turned up to 6 degrees either way, as a scanner or an image editor
// leaves them, with white or black corners where the turn opens the canvas,
// as 8-bit gray and 1-bit files: opened with the default settings (which
// straighten pages from files) each reads within one point of the upright
// page. Each set takes its own turns, so that the four sets together cover
// both directions from one degree to six.
struct TurnedSet {
    const char* name;
    bool gray;          // the 8-bit PNG, else the 1-bit TIFF
    bool blackCorners;  // the opened corners black, else white
    std::vector<int> degrees;
};

void PrintTo(const TurnedSet& set, std::ostream* out) { *out << set.name; }

class TurnedPages : public OpeningPages, public ::testing::WithParamInterface<TurnedSet> {};

// The most a turned page may read worse than the upright one, in character error.
constexpr double kTurnedPageExtraError = 0.01;
// The band along the sides of a straightened page where the corners the turn
// opened would lie, as a share of its width and height; and the most of it
// that may be dark once they are painted white (the page's own margin is white).
constexpr double kCornerBandShare = 0.03;
constexpr double kMostDarkInCornerBand = 0.005;

// The share of dark pixels in the band along the four sides of the page.
double darkShareOfSides(const QImage& page) {
    const int bandX = static_cast<int>(page.width() * kCornerBandShare);
    const int bandY = static_cast<int>(page.height() * kCornerBandShare);
    long dark = 0;
    long all = 0;
    for (int y = 0; y < page.height(); ++y) {
        const bool topOrBottom = y < bandY || y >= page.height() - bandY;
        for (int x = 0; x < page.width(); ++x) {
            if (!topOrBottom && x >= bandX && x < page.width() - bandX) continue;
            ++all;
            if (qGray(page.pixel(x, y)) < 128) ++dark;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(dark) / all;
}

TEST_P(TurnedPages, ReadWithinOnePointOfTheUprightPage) {
    const TurnedSet& set = GetParam();
    const std::string folder = testing::freshFolder(std::string("turned_") + set.name);
    std::vector<int> degrees{0};
    degrees.insert(degrees.end(), set.degrees.begin(), set.degrees.end());
    // One renderer run writes the upright page and the turned ones: a full
    // A5 page, so that one point is several characters.
    std::string turns;
    for (const int d : degrees) turns += std::to_string(d) + ",";
    const std::string script =
        std::string("import sys; sys.path.insert(0, '") + std::getenv("VARNEL_SOURCE_DIR") +
        "/tools/render_pages'); from render_pages import render_page, magazine_paragraphs\n"
        "text = '\\n'.join(magazine_paragraphs(True)[1:])\n"
        "for d in (" + turns + "):\n"
        "    render_page('" + folder + "', f'turned{d}', page='a5', text=text, rotate=d, black_corners=" +
        (set.blackCorners ? "d != 0" : "False") + ")\n";
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\" 2>/dev/null").c_str()), 0);
    start({});
    chooseLanguage(kCmdLangJapanese);
    for (const int d : degrees) {
        openByMenu(folder + "/turned" + std::to_string(d) + (set.gray ? ".png" : ".tif"));
        picture::COcrDwView* view = pictureView(*frame);
        ASSERT_NE(view, nullptr);
        // The page as straightened, shown in the picture window: no dark wedges along its sides.
        document::PageEntry entry{};
        ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(workspace->pages().entryCount()), entry));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage shown = picture::imageOfDib(view->pageDib());
                return shown.width() == entry.width && shown.height() == entry.height;
            },
            kWindowWaitMs));
        EXPECT_LE(darkShareOfSides(picture::imageOfDib(view->pageDib())), kMostDarkInCornerBand) << d << " degrees";
    }
    ASSERT_EQ(workspace->pages().entryCount(), static_cast<int>(degrees.size()));
    recogniseAllByKey();
    const std::string truth = folder + "/turned0.txt";
    const std::string uprightText = workspace->PageTextUtf8(pageId(1));
    const double upright = testing::characterErrorRate("cjk", truth, uprightText);
    ASSERT_GE(upright, 0.0);
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    for (size_t i = 1; i < degrees.size(); ++i) {
        const std::string text = workspace->PageTextUtf8(pageId(static_cast<int>(i) + 1));
        const double rate = testing::characterErrorRate("cjk", truth, text);
        std::printf("%s %+d degrees: CER %.4f (upright %.4f)\n", set.name, degrees[i], rate, upright);
        EXPECT_LE(rate, upright + kTurnedPageExtraError) << degrees[i] << " degrees\n" << text;
        // Nothing is read from the corners the turn opened: no line more than upright.
        EXPECT_EQ(lines(text), lines(uprightText)) << degrees[i] << " degrees\n" << text;
    }
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);  // the last paint of the windows
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

INSTANTIATE_TEST_SUITE_P(OpeningPages, TurnedPages,
                         ::testing::Values(TurnedSet{"gray_white", true, false, {-6, -3, 5}},
                                           TurnedSet{"gray_black", true, true, {-2, 3, 6}},
                                           TurnedSet{"binary_white", false, false, {-4, -1, 1}},
                                           TurnedSet{"binary_black", false, true, {-5, 2, 4}}),
                         [](const ::testing::TestParamInfo<TurnedSet>& info) { return info.param.name; });

// A truncated JPEG, a text file named .tif and an empty file each give one
// message naming the file; the page already open is untouched.
TEST_F(OpeningPages, DamagedFilesAreRefusedWithOneMessageEach) {
    const std::string folder = testing::freshFolder("damaged");
    std::string jpeg;
    {
        std::ifstream in(testing::sharedPage("1029114_5.jpg"), std::ios::binary);
        jpeg.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(jpeg.size(), 4096U);
    const std::string truncated = folder + "/truncated.jpg", renamed = folder + "/notes.tif",
                      empty = folder + "/empty.png";
    std::ofstream(truncated, std::ios::binary) << jpeg.substr(0, jpeg.size() / 3);
    std::ofstream(renamed) << "These are notes, not an image.\n";
    std::ofstream{empty};

    start({});
    openByMenu(testing::sharedPage("phototest.tif"));
    ASSERT_EQ(workspace->pages().entryCount(), 1);
    document::PageEntry before{};
    ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(1), before));
    boxes.clear();
    for (const std::string& bad : {truncated, renamed, empty}) {
        SCOPED_TRACE(bad);
        openByMenu(bad);
        ASSERT_EQ(boxes.size(), 1U);
        EXPECT_NE(boxes[0].find(bad), std::string::npos) << boxes[0];
        EXPECT_EQ(frame->GetOperationStatus(), -9);
        boxes.clear();
        ASSERT_EQ(workspace->pages().entryCount(), 1);
        document::PageEntry after{};
        ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(1), after));
        EXPECT_STREQ(after.sourceName, before.sourceName);
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
    }
    EXPECT_EQ(workspace->pageList().itemCount(), 1);
}

// A CMYK JPEG, which the image library does not decode, is read through
// the other reader: the page comes in with its size and its colours, no
// message, and the temporary file it passed through is gone.
TEST_F(OpeningPages, ACmykJpegComesInThroughTheOtherReader) {
    const std::string folder = testing::freshFolder("cmyk");
    const std::string cmyk = folder + "/cmyk.jpg";
    // Left half red, right half blue, 120 x 80 at 200 dpi, stored as CMYK.
    ASSERT_EQ(std::system(("convert -size 60x80 xc:red -size 60x80 xc:blue +append -units PixelsPerInch "
                           "-density 200 -colorspace CMYK -quality 95 '" + cmyk + "'").c_str()),
              0);
    const auto otherReaderFiles = [] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(QDir::tempPath().toStdString()))
            if (entry.path().filename().string().rfind("varnel-other-", 0) == 0) ++count;
        return count;
    };
    const int filesBefore = otherReaderFiles();

    start({});
    openByMenu(cmyk);
    ASSERT_EQ(workspace->pages().entryCount(), 1) << (boxes.empty() ? "" : boxes.front());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    document::PageEntry entry{};
    ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(1), entry));
    EXPECT_EQ(entry.width, 120);
    EXPECT_EQ(entry.height, 80);
    // The page the picture window holds: red on the left, blue on the right.
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->pageDib().empty(); }, kWindowWaitMs));
    const QImage page = picture::imageOfDib(view->pageDib());
    ASSERT_EQ(page.size(), QSize(120, 80));
    const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    const auto isBlue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    EXPECT_TRUE(isRed(page.pixelColor(20, 40))) << page.pixelColor(20, 40).name().toStdString();
    EXPECT_TRUE(isBlue(page.pixelColor(100, 40))) << page.pixelColor(100, 40).name().toStdString();
    EXPECT_EQ(otherReaderFiles(), filesBefore);
}

// A DCX file of two PCX pages, which the image library does not read, comes
// in through the other reader as two pages of their own sizes, the first
// black on white.
TEST_F(OpeningPages, ADcxFileComesInAsItsPagesThroughTheOtherReader) {
    const std::string folder = testing::freshFolder("dcx");
    // Named as a TIFF, the one name of a paged file the open dialog takes:
    // the format is told by the file's first bytes.
    const std::string dcx = folder + "/pages.tif";
    ASSERT_EQ(std::system(("cd '" + folder + "' && convert -size 120x80 xc:white -fill black "
                           "-draw 'rectangle 10,10 59,69' -type Palette -units PixelsPerInch -density 200 one.png && "
                           "convert -size 90x60 xc:red -units PixelsPerInch -density 200 two.png && "
                           "convert one.png two.png dcx:pages.tif").c_str()),
              0);
    // The page question of a file of several pages is taken as offered.
    bool pagesAsked = false;
    start({});
    openByMenu(dcx, [&](QFileDialog& dialog) {
        whenModalUp(
            [&](QWidget& question) {
                pagesAsked = true;
                QTest::keyClick(&question, Qt::Key_Return);
            },
            &dialog);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().entryCount() == 2; }, kWindowWaitMs))
        << (boxes.empty() ? "" : boxes.front()) << modalDescription();
    EXPECT_TRUE(pagesAsked);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    document::PageEntry first{}, second{};
    ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(1), first));
    ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(2), second));
    EXPECT_EQ(QSize(first.width, first.height), QSize(120, 80));
    EXPECT_EQ(QSize(second.width, second.height), QSize(90, 60));
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->pageDib().empty(); }, kWindowWaitMs));
    const QImage page = picture::imageOfDib(view->pageDib());
    ASSERT_EQ(page.size(), QSize(120, 80));
    EXPECT_EQ(qGray(page.pixel(30, 40)), 0) << "the box is black";
    EXPECT_EQ(qGray(page.pixel(100, 40)), 255) << "the paper is white";
}

// A PCX page typed by its name into the file menu's dialog, which offers
// PCX files in a row of their own: it comes in through the program's own
// decoder and is read as well as the TIFF it was made from.
TEST_F(OpeningPages, APcxPageTypedInTheOpenDialogIsRead) {
    const std::string folder = testing::freshFolder("pcx");
    const std::string pcx = folder + "/phototest.pcx";
    ASSERT_EQ(std::system(("convert '" + testing::sharedPage("phototest.tif") + "' pcx:'" + pcx + "'").c_str()), 0);
    start({});
    QStringList offered;
    openByMenu(pcx, [&](QFileDialog& dialog) { offered = dialog.nameFilters(); });
    EXPECT_TRUE(offered.contains(QStringLiteral("PCX(*.pcx; *.dcx) (*.pcx *.dcx)"))) << offered.join('\n').toStdString();
    ASSERT_EQ(workspace->pages().entryCount(), 1) << (boxes.empty() ? "" : boxes.front());
    recogniseAllByKey();
    expectPhototestRead("phototest.pcx");
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// The open dialog starts in the user's pictures folder, never the program's;
// once a page came in, the dialogs start where it came from, and the image
// save dialog offers the page's name.
TEST_F(OpeningPages, DialogsStartInThePicturesFolderThenWhereThePageCameFrom) {
    start({});
    const QString pages = QFileInfo(QString::fromStdString(testing::sharedPage("phototest.tif"))).absolutePath();
    openByMenu(testing::sharedPage("phototest.tif"), [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), DefaultPicturesFolder());
        EXPECT_NE(dialog.directory().absolutePath().toStdString() + "/", GetProgramFolder());
    });
    ASSERT_EQ(workspace->pages().entryCount(), 1);
    fileMenuDialog(Qt::Key_I, [&](QFileDialog& dialog) {  // "画像－名前を付けて保存(&I)..."
        EXPECT_EQ(dialog.directory().absolutePath(), pages);
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->text().startsWith(QStringLiteral("phototest"))) << name->text().toStdString();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    fileMenuDialog(Qt::Key_F, [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.directory().absolutePath(), pages);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(frame->GetOperationStatus(), 99);
    EXPECT_EQ(workspace->pages().entryCount(), 1);
}

// The file menu's dialog with "ﾌﾟﾚﾋﾞｭｰの表示(&V)" ticked by its key: a
// preview file kept beside the page (page.wng for page.png, newer than the
// page) is shown instead of a preview made from the page.
TEST_F(OpeningPages, TheOpenDialogShowsAPreviewKeptBesideThePage) {
    const QString folder = QString::fromStdString(testing::freshFolder("preview"));
    QImage page(600, 300, QImage::Format_RGB32), kept(60, 30, QImage::Format_RGB32);
    page.fill(Qt::white);
    kept.fill(Qt::blue);
    ASSERT_TRUE(page.save(folder + "/page.png", "PNG"));
    ASSERT_TRUE(kept.save(folder + "/page.wng", "PNG"));
    {
        QFile older(folder + "/page.png");
        ASSERT_TRUE(older.open(QIODevice::ReadWrite));
        ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    start({});
    QImage shown;
    fileMenuDialog(Qt::Key_F, [&](QFileDialog& dialog) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* showPreview = dialog.findChild<QCheckBox*>(QStringLiteral("20690"));
        auto* preview = dialog.findChild<QLabel*>(QStringLiteral("20691"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (showPreview != nullptr && preview != nullptr && name != nullptr) {
            tickByKey(dialog, *showPreview, Qt::Key_V);
            name->setFocus();
            QTest::keyClicks(name, folder + "/page.png");
            if (QWidget* completer = QApplication::activePopupWidget()) completer->hide();
            shown = preview->pixmap().toImage();
            if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) dialog.grab().save(QString::fromUtf8(shot));
        }
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    ASSERT_FALSE(shown.isNull()) << "no preview shown";
    EXPECT_EQ(shown.size(), kept.size());
    EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(Qt::blue)) << "the kept preview, not the white page";
    EXPECT_EQ(workspace->pages().entryCount(), 0);
}

// "ﾌﾟﾚﾋﾞｭｰの保存(&S)" is offered once previews are shown; ticked by its key,
// the preview made from the selected page is kept beside it (page.wng for
// page.png) and the next opening shows that file. Without the tick nothing
// is written.
TEST_F(OpeningPages, TheOpenDialogKeepsAPreviewBesideThePageWhenAsked) {
    const QString folder = QString::fromStdString(testing::freshFolder("preview-kept"));
    QImage page(640, 320, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 100; y < 220; ++y)
        for (int x = 200; x < 440; ++x) page.setPixel(x, y, qRgb(0, 0, 0));
    ASSERT_TRUE(page.save(folder + "/page.png", "PNG"));
    const QString kept = folder + "/page.wng";
    start({});
    QImage shownFirst, shownAgain;
    for (QImage* shown : {&shownFirst, &shownAgain}) {
        fileMenuDialog(Qt::Key_F, [&](QFileDialog& dialog) {
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            auto* showPreview = dialog.findChild<QCheckBox*>(QStringLiteral("20690"));
            auto* savePreview = dialog.findChild<QCheckBox*>(QStringLiteral("1387"));
            auto* preview = dialog.findChild<QLabel*>(QStringLiteral("20691"));
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (showPreview != nullptr && savePreview != nullptr && preview != nullptr && name != nullptr) {
                EXPECT_FALSE(savePreview->isEnabled()) << "offered only while previews are shown";
                tickByKey(dialog, *showPreview, Qt::Key_V);
                name->setFocus();
                QTest::keyClicks(name, folder + "/page.png");
                if (QWidget* completer = QApplication::activePopupWidget()) completer->hide();
                EXPECT_TRUE(savePreview->isEnabled());
                if (shown == &shownFirst) {
                    EXPECT_FALSE(QFileInfo::exists(kept)) << "nothing kept before the box is ticked";
                    tickByKey(dialog, *savePreview, Qt::Key_S);
                    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) dialog.grab().save(QString::fromUtf8(shot));
                }
                *shown = preview->pixmap().toImage();
            }
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
    }
    ASSERT_TRUE(QFileInfo::exists(kept)) << "the preview was kept beside the page";
    const QImage written(kept);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(160, 80)) << "the page shrunk into the preview area";
    EXPECT_EQ(qGray(written.pixel(80, 40)), 0) << "the page's black box";
    EXPECT_EQ(qGray(written.pixel(5, 5)), 255) << "the page's white paper";
    ASSERT_FALSE(shownAgain.isNull());
    EXPECT_EQ(shownAgain.convertToFormat(QImage::Format_RGB32), written.convertToFormat(QImage::Format_RGB32))
        << "the next opening shows the kept preview";
    EXPECT_EQ(workspace->pages().entryCount(), 0);
}

// A folder whose three images are open already: the folder opening asks
// about them. "すべて無視" and "キャンセル" each end the questions at the
// first; "OK" skips one file and asks about the next.
TEST_F(OpeningPages, AFolderOfOpenImagesAsksOnceWithIgnoreAllAndCancel) {
    const std::string folder = testing::freshFolder("open-again");
    std::vector<std::string> images;
    for (const char* name : {"a.tif", "b.tif", "c.tif"}) {
        images.push_back(folder + "/" + name);
        std::filesystem::copy_file(testing::sharedPage("phototest.tif"), images.back());
    }
    start(images);
    ASSERT_EQ(workspace->pages().entryCount(), 3);
    struct Row {
        const char* button;
        int questions;
    };
    for (const Row& row : {Row{"すべて無視(&A)", 1}, Row{"キャンセル", 1}, Row{"OK", 3}}) {
        SCOPED_TRACE(row.button);
        boxes.clear();
        int asked = 0, messages = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (question == nullptr || !question->isVisible() || qobject_cast<QFileDialog*>(question) != nullptr ||
                question->property("answered").toBool())
                return;
            // The question about an open image has "すべて無視"; the folder's
            // closing message (nothing was added) only OK.
            const bool aboutAnImage = buttonNamed(*question, "すべて無視(&A)") != nullptr;
            QAbstractButton* button = buttonNamed(*question, aboutAnImage ? row.button : "OK");
            if (button == nullptr) return;
            question->setProperty("answered", true);
            if (aboutAnImage) ++asked;
            else ++messages;
            QTest::mouseClick(button, Qt::LeftButton);
        });
        answer.start(kModalPollMs);
        fileMenuDialog(Qt::Key_L, [&](QFileDialog& dialog) {  // "フォルダを指定して画像ファイルを開く(&L)..."
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            focusAndType(dialog, *name, QString::fromStdString(folder));
            QTest::keyClick(name, Qt::Key_Return);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle && QApplication::activeModalWidget() == nullptr; },
                                    30000));
        answer.stop();
        EXPECT_EQ(asked, row.questions);
        EXPECT_EQ(workspace->pages().entryCount(), 3) << "no page twice";
        // After "すべて無視" or "キャンセル" nothing more is said; after OK
        // to each, that the folder added no image.
        EXPECT_EQ(messages, row.questions == 1 ? 0 : 1);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

// A TIFF of three pages opened a second time through the file menu: every
// page is open already. The first two pages are asked about ("OK" goes on,
// "すべて無視" and "キャンセル" end the questions), the last one is only
// said, with its help; no page comes in twice.
TEST_F(OpeningPages, AMultiPageTiffOpenedTwiceAsksAboutItsPagesAndAddsNone) {
    const std::string folder = testing::freshFolder("multi-again");
    const std::string tiff = folder + "/three.tiff";
    ASSERT_EQ(std::system(("cd '" + folder + "' && convert -size 120x80 xc:white xc:white xc:white three.tiff").c_str()),
              0);
    start({});
    // The page question of a file of several pages is taken as offered.
    const auto openAllPages = [&] {
        openByMenu(tiff, [&](QFileDialog& dialog) {
            whenModalUp([](QWidget& question) { QTest::keyClick(&question, Qt::Key_Return); }, &dialog);
        });
    };
    openAllPages();
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().entryCount() == 3 && frame->GetBusyMode() == kBusyIdle; },
                                kWindowWaitMs));
    struct Row {
        const char* button;
        int asked, said;
    };
    for (const Row& row : {Row{"OK", 2, 1}, Row{"すべて無視(&A)", 1, 0}, Row{"キャンセル", 1, 0}}) {
        SCOPED_TRACE(row.button);
        int asked = 0;
        std::string firstQuestion;
        std::vector<std::string> said;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible() || box->property("answered").toBool()) return;
            // The question shows its text in a box of its own, the message in a label.
            std::string text;
            for (const QLabel* label : box->findChildren<QLabel*>()) text += label->text().toStdString();
            for (const QPlainTextEdit* shown : box->findChildren<QPlainTextEdit*>())
                text += shown->toPlainText().toStdString();
            if (text.find("と同名の画像が既に登録されているため画像を開くことができません。") == std::string::npos) return;
            const bool question = buttonNamed(*box, "すべて無視(&A)") != nullptr;
            QAbstractButton* button = buttonNamed(*box, question ? row.button : "OK");
            if (button == nullptr) return;
            box->setProperty("answered", true);
            if (question) {
                if (asked++ == 0) firstQuestion = text;
                if (const char* shot = std::getenv("VARNEL_SCREENSHOT"); shot != nullptr && asked == 1)
                    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
            } else {
                said.push_back(text);
            }
            QTest::mouseClick(button, Qt::LeftButton);
        });
        answer.start(kModalPollMs);
        openAllPages();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return frame->GetBusyMode() == kBusyIdle && QApplication::activeModalWidget() == nullptr; }, 30000));
        answer.stop();
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(firstQuestion.rfind("threepage1.tif と同名の画像", 0), 0u) << firstQuestion;
        ASSERT_EQ(static_cast<int>(said.size()), row.said);
        if (!said.empty()) EXPECT_EQ(said[0].rfind("threepage3.tif と同名の画像", 0), 0u) << said[0];
        EXPECT_EQ(workspace->pages().entryCount(), 3) << "no page twice";
        EXPECT_TRUE(frame->mainWindow()->isEnabled());
    }
}

// A TIFF of many pages is read under a progress box once its pages are
// chosen: its Cancel, pressed once three pages are in, stops the file and
// keeps the pages read so far.
TEST_F(OpeningPages, ATiffOfManyPagesShowsItsProgressAndCancelKeepsThoseRead) {
    const std::string folder = testing::freshFolder("many-pages");
    const std::string tiff = folder + "/many.tif";
    constexpr int kPages = 16;
    std::string pages;
    for (int i = 0; i < kPages; ++i) pages += " xc:white";
    ASSERT_EQ(std::system(("cd '" + folder + "' && convert -size 1200x1600" + pages + " many.tif").c_str()), 0);
    start({});
    constexpr int kPagesBeforeCancel = 3;
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QDialog*>(window);
            if (box == nullptr || !box->isVisible() || box->findChild<QProgressBar*>() == nullptr) continue;
            if (!cancelled && workspace->pages().entryCount() >= kPagesBeforeCancel) {
                QAbstractButton* cancel = buttonNamed(*box, "キャンセル");
                if (cancel == nullptr || !cancel->isEnabled()) return;
                cancelled = true;
                cancel->click();
            }
        }
    });
    poll.start(kModalPollMs);
    openByMenu(tiff, [&](QFileDialog& dialog) {
        whenModalUp([](QWidget& question) { QTest::keyClick(&question, Qt::Key_Return); }, &dialog);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle && QApplication::activeModalWidget() == nullptr; },
                                kWindowWaitMs));
    poll.stop();
    ASSERT_TRUE(cancelled) << "a progress box with Cancel was up while the pages came in";
    const int kept = workspace->pages().entryCount();
    EXPECT_GE(kept, kPagesBeforeCancel);
    EXPECT_LT(kept, kPages);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The box is gone and the window takes keys again.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(window); box != nullptr && box->findChild<QProgressBar*>() != nullptr)
            EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(frame->mainWindow()->isEnabled());
}

// A photograph of a page lying on a desk (rendered at an angle, unevenly
// lit; camera_photo.corners.tsv holds the page's true corners) opened with
// the open dialog's "デジカメ画像処理を行う" ticked: the page is cut at the
// paper's edge and straightened, so the new page has the page's own size
// (within 1 % of the true corners' sides) and paper, not desk, at its
// corners. The box keeps its state for the next opening; unticked, the
// same photograph comes in whole.
TEST_F(OpeningPages, ACameraPhotographIsCutAtThePaperAndStraightenedWhenAsked) {
    const std::string folder = testing::freshFolder("camera-photo");
    const std::string photo = folder + "/photo.png", again = folder + "/photo-again.png";
    std::filesystem::copy_file(fixture("camera_photo.png"), photo);
    std::filesystem::copy_file(fixture("camera_photo.png"), again);
    std::ifstream cornerRows(fixture("camera_photo.corners.tsv"));
    std::string header, label;
    std::getline(cornerRows, header);
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(cornerRows >> label >> x[i] >> y[i]);
    const auto side = [&](int a, int b) { return std::hypot(x[a] - x[b], y[a] - y[b]); };
    const double pageWidth = std::max(side(0, 1), side(3, 2)), pageHeight = std::max(side(0, 3), side(1, 2));
    const QImage whole(QString::fromStdString(photo));
    ASSERT_FALSE(whole.isNull());

    start({});
    struct Row {
        const char* path;
        bool boxBefore, boxAfter;
        double width, height;
    };
    const Row rows[] = {{photo.c_str(), false, true, pageWidth, pageHeight},
                        {again.c_str(), true, false, double(whole.width()), double(whole.height())}};
    for (int number = 1; number <= 2; ++number) {
        const Row& row = rows[number - 1];
        SCOPED_TRACE(row.path);
        openByMenu(row.path, [&](QFileDialog& dialog) {
            auto* camera = dialog.findChild<QCheckBox*>(QStringLiteral("1841"));
            ASSERT_NE(camera, nullptr);
            EXPECT_TRUE(camera->isEnabled());
            EXPECT_EQ(camera->isChecked(), row.boxBefore);
            QTest::mouseClick(camera, Qt::LeftButton, {}, QPoint(4, camera->height() / 2));
            EXPECT_EQ(camera->isChecked(), row.boxAfter);
        });
        ASSERT_EQ(workspace->pages().entryCount(), number);
        document::PageEntry entry{};
        ASSERT_TRUE(workspace->pages().CopyPageEntry(pageId(number), entry));
        std::printf("%s: page %d x %d, expected %.0f x %.0f\n", row.path, entry.width, entry.height, row.width,
                    row.height);
        if (!row.boxAfter) {
            // The whole photograph, desk and all (the file's own
            // straightening may widen it a little).
            EXPECT_GE(entry.width, row.width);
            EXPECT_GE(entry.height, row.height);
            continue;
        }
        EXPECT_NEAR(entry.width, row.width, 0.01 * row.width);
        EXPECT_NEAR(entry.height, row.height, 0.01 * row.height);
        // Each corner of the straightened page the picture window shows is
        // paper (the desk is dark).
        picture::COcrDwView* view = pictureView(*frame);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->pageDib().width() == entry.width; }, kWindowWaitMs));
        const QImage page = picture::imageOfDib(view->pageDib());
        ASSERT_FALSE(page.isNull());
        constexpr int kPatch = 8;            // pixels each way from a corner
        constexpr int kLightestDesk = 120;   // the rendered desk is about 70, the paper above 200
        for (const QPoint corner : {QPoint(0, 0), QPoint(page.width() - kPatch, 0),
                                    QPoint(page.width() - kPatch, page.height() - kPatch),
                                    QPoint(0, page.height() - kPatch)}) {
            int sum = 0;
            for (int dy = 0; dy < kPatch; ++dy)
                for (int dx = 0; dx < kPatch; ++dx) sum += qGray(page.pixel(corner.x() + dx, corner.y() + dy));
            EXPECT_GT(sum / (kPatch * kPatch), kLightestDesk) << corner.x() << "," << corner.y();
        }
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The same photograph opened twice as a camera page, the operation sheet's
// "色彩補正" (file reading) off and then on: with it the straightened page's
// paper comes out white, its ink no lighter, and no channel casts a colour.
TEST_F(OpeningPages, ColourCorrectionMakesACameraPagesPaperWhite) {
    const std::string folder = testing::freshFolder("camera-colour");
    const std::string photo = folder + "/photo.png", again = folder + "/photo-again.png";
    std::filesystem::copy_file(fixture("camera_photo.png"), photo);
    std::filesystem::copy_file(fixture("camera_photo.png"), again);
    start({});
    // The page's median and dark levels, per channel (red, green, blue).
    struct Levels {
        int paper[3];
        int ink[3];
    };
    const auto levelsOfPage = [&](int number) {
        Levels levels{};
        picture::COcrDwView* view = pictureView(*frame);
        if (view == nullptr) return levels;
        EXPECT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == pageId(number) &&
                                                 !view->pageDib().empty(); }, kWindowWaitMs));
        const QImage page = picture::imageOfDib(view->pageDib());
        std::vector<int> channels[3];
        for (int y = 0; y < page.height(); y += 2)
            for (int x = 0; x < page.width(); x += 2) {
                const QRgb p = page.pixel(x, y);
                channels[0].push_back(qRed(p)), channels[1].push_back(qGreen(p)), channels[2].push_back(qBlue(p));
            }
        for (int c = 0; c < 3; ++c) {
            std::sort(channels[c].begin(), channels[c].end());
            levels.paper[c] = channels[c][channels[c].size() / 2];
            levels.ink[c] = channels[c][channels[c].size() / 100];  // the darkest hundredth: ink
        }
        return levels;
    };
    std::vector<Levels> read;
    for (const bool colourCorrection : {false, true}) {
        SCOPED_TRACE(colourCorrection ? "色彩補正 on" : "色彩補正 off");
        onToolsSheet(*frame, Qt::Key_O, [&](QDialog& sheet) {
            showTab(sheet, "ファイル読込");
            QAbstractButton* camera = visibleButton(sheet, "デジカメ補正処理(&D)");
            QAbstractButton* colour = visibleButton(sheet, "色彩補正(&K)");
            ASSERT_TRUE(camera != nullptr && colour != nullptr);
            if (!camera->isChecked()) QTest::mouseClick(camera, Qt::LeftButton, {}, QPoint(4, camera->height() / 2));
            ASSERT_TRUE(colour->isEnabled());
            if (colour->isChecked() != colourCorrection)
                QTest::mouseClick(colour, Qt::LeftButton, {}, QPoint(4, colour->height() / 2));
            EXPECT_EQ(colour->isChecked(), colourCorrection);
            QTest::mouseClick(visibleButton(sheet, "OK"), Qt::LeftButton);
        });
        openByMenu(colourCorrection ? again : photo, [](QFileDialog& dialog) {
            auto* camera = dialog.findChild<QCheckBox*>(QStringLiteral("1841"));
            ASSERT_NE(camera, nullptr);
            EXPECT_TRUE(camera->isChecked());
        });
        read.push_back(levelsOfPage(colourCorrection ? 2 : 1));
    }
    ASSERT_EQ(workspace->pages().entryCount(), 2);
    const Levels& plain = read[0];
    const Levels& corrected = read[1];
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        std::printf("channel %d: paper %d -> %d, ink %d -> %d\n", c, plain.paper[c], corrected.paper[c], plain.ink[c],
                    corrected.ink[c]);
        EXPECT_GE(corrected.paper[c], 245);
        EXPECT_GE(corrected.paper[c], plain.paper[c]);
        EXPECT_LE(corrected.ink[c], plain.ink[c]);
    }
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A page photographed on a desk (rendered in perspective from the same text
// as the flat page) opened with the open dialog's camera box ticked is cut
// at the paper's edge, straightened and read within one point of the flat
// page opened as it is; both are read by Shift+F6.
TEST_F(OpeningPages, ACameraPhotographIsReadWithinOnePointOfTheFlatPage) {
    const std::string folder = testing::freshFolder("camera-reading");
    {
        std::ofstream text(folder + "/page.src");
        text << "The harbour lights came on one by one as the ferry left the quay.\n"
                "A quiet reader keeps a pencil behind one ear and a list of words.\n"
                "Seven merchants met at noon to weigh the grain and settle accounts.\n"
                "The old map showed a river where the valley now holds a railway.\n";
    }
    const std::string render = "/usr/bin/python3 " + std::string(std::getenv("VARNEL_SOURCE_DIR")) +
                               "/tools/render_pages/render_pages.py --kind english --size 12 --text " + folder +
                               "/page.src --out " + folder;
    ASSERT_EQ(std::system((render + " --name flat >/dev/null").c_str()), 0);
    // The page turned by about 9 degrees and narrower at its top, as a
    // photograph taken by hand.
    ASSERT_EQ(std::system((render + " --name photo --perspective 0.22,0.16,0.86,0.04,0.95,0.86,0.05,0.97"
                                    " >/dev/null").c_str()), 0);
    start({});
    openByMenu(folder + "/flat.png", [](QFileDialog& dialog) {
        auto* camera = dialog.findChild<QCheckBox*>(QStringLiteral("1841"));
        ASSERT_NE(camera, nullptr);
        EXPECT_FALSE(camera->isChecked());
    });
    openByMenu(folder + "/photo.png", [](QFileDialog& dialog) {
        auto* camera = dialog.findChild<QCheckBox*>(QStringLiteral("1841"));
        ASSERT_NE(camera, nullptr);
        QTest::mouseClick(camera, Qt::LeftButton, {}, QPoint(4, camera->height() / 2));
        EXPECT_TRUE(camera->isChecked());
    });
    ASSERT_EQ(workspace->pages().entryCount(), 2);
    recogniseAllByKey();
    ASSERT_TRUE(waitUntilDone(pageId(2)));
    double rates[2];
    for (int i = 0; i < 2; ++i) {
        rates[i] = testing::characterErrorRate("latin", folder + "/flat.txt", workspace->PageTextUtf8(pageId(i + 1)));
        std::printf("%s: CER %.4f\n", i == 0 ? "flat" : "photograph", rates[i]);
        ASSERT_GE(rates[i], 0.0);
    }
    EXPECT_LE(rates[1], rates[0] + 0.01) << workspace->PageTextUtf8(pageId(2));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
