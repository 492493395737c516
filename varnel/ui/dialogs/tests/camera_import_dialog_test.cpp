// The camera import dialog over a memory card laid out as cameras write it,
// made in a scratch folder with exiftool: which files it shows and how,
// which it copies and in what order, and how it walks past empty and
// vanished folders and files.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/tests/document_fixture.h"
#include "msgbox.h"
#include "ui/dialogs/camera_import_dialog.h"

namespace varnel {
namespace {

using document::testing::ScratchFolder;

class DialogEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "camera_import_dialog_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new DialogEnvironment);

std::vector<std::string> boxes;

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A photograph with an EXIF thumbnail and the date it was taken.
void photograph(const std::filesystem::path& path, const std::string& colour, ScratchFolder& work) {
    const std::string thumb = work.file(path.filename().string() + ".thumb.jpg");
    ASSERT_TRUE(run("convert -size 320x240 xc:" + colour + " " + path.string() + " && convert -size 160x120 xc:" +
                    colour + " " + thumb + " && exiftool -q -overwrite_original -JFIF:all= \"-ThumbnailImage<=" + thumb +
                    "\" -DateTimeOriginal='2026:12:15 09:00:00' " + path.string()));
}

class CameraImportDialogTest : public ::testing::Test {
public:
    void SetUp() override {
        boxes.clear();
        win::setMessageBoxHook([](const char*, const char* text, UINT) {
            boxes.emplace_back(text);
            return true;
        });
        card = work.file("card");
        host.thumbnailFolder = [this] { return work.file("thumbs"); };
        host.addImage = [this](const std::string& path) {
            added.push_back(std::filesystem::path(path).filename().string());
            return refuse == added.back() ? CameraCopyAnswer::kNotAdded : CameraCopyAnswer::kAdded;
        };
        host.tellWithHelp = [](const char* text, const char*) { boxes.emplace_back(text); };
    }
    void TearDown() override { win::setMessageBoxHook(nullptr); }

    std::filesystem::path folder(const char* name) {
        const std::filesystem::path path = std::filesystem::path(card) / "DCIM" / name;
        std::filesystem::create_directories(path);
        return path;
    }
    // Runs the dialog; look acts on it once it is up and closes it.
    int runDialog(const std::function<void(CDlgDCFFileImport&)>& look, int finish = 0) {
        CDlgDCFFileImport dialog(nullptr, card, host, finish, false);
        QTimer::singleShot(0, [&] {
            look(dialog);
            if (dialog.isVisible()) button(dialog, "閉じる")->click();
        });
        const int result = dialog.exec();
        imported = dialog.imported();
        return result;
    }
    static QAbstractButton* button(QDialog& dialog, const char* text) {
        for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            if (b->text() == QString::fromUtf8(text)) return b;
        return nullptr;
    }
    static std::vector<std::string> names(const CDlgDCFFileImport& dialog) {
        std::vector<std::string> list;
        for (const auto& item : dialog.items()) list.push_back(item.name);
        return list;
    }
    static void clickCell(CDlgDCFFileImport& dialog, int index) {
        QWidget* view = dialog.findChild<QWidget*>("thumbnails");
        ASSERT_NE(view, nullptr);
        // Cells of 160 x 120 on a pitch of 170 x 130, four to a row.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10 + (index % 4) * 170 + 80, 10 + (index / 4) * 130 + 60));
    }

    ScratchFolder work;
    std::string card;
    CameraImportHost host;
    std::vector<std::string> added;
    std::string refuse;
    bool imported = false;
};

TEST_F(CameraImportDialogTest, ShowsThePhotographsAndCopiesTheChosenInListOrder) {
    // The first folder is empty: the dialog opens on the second after saying so.
    folder("100EMPTY");
    const std::filesystem::path photos = folder("101TEST");
    for (const auto& [name, colour] : {std::pair{"IMG_0003.JPG", "blue"}, {"IMG_0001.JPG", "red"}, {"IMG_0002.JPG", "green"}})
        photograph(photos / name, colour, work);
    std::ofstream(photos / "MOV_0004.MOV") << "not a photograph";
    std::ofstream(photos / "NOTE") << "no extension";
    refuse = "IMG_0002.JPG";  // the page store cannot read this one

    const int result = runDialog([&](CDlgDCFFileImport& dialog) {
        EXPECT_EQ(dialog.currentFolder(), "101TEST");
        // A stored step outside the four shows as the last.
        EXPECT_TRUE(button(dialog, "認識結果の保存まで行い終了する")->isChecked());
        // The film leaves the list; the file without an extension stays as an empty cell.
        ASSERT_EQ(names(dialog), (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "NOTE"}));
        for (int i = 0; i < 3; ++i) {
            const QImage& thumbnail = dialog.items()[static_cast<size_t>(i)].thumbnail;
            ASSERT_FALSE(thumbnail.isNull()) << i;
            // 160 x 120 fitted above the name's strip.
            EXPECT_EQ(thumbnail.height(), 106);
            EXPECT_LE(thumbnail.width(), 160);
        }
        EXPECT_GT(dialog.items()[0].thumbnail.pixelColor(70, 50).red(), 200);
        EXPECT_TRUE(dialog.items()[3].thumbnail.isNull());
        EXPECT_FALSE(button(dialog, "コピー")->isEnabled());
        EXPECT_FALSE(button(dialog, "前のフォルダ")->isEnabled());
        EXPECT_FALSE(button(dialog, "次のフォルダ")->isEnabled());
        // Chosen out of order; copied in the list's order.
        for (const int cell : {3, 2, 0, 1}) clickCell(dialog, cell);
        EXPECT_TRUE(dialog.items()[3].selected);
        ASSERT_TRUE(button(dialog, "コピー")->isEnabled());
        button(dialog, "レイアウト解析まで行い終了する")->click();
        EXPECT_EQ(dialog.finish(), 1);
        button(dialog, "コピー")->click();
        EXPECT_TRUE(dialog.isVisible());
    }, 7);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "最初のフォルダにファイルが存在しません。ファイルが存在するフォルダまで移動します。"}));
    // NOTE is found but is no photograph: nothing is added for it.
    EXPECT_EQ(added, (std::vector<std::string>{"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"}));
    EXPECT_TRUE(imported);
}

TEST_F(CameraImportDialogTest, AVanishedFileIsSaidAndTheFolderReadAgain) {
    const std::filesystem::path first = folder("100A"), second = folder("101B");
    photograph(first / "IMG_0001.JPG", "red", work);
    photograph(first / "IMG_0002.JPG", "green", work);
    photograph(second / "IMG_0009.JPG", "blue", work);
    runDialog([&](CDlgDCFFileImport& dialog) {
        ASSERT_TRUE(button(dialog, "次のフォルダ")->isEnabled());
        button(dialog, "すべて選択")->click();
        std::filesystem::remove(first / "IMG_0001.JPG");
        button(dialog, "コピー")->click();
        // The rest was copied, the loss said, and the list read again.
        EXPECT_EQ(names(dialog), std::vector<std::string>{"IMG_0002.JPG"});
        EXPECT_FALSE(button(dialog, "コピー")->isEnabled());
        button(dialog, "次のフォルダ")->click();
        EXPECT_EQ(dialog.currentFolder(), "101B");
        EXPECT_TRUE(button(dialog, "前のフォルダ")->isEnabled());
        // The first folder emptied meanwhile: going back lands on the second again.
        std::filesystem::remove(first / "IMG_0002.JPG");
        button(dialog, "前のフォルダ")->click();
        EXPECT_EQ(dialog.currentFolder(), "101B");
        EXPECT_FALSE(button(dialog, "前のフォルダ")->isEnabled());
    });
    EXPECT_EQ(added, std::vector<std::string>{"IMG_0002.JPG"});
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "アプリケーションへコピーできないファイルがありました。\n"
                         "メディアが正確にセットされ、ドライブが正確にPCと接続されているか確認してください。",
                         "前のフォルダにファイルが存在しません。ファイルが存在するフォルダまで移動します。"}));
}

TEST_F(CameraImportDialogTest, ACardWithNothingToShowEndsTheDialog) {
    struct Row {
        const char* name;
        std::function<void(CameraImportDialogTest&)> make;
        std::vector<std::string> messages;
    } rows[] = {
        {"no DCIM folders", [](CameraImportDialogTest& t) { std::filesystem::create_directories(t.card + "/DCIM"); },
         {"読み込み元のフォルダが存在しません。"}},
        {"only empty folders",
         [](CameraImportDialogTest& t) {
             t.folder("100A");
             t.folder("101B");
         },
         {"最初のフォルダにファイルが存在しません。ファイルが存在するフォルダまで移動します。",
          "すべてのフォルダにファイルが存在しないので処理を終了します。", "読み込み元のファイルが存在しません。"}},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(card);
        boxes.clear();
        row.make(*this);
        bool shown = false;
        EXPECT_EQ(runDialog([&](CDlgDCFFileImport&) { shown = true; }), CDlgDCFFileImport::kEndedEmpty);
        EXPECT_FALSE(shown);
        EXPECT_EQ(boxes, row.messages);
    }
}

TEST_F(CameraImportDialogTest, AFolderOfFilesWithoutThumbnailsIsSaid) {
    const std::filesystem::path photos = folder("100A");
    std::ofstream(photos / "CLIP.MOV") << "film";
    std::ofstream(photos / "FAKE.JPG") << "not a JPEG";
    runDialog([&](CDlgDCFFileImport& dialog) {
        EXPECT_TRUE(dialog.items().empty());
        EXPECT_FALSE(button(dialog, "すべて選択")->isEnabled());
    });
    EXPECT_EQ(boxes, std::vector<std::string>{"このフォルダに検出できるファイルが存在しません。"});
}

TEST_F(CameraImportDialogTest, AThumbDraggedBetweenRowsStopsAtTheNearerRow) {
    // Twenty files without thumbnails: five rows of four, three in sight.
    const std::filesystem::path photos = folder("100A");
    for (int i = 1; i < 20; ++i) std::ofstream(photos / ("SCAN" + std::to_string(100 + i))) << "data";
    std::ofstream(photos / "SCAN100_A_NAME_TOO_LONG_FOR_ITS_CELL") << "data";
    runDialog([&](CDlgDCFFileImport& dialog) {
        ASSERT_EQ(dialog.items().size(), 20u);
        QScrollBar* bar = dialog.findChild<QScrollArea*>()->verticalScrollBar();
        ASSERT_EQ(bar->maximum(), 2 * 130);
        struct Case {
            int dragged;
            int row;
        } const cases[] = {
            {60, 0},   // less than half a row down
            {70, 1},   // past the half
            {200, 2},  // nearer the third row than the second
            {180, 1},
        };
        for (const Case& row : cases) {
            SCOPED_TRACE(row.dragged);
            bar->setSliderPosition(row.dragged);
            EXPECT_EQ(bar->value(), row.row * 130);
        }
        // Clicking twice picks and drops a file; the gap between cells changes nothing.
        bar->setValue(0);
        clickCell(dialog, 0);
        EXPECT_TRUE(dialog.items()[0].selected);
        if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) dialog.grab().save(QString::fromUtf8(shot));
        QWidget* view = dialog.findChild<QWidget*>("thumbnails");
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10 + 165, 10 + 60));
        EXPECT_TRUE(dialog.items()[0].selected);
        EXPECT_FALSE(dialog.items()[1].selected);
        clickCell(dialog, 0);
        EXPECT_FALSE(dialog.items()[0].selected);
    });
}

TEST_F(CameraImportDialogTest, PageKeysMoveOneRowAndARemovalOnTheWayDownStepsBack) {
    // Sixteen files kept as they are, then four that are no EXIF JPEG: they
    // leave the list only when their row comes into sight.
    const std::filesystem::path photos = folder("100A");
    for (int i = 0; i < 16; ++i) std::ofstream(photos / ("SCAN" + std::to_string(100 + i))) << "data";
    for (int i = 0; i < 4; ++i) std::ofstream(photos / ("ZFAKE" + std::to_string(i) + ".JPG")) << "not a JPEG";
    runDialog([&](CDlgDCFFileImport& dialog) {
        ASSERT_EQ(dialog.items().size(), 20u) << "the fifth row is not looked at yet";
        auto* area = dialog.findChild<QScrollArea*>();
        QScrollBar* bar = area->verticalScrollBar();
        ASSERT_EQ(bar->maximum(), 2 * 130);
        // Page Down brings the fifth row into sight; its files go, the grid
        // is a row shorter and steps back to its top.
        area->setFocus();
        QTest::keyClick(area, Qt::Key_PageDown);
        EXPECT_EQ(dialog.items().size(), 16u);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->maximum(), 130);
        QTest::keyClick(area, Qt::Key_PageDown);
        EXPECT_EQ(bar->value(), 130) << "one row, not three";
        QTest::keyClick(area, Qt::Key_PageUp);
        EXPECT_EQ(bar->value(), 0);
    });
}

TEST_F(CameraImportDialogTest, ACellWithAThumbnailShowsNoName) {
    const std::filesystem::path photos = folder("100A");
    photograph(photos / "IMG_0001.JPG", "blue", work);
    std::ofstream(photos / "NOTE") << "data";
    runDialog([&](CDlgDCFFileImport& dialog) {
        ASSERT_EQ(dialog.items().size(), 2u);
        ASSERT_FALSE(dialog.items()[0].thumbnail.isNull());
        ASSERT_TRUE(dialog.items()[1].thumbnail.isNull());
        const QImage shot = dialog.findChild<QWidget*>("thumbnails")->grab().toImage();
        // The foot of a cell, where a name would stand: nothing dark under
        // the thumbnail, the name of the file without one in its middle.
        int darkFoot = 0, darkInSecond = 0;
        for (int x = 10 + 20; x < 10 + 140; ++x) {
            for (int y = 10 + 108; y < 10 + 118; ++y) darkFoot += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
            for (int y = 10 + 50; y < 10 + 70; ++y) darkInSecond += qGray(shot.pixel(170 + x, y)) < 100 ? 1 : 0;
        }
        EXPECT_EQ(darkFoot, 0) << "no name under the thumbnail";
        EXPECT_GT(darkInSecond, 0) << "the name of the file without one";
    });
}

}  // namespace
}  // namespace varnel
