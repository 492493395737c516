// The started program saving its page images as a user does it: the save
// command, the save dialog filled in, and the files read back by libtiff's,
// ImageMagick's and poppler's tools.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "app/main_frame.h"
#include "base/command_ids.h"
#include "document/page_store.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/page_list.h"
#include "ui/picture/draw_edit.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"

namespace varnel {
namespace {

using testing::runCommand;

// The save dialog's row of a format, as its text begins.
QString rowOf(QFileDialog& dialog, const char* text) {
    for (const QString& filter : dialog.nameFilters())
        if (filter.startsWith(QString::fromUtf8(text) + " (")) return filter;
    return {};
}

// Runs act on the save dialog once it is the modal window; a loaded
// machine may take a moment to show it.
void whenDialogUp(const std::function<void(QFileDialog&)>& act, int triesLeft = 100) {
    constexpr int kRetryMs = 20;
    QTimer::singleShot(kRetryMs, [act, triesLeft] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr && triesLeft > 0) return whenDialogUp(act, triesLeft - 1);
        if (dialog != nullptr) act(*dialog);
    });
}

class ProgramImageSave : public StartedProgram {
protected:
    // Opens the save dialog with the main window's save-image command and
    // saves as path in the row whose text begins with row, all images or
    // the current one.
    void save(const std::string& path, const char* row, bool allImages) {
        bool seen = false;
        whenDialogUp([&](QFileDialog& shown) {
            QFileDialog* dialog = &shown;
            const QString filter = rowOf(*dialog, row);
            ASSERT_FALSE(filter.isEmpty()) << row;
            dialog->selectNameFilter(filter);
            emit dialog->filterSelected(filter);
            auto* scope = dialog->findChild<QRadioButton*>(allImages ? "20702" : "20703");
            if (scope->isEnabled()) scope->click();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path));
            seen = true;
            static_cast<QDialog*>(dialog)->accept();
        });
        frame->SendMessage(WM_COMMAND, kCmdSavePageImages, 0);
        EXPECT_TRUE(seen);
    }
    std::string file(const char* name) const { return folder.path().toStdString() + "/" + name; }
    // "640x480" of a page as the store keeps it.
    std::string pageSize(int number) {
        document::PageRecord record;
        workspace->pages().GetPageImageInfo(pageId(number), record, false);
        return std::to_string(record.width) + "x" + std::to_string(record.height);
    }

    QTemporaryDir folder;
};

TEST_F(ProgramImageSave, SavesTheCurrentImageOrAllImagesInTheChosenFormat) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    ASSERT_EQ(workspace->pageList().itemCount(), 2);
    // The user meets the windows once they are shown.
    QApplication::processEvents();
    const int current = workspace->pages().GetCurrentPageId();
    const int currentNumber = current == pageId(1) ? 1 : 2;
    const std::string sizeBefore[] = {pageSize(1), pageSize(2)};

    save(file("one.png"), "PNG", false);
    EXPECT_NE(runCommand("identify " + file("one.png")).find("PNG " + pageSize(currentNumber)), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file("one001.png"))) << "the current image keeps its name";

    // Single-page formats number the files of every page from 001.
    save(file("scan.bmp"), "BMP", true);
    for (int number : {1, 2}) {
        const std::string name = "scan00" + std::to_string(number) + ".bmp";
        const std::string info = runCommand("identify " + file(name.c_str()));
        EXPECT_NE(info.find(" BMP3 " + pageSize(number) + " "), std::string::npos) << info << " page " << pageSize(number);
    }
    EXPECT_FALSE(std::filesystem::exists(file("scan003.bmp")));

    save(file("book.tif"), "TIFF(ﾏﾙﾁﾍﾟｰｼﾞLZW圧縮)", false);
    const std::string tiff = runCommand("tiffinfo " + file("book.tif") + " 2>&1");
    EXPECT_EQ(runCommand("tiffinfo " + file("book.tif") + " 2>&1 | grep -c 'TIFF Directory'"), "2\n") << tiff;
    EXPECT_NE(tiff.find("Compression Scheme: LZW"), std::string::npos);

    save(file("all.pdf"), "PDF", true);
    EXPECT_NE(runCommand("pdfinfo " + file("all.pdf")).find("Pages:           2"), std::string::npos);
    EXPECT_EQ(runCommand("pdfimages -list " + file("all.pdf") + " | grep -c ' ccitt '"), "2\n");
    save(file("current.pdf"), "PDF", false);
    EXPECT_NE(runCommand("pdfinfo " + file("current.pdf")).find("Pages:           1"), std::string::npos);
    // The page is as large as its image at its resolution, in whole points.
    document::PageRecord record;
    workspace->pages().GetPageImageInfo(current, record, false);
    const auto points = [&](int pixels) { return std::to_string((pixels * 72 + record.resolution / 2) / record.resolution); };
    const std::string info = runCommand("pdfinfo " + file("current.pdf"));
    EXPECT_NE(info.find("Page size:       " + points(record.width) + " x " + points(record.height) + " pts"),
              std::string::npos)
        << info;
    // Saving wrote the shown page back into the store unchanged.
    EXPECT_EQ(pageSize(1), sizeBefore[0]);
    EXPECT_EQ(pageSize(2), sizeBefore[1]);

    EXPECT_EQ(frame->lastImageFormat(), 10) << "the last format is remembered";
}

TEST_F(ProgramImageSave, AFolderThatCannotTakeTheFileIsSaidAndNothingIsWritten) {
    start({testing::sharedPage("phototest.tif")});
    boxes.clear();
    for (const char* row : {"PNG", "PDF"}) {
        SCOPED_TRACE(row);
        const std::string path = file("missing/out") + (row[1] == 'N' ? ".png" : ".pdf");
        save(path, row, false);
        EXPECT_FALSE(std::filesystem::exists(path));
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().find(path), std::string::npos) << boxes.back();
        boxes.clear();
    }
}

TEST_F(ProgramImageSave, TheEditSelectionIsSavedReduced) {
    start({testing::sharedPage("phototest.tif")});
    QApplication::processEvents();
    auto* window = static_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
    ASSERT_NE(window, nullptr);
    window->panel()->OnCommand(picture::kCmdImageEditMode);
    picture::COcrDwView& view = *window->view();
    view.ChangeZoom(1);
    view.ScrollClamped(0, 0);
    view.editTool().SetSelectionRect(QRect(40, 30, 200, 100));
    const RECT selection = view.GetEditSelectionRect();
    ASSERT_GT(selection.right, selection.left);
    const std::string path = file("part.png");
    bool seen = false;
    whenDialogUp([&](QFileDialog& shown) {
        QFileDialog* dialog = &shown;
        const QString png = rowOf(*dialog, "PNG(標準圧縮 ｲﾝﾀｰﾚｰｽ無 ﾌｨﾙﾀｰ無)");
        dialog->selectNameFilter(png);
        emit dialog->filterSelected(png);
        dialog->findChild<QComboBox*>(QStringLiteral("20708"))->setCurrentIndex(1);  // "1/2"
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(path));
        seen = true;
        static_cast<QDialog*>(dialog)->accept();
    });
    frame->SendMessage(WM_COMMAND, kCmdSaveEditSelection, 0);
    EXPECT_TRUE(seen);
    const std::string size = std::to_string((selection.right - selection.left) / 2) + "x" +
                             std::to_string((selection.bottom - selection.top) / 2);
    const std::string info = runCommand("identify " + path);
    EXPECT_NE(info.find(" PNG " + size + " "), std::string::npos) << info << " want " << size << (boxes.empty() ? "" : boxes.back());
}

// The save button saves the images from the picture window; from the text
// window it is the text window's (its text save), never the image save.
TEST_F(ProgramImageSave, TheSaveButtonFollowsTheActiveWindow) {
    start({testing::sharedPage("phototest.tif")});
    // The text window comes with the recognised text.
    ASSERT_TRUE(recogniseAllUntilDone(1));
    CMDIChildWnd* picture = frame->GetChildFrame(ChildKind::Picture);
    CMDIChildWnd* text = frame->GetChildFrame(ChildKind::Text);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(text, nullptr);
    constexpr int kWaitMs = 30000;
    constexpr int kPollMs = 20;
    for (CMDIChildWnd* active : {text, picture}) {
        SCOPED_TRACE(active == text ? "text window" : "picture window");
        active->MDIActivate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->MDIGetActive() == active; }, kWaitMs));
        // Every dialog the button opens is looked at (by its caption) and
        // closed; the command runs them inside its own call, so they are over
        // when it returns.
        bool imageSave = false, textSave = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            imageSave = imageSave || dialog->windowTitle() == QStringLiteral("画像ファイルの保存");
            textSave = textSave || dialog->windowTitle() == QStringLiteral("名前を付けて保存");
            dialog->reject();
        });
        poll.start(kPollMs);
        frame->SendMessage(WM_COMMAND, kCmdSaveAsButton, 0);
        poll.stop();
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, kWaitMs));
        EXPECT_EQ(imageSave, active == picture);
        EXPECT_EQ(textSave, active == text) << "the text window's button opens the save dialog of results";
    }
}

TEST_F(ProgramImageSave, CancelWritesNothing) {
    start({testing::sharedPage("phototest.tif")});
    boxes.clear();
    bool seen = false;
    whenDialogUp([&](QFileDialog& dialog) {
        seen = true;
        static_cast<QDialog&>(dialog).reject();
    });
    frame->SendMessage(WM_COMMAND, kCmdSavePageImages, 0);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace varnel
