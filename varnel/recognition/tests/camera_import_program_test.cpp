// Photographs taken from a camera card in the started program, as a user
// does it: the file menu's camera item by keys, the import dialog answered
// by keys (follow-up choice, select all, copy, close). The card is made in a
// scratch folder that stands for the desktop's removable-media folder: two
// real scans as camera JPEGs with EXIF thumbnails, a damaged photograph, a
// film and a file without an extension.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

constexpr int kImportWaitMs = 120000;  // two pages read and recognised, sanitised build on a busy machine

// A camera JPEG of the scan, with its EXIF thumbnail and date.
bool photograph(const std::string& scan, const std::filesystem::path& path) {
    const std::string thumb = path.string() + ".thumb.jpg";
    const bool made = run("convert " + scan + " -quality 92 " + path.string() + " && convert " + scan +
                          " -resize 160x120 " + thumb + " && exiftool -q -overwrite_original -JFIF:all= \"-ThumbnailImage<=" +
                          thumb + "\" -DateTimeOriginal='2026:12:15 09:00:00' " + path.string());
    std::filesystem::remove(thumb);
    return made;
}

// A camera card of two photographs in a fresh folder: its root.
std::string cameraCard(const char* name) {
    const std::filesystem::path root = std::filesystem::path(testing::freshFolder(name)) / "CARD";
    const std::filesystem::path photos = root / "DCIM" / "100TEST";
    std::filesystem::create_directories(photos);
    EXPECT_TRUE(photograph(testing::sharedPage("phototest.tif"), photos / "IMG_0001.JPG"));
    EXPECT_TRUE(photograph(testing::sharedPage("eurotext.tif"), photos / "IMG_0002.JPG"));
    return root.string();
}

constexpr int kSecondStartWaitMs = 120000;  // a sanitised start beside a sanitised running copy

class CameraImportProgram : public StartedProgram {
protected:
    // Starts the program a second time with the arguments and waits until it
    // has ended, while this copy serves it. Returns its exit code; said gets
    // the message boxes it showed.
    int secondStart(const QStringList& arguments, std::string& said) {
        const std::string boxLog = testing::scratchHome() + "/second_start_boxes.txt";
        std::filesystem::remove(boxLog);
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VARNEL_MESSAGE_BOX_LOG", QString::fromStdString(boxLog));
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel", arguments);
        EXPECT_TRUE(second.waitForStarted(kSecondStartWaitMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, kSecondStartWaitMs));
        std::ifstream log(boxLog);
        said.assign(std::istreambuf_iterator<char>(log), {});
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    // Answers the camera import dialog once it is up: images only, every
    // photograph of the folder copied, then closed.
    void copyEveryPhotographWhenAsked(bool& seen) {
        whenModalUp([&](QWidget& modal) {
            auto* dialog = qobject_cast<QDialog*>(&modal);
            ASSERT_NE(dialog, nullptr) << modalDescription();
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("デジカメ読込"));
            EXPECT_TRUE(dialog->grab().save(QString::fromStdString(testing::scratchHome() + "/camera_dialog.png")));
            for (const char* text : {"画像読み込みで終了する", "すべて選択", "コピー", "閉じる"}) {
                QAbstractButton* button = buttonNamed(*dialog, text);
                ASSERT_NE(button, nullptr) << text;
                ASSERT_TRUE(button->isEnabled()) << text;
                QTest::mouseClick(button, Qt::LeftButton);
            }
            seen = true;
        });
    }

    // The sources of the pages, by page number.
    std::vector<std::string> pageSources() {
        std::vector<std::string> sources;
        for (int number = 1; number <= workspace->pages().entryCount(); ++number) {
            std::string source;
            workspace->pages().GetPageSourceName(pageId(number), source);
            sources.push_back(std::filesystem::path(source).filename().string());
        }
        return sources;
    }
};

TEST_F(CameraImportProgram, TheChosenPhotographsBecomePagesAndAreRecognised) {
    const std::string media = testing::freshFolder("removable_media");
    const std::filesystem::path photos = std::filesystem::path(media) / "CARD" / "DCIM" / "100TEST";
    std::filesystem::create_directories(photos);
    ASSERT_TRUE(photograph(testing::sharedPage("phototest.tif"), photos / "IMG_0001.JPG"));
    ASSERT_TRUE(photograph(testing::sharedPage("eurotext.tif"), photos / "IMG_0003.JPG"));
    // A photograph whose EXIF part is whole but whose picture is cut off
    // after it: the thumbnail shows, the page cannot be read.
    ASSERT_TRUE(run("python3 -c \"import sys;d=open(sys.argv[1],'rb').read();n=4+int.from_bytes(d[4:6],'big');"
                    "open(sys.argv[2],'wb').write(d[:n]+b'\\xff\\xd9')\" " +
                    (photos / "IMG_0001.JPG").string() + " " + (photos / "IMG_0002.JPG").string()));
    std::ofstream(photos / "MOV_0004.MOV") << "film";
    std::ofstream(photos / "NOTE") << "no extension";
    ASSERT_EQ(setenv("VARNEL_MEDIA_FOLDER", media.c_str(), 1), 0);
    start({});

    // The question whether to read the card is answered by its default (OK).
    bool dialogSeen = false;
    whenModalUp([&](QWidget& modal) {
        auto* dialog = qobject_cast<QDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("デジカメ読込"));
        dialogSeen = true;
        const auto press = [&](const char* text) {
            QAbstractButton* button = buttonNamed(*dialog, text);
            ASSERT_NE(button, nullptr) << text;
            ASSERT_TRUE(button->isEnabled()) << text;
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Space);
        };
        press("文字認識まで行い終了する");
        press("すべて選択");
        const std::string picture = testing::scratchHome() + "/camera_import.png";
        EXPECT_TRUE(dialog->grab().save(QString::fromStdString(picture)));
        std::printf("dialog picture: %s\n", picture.c_str());
        const size_t before = boxes.size();
        press("コピー");
        // The damaged photograph is refused by the page reader; the others are added.
        EXPECT_EQ(boxes.size(), before + 1);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    chooseByKeys(frame->mainWindow(), {Qt::Key_F, Qt::Key_E});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogSeen && QApplication::activeModalWidget() == nullptr; }, kImportWaitMs))
        << modalDescription();
    unsetenv("VARNEL_MEDIA_FOLDER");
    EXPECT_EQ(boxes.front(), "DCF規格に準ずるリムーバブルメディアが見つかりました。\nここからファイルを取り込みますか？");

    // Two pages in the card's order, then recognised as the dialog chose.
    ASSERT_EQ(workspace->pages().entryCount(), 2);
    for (const auto& [number, name] : {std::pair{1, "IMG_0001"}, {2, "IMG_0003"}}) {
        std::string source;
        workspace->pages().GetPageSourceName(pageId(number), source);
        EXPECT_NE(source.find(name), std::string::npos) << source;
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return workspace->pages().GetPageStatus(pageId(1)) == document::kPageDone &&
                   workspace->pages().GetPageStatus(pageId(2)) == document::kPageDone && frame->GetBusyMode() == kBusyIdle;
        },
        kImportWaitMs));
    EXPECT_EQ(frame->GetAutoState(), CMainFrame::kAutoFinished);
}

// The session's end closes the main window from whatever event loop runs
// (SIGTERM posts the close), here the import dialog's, a local variable of
// the import parented to the window: the close waits until the dialog has
// ended, and then the window closes.
TEST_F(CameraImportProgram, AnEndOfTheSessionWhileTheImportDialogIsOpenClosesAfterIt) {
    const std::string media = testing::freshFolder("ending_media");
    const std::filesystem::path photos = std::filesystem::path(media) / "CARD" / "DCIM" / "100TEST";
    std::filesystem::create_directories(photos);
    ASSERT_TRUE(photograph(testing::sharedPage("phototest.tif"), photos / "IMG_0001.JPG"));
    ASSERT_EQ(setenv("VARNEL_MEDIA_FOLDER", media.c_str(), 1), 0);
    start({});
    const QPointer<QWidget> window(frame->widget());
    bool closeHandled = false, dialogStayed = false;
    whenModalUp([&](QWidget& modal) {
        auto* dialog = qobject_cast<QDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("デジカメ読込"));
        frame->PostMessage(WM_CLOSE);
        // Posted after the close, this runs once the close was handled.
        QTimer::singleShot(0, [&] { closeHandled = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return closeHandled; }, kImportWaitMs));
        dialogStayed = dialog->isVisible() && !window.isNull() && window->isVisible();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    chooseByKeys(frame->mainWindow(), {Qt::Key_F, Qt::Key_E});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, kImportWaitMs))
        << modalDescription();
    unsetenv("VARNEL_MEDIA_FOLDER");
    EXPECT_TRUE(closeHandled);
    EXPECT_TRUE(dialogStayed);
}

TEST_F(CameraImportProgram, WithoutACardTheMenuItemSaysHowToConnectOne) {
    const std::string media = testing::freshFolder("no_media");
    ASSERT_EQ(setenv("VARNEL_MEDIA_FOLDER", media.c_str(), 1), 0);
    start({});
    chooseByKeys(frame->mainWindow(), {Qt::Key_F, Qt::Key_E});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, kImportWaitMs));
    unsetenv("VARNEL_MEDIA_FOLDER");
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "デジタルカメラまたはDCF規格に準ずるリムーバブルメディアが挿入されているカードリーダーをUSBケーブルで"
                         "パソコンと接続してから”デジカメから読み込む”を再度、選択してください。"});
}

// A second start with a camera medium ("/D:" and its root) hands it to the
// running program, which opens the import dialog on it; the pages copied
// there come in, and the second start ends without a word. While the
// running program is busy it takes nothing, and the second start says so.
TEST_F(CameraImportProgram, ASecondStartHandsItsCameraMediumToTheRunningProgram) {
    const std::string card = cameraCard("handed_card");
    start({});
    ASSERT_EQ(workspace->pages().entryCount(), 0);
    std::string said;
    frame->SetBusyMode(kBusyLongOperation);
    EXPECT_EQ(secondStart({QString::fromStdString("/D:" + card)}, said), 0);
    frame->SetBusyMode(kBusyIdle);
    EXPECT_EQ(said, "[Varnel] デジカメ読み込みに失敗しました。\n");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(workspace->pages().entryCount(), 0);

    bool dialogSeen = false;
    copyEveryPhotographWhenAsked(dialogSeen);
    EXPECT_EQ(secondStart({QString::fromStdString("/D:" + card)}, said), 0);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(said, "");
    EXPECT_EQ(pageSources(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(frame->GetBusyMode(), kBusyIdle);
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) frame->widget()->grab().save(QString::fromUtf8(shot));
}

// The first start with a camera medium in the form the desktop gives a
// medium's root ("<root>/D:") imports from it at once.
TEST_F(CameraImportProgram, AStartWithACameraMediumImportsFromIt) {
    const std::string card = cameraCard("start_card");
    bool dialogSeen = false;
    copyEveryPhotographWhenAsked(dialogSeen);
    start({card + "/D:"});
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(pageSources(), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG"}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A medium without the camera layout, handed over by a second start: the
// running program asks whether to end. Answered No, it goes on without a
// page; answered Yes, it ends. The second start ends quietly either way
// (its request was served).
TEST_F(CameraImportProgram, ASecondStartWithAFolderThatIsNoCameraMediumAsksWhetherToEnd) {
    const std::string folder = testing::freshFolder("no_camera_layout");
    start({});
    showBoxes = true;
    win::setMessageBoxesEnabled(true);
    bool asked = false;
    whenModalUp([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr) << modalDescription();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("デジカメ読込"));
        ASSERT_NE(box->button(QMessageBox::No), nullptr);
        asked = true;
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    std::string said;
    EXPECT_EQ(secondStart({QString::fromStdString("/D:" + folder)}, said), 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(said, "");
    EXPECT_EQ(boxes, std::vector<std::string>{"DCF規格外の為、デジカメ読み込みができません。Varnelを終了しますか？"});
    ASSERT_TRUE(frame->widget()->isVisible());
    EXPECT_EQ(workspace->pages().entryCount(), 0);

    asked = false;
    whenModalUp([&](QWidget& modal) {
        auto* box = qobject_cast<QMessageBox*>(&modal);
        ASSERT_NE(box, nullptr) << modalDescription();
        ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
        asked = true;
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    EXPECT_EQ(secondStart({QString::fromStdString("/D:" + folder)}, said), 0);
    EXPECT_TRUE(asked);
    EXPECT_EQ(said, "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetSafeHwnd() == nullptr; }, kSecondStartWaitMs))
        << "the program ended";
}

}  // namespace
}  // namespace varnel
