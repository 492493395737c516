// Photographs taken from a camera card in the started program, as a user
// does it: the file menu's camera item by keys, the import dialog answered
// by keys (follow-up choice, select all, copy, close). The card is made in a
// scratch folder that stands for the desktop's removable-media folder: two
// real scans as camera JPEGs with EXIF thumbnails, a damaged photograph, a
// film and a file without an extension.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

class CameraImportProgram : public StartedProgram {};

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

}  // namespace
}  // namespace varnel
