// The started program keeping a session in an OCR work file as a user does:
// three pages recognised by their key, a word corrected in the text window
// by keys, an area drawn on the second page, the work file saved through the
// file menu's dialog; the program ended, its work folder emptied, started
// again with the work file: the pages come back
// with their images, areas, corrected text and table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <memory>

#include "document/dib_pict.h"          // for LoadPageImageFile
#include "document/stored_bytes.h"     // for readWholeFile
#include "document/text_page_store.h"
#include "fld.h"
#include "recognition/recognition_library.h"  // for OstraneLibrary::freeAreas
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

constexpr int kDialogWaitMs = 20000;
// Three pages recognised in the sanitised build on a busy machine.
constexpr int kAllPagesWaitMs = 300000;

void writeFile(const std::string& path, const document::Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What the first session leaves to compare with: per page in page order.
// The area drawn on the second page, in image pixels: below its text.
const QRect kDrawnArea(QPoint(100, 680), QPoint(600, 760));
// The picture's reduction after Ctrl+4.
constexpr int kQuarterReduction = 4;

struct SessionPage {
    std::string text;
    document::PackedDib image;
    std::vector<QRect> areas;  // in image pixels
    document::Bytes table;
};

class WorkFileProgram : public StartedProgram {
protected:
    std::string file(const char* name) const { return folder.path().toStdString() + "/" + name; }

    // The ruled-table page of the layout tests, rendered into the test's folder.
    std::string tablePage() {
        const std::string page = file("table_page.tif");
        const char* source = std::getenv("VARNEL_SOURCE_DIR");
        const std::string command = "/usr/bin/python3 " + std::string(source) +
                                    "/varnel/recognition/tests/layout_page.py " + page + " " + source;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return page;
    }

    // The file menu's command by its letter, and in its file dialog (in the
    // test's folder, the folder of work files and results) the file's name
    // typed and Return.
    void fileMenuDialog(Qt::Key item, const std::string& path) {
        frame->settings().textFolder = folder.path().toStdString();
        bool seen = false;
        whenModalUp([&](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            if (dialog == nullptr) return;
            seen = true;
            typeNameAndReturn(*dialog, path);
        });
        chooseByKeys(frame->widget(), {Qt::Key_F, item});
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, kDialogWaitMs)) << modalDescription();
    }

    // The areas of the page's field file.
    std::vector<QRect> areasOf(int pageId) {
        Fld* fields = nullptr;
        workspace->pages().LoadPageFields(pageId, &fields);
        std::vector<QRect> areas;
        for (const Fld* f = fields != nullptr ? fields->next : nullptr; f != nullptr && f != fields; f = f->next)
            areas.push_back(QRect(QPoint(f->left, f->top), QPoint(f->right, f->bottom)));
        workspace->library().freeAreas(&fields);
        return areas;
    }

    document::Bytes tableFile(int pageId) {
        std::string path;
        const int number = workspace->pages().GetResultPageNumber(pageId);
        if (number <= 0 || !workspace->textPages().GetTableFilePath(path, number)) return {};
        document::Bytes bytes;
        document::readWholeFile(path, bytes);
        return bytes;
    }

    SessionPage pageState(int number) {
        const int id = pageId(number);
        SessionPage page;
        page.text = workspace->PageTextUtf8(id);
        std::string image;
        workspace->pages().GetPageImagePath(id, image);
        page.image = document::LoadPageImageFile(image.c_str());
        page.areas = areasOf(id);
        page.table = tableFile(id);
        return page;
    }

    // Ends the program and empties its work folder, as a later start finds
    // it after a clean exit; the next start may follow.
    void endProgram() {
        const std::string workFolder = frame->GetWorkFolder();
        TearDown();
        std::destroy_at(&app);
        std::construct_at(&app);
        for (const char* sub : {"", "TEXT", "FLT", "FLA", "FLD", "FLD/Image"})
            for (const auto& entry : fs::directory_iterator(fs::path(workFolder) / sub))
                if (entry.is_regular_file()) fs::remove(entry.path());
    }

    // A work file of the page, saved through the file menu by a program
    // started with it alone.
    void saveWorkFileOf(const std::string& page, const std::string& workFile) {
        start({page});
        fileMenuDialog(Qt::Key_W, workFile);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(workFile) && frame->GetBusyMode() == kBusyIdle; },
                                    kDialogWaitMs));
        endProgram();
    }

    QTemporaryDir folder;
};

TEST_F(WorkFileProgram, ASessionComesBackFromItsWorkFile) {
    start({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif"), tablePage()});
    ASSERT_EQ(workspace->pages().entryCount(), 3);
    // Shift+F6: every page recognised.
    QWidget* window = frame->widget();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int n = 1; n <= 3; ++n)
                if (workspace->pages().GetPageStatus(pageId(n)) != document::kPageDone) return false;
            return frame->GetBusyMode() == kBusyIdle;
        },
        kAllPagesWaitMs));

    // The first page's first word corrected in the text window by keys.
    picture::COcrDwView* picture = pictureView(*frame);
    ASSERT_NE(picture, nullptr);
    for (int n = workspace->pages().GetPageNumber(workspace->pages().GetCurrentPageId(), false); n > 1; --n) {
        QTest::keyClick(picture->viewport(), Qt::Key_PageUp);
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == pageId(n - 1); },
                                    kWindowWaitMs));
    }
    auto* textWindow = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(textWindow, nullptr);
    text::COcrTxView* text = textWindow->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->isVisible() && pageText(*text).size() > 4; }, kWindowWaitMs));
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasFocus(); }, kWindowWaitMs));
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 4; ++i) QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClicks(text, "Zebra");
    ASSERT_EQ(pageText(*text).rfind("Zebra", 0), 0u) << pageText(*text);

    // PageDown to the second page, and an area drawn below its text.
    QTest::keyClick(picture->viewport(), Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == pageId(2); }, kWindowWaitMs));
    // The page at a quarter (Ctrl+4), so that the whole area is in sight
    // beside the panes, as a user makes it before drawing.
    pressShortcut(picture->viewport(), Qt::Key_4, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->reduction() == kQuarterReduction; }, kWindowWaitMs));
    drawArea(*picture, kDrawnArea.topLeft(), kDrawnArea.bottomRight());
    ASSERT_GE(picture->areas().GetFieldCount(), 1);

    // PageDown to the third page, and its text beside the picture
    // (Shift+F2, the synchronised display side by side): the page keeps it.
    QTest::keyClick(picture->viewport(), Qt::Key_PageDown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->pages().GetCurrentPageId() == pageId(3); }, kWindowWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->GetSourcePageNumber() == pageId(3); }, kWindowWaitMs));
    QTest::keyClick(window, Qt::Key_F2, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nSyncDisplay == document::kArrangeSideBySide; }, kWindowWaitMs));
    ASSERT_EQ(workspace->pages().GetPageViewLayout(pageId(3)), document::kArrangeSideBySide);

    // File menu, "OCR作業ファイルの保存" (W), the name typed in its dialog.
    const std::string workFile = file("session.vln");
    fileMenuDialog(Qt::Key_W, workFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(workFile) && frame->GetBusyMode() == kBusyIdle; },
                                kDialogWaitMs));
    EXPECT_FALSE(fs::exists(file("session.vl$")));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::vector<SessionPage> saved;
    for (int n = 1; n <= 3; ++n) saved.push_back(pageState(n));
    // The drawn area is among the second page's areas (the layout may have
    // fitted its edges).
    ASSERT_TRUE(std::any_of(saved[1].areas.begin(), saved[1].areas.end(),
                            [](const QRect& r) { return r.intersects(kDrawnArea) && r.top() >= kDrawnArea.top() - 20; }))
        << saved[1].areas.size();
    ASSERT_EQ(saved[0].text.rfind("Zebra", 0), 0u) << saved[0].text;
    ASSERT_FALSE(saved[2].table.empty()) << "the ruled table's file";

    // The program ends; its work folder keeps none of the pages' files.
    endProgram();

    // Started again with the work file, as the desktop opens it.
    start({workFile}, false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace->pages().entryCount() == 3 && frame->GetBusyMode() == kBusyIdle; }, kWindowWaitMs));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const SessionPage back = pageState(n);
        ASSERT_FALSE(back.image.empty());
        const document::PackedDib& before = saved[n - 1].image;
        EXPECT_TRUE(back.image.byteSize() == before.byteSize() &&
                    std::equal(before.data(), before.data() + before.byteSize(), back.image.data()))
            << "pixel-equal image";
        EXPECT_EQ(back.text, saved[n - 1].text);
        EXPECT_EQ(back.areas, saved[n - 1].areas);
        EXPECT_EQ(back.table, saved[n - 1].table);
    }
    // The pages are shown as they come: the last one is current, its text
    // in the text window beside the picture as it was kept.
    EXPECT_EQ(workspace->pages().GetCurrentPageId(), pageId(3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetVisibleChildFrame(ChildKind::Text) != nullptr; },
                                kWindowWaitMs));
    EXPECT_EQ(workspace->pages().GetPageViewLayout(pageId(1)), document::kArrangeNormal);
    EXPECT_EQ(workspace->pages().GetPageViewLayout(pageId(3)), document::kArrangeSideBySide);
    EXPECT_EQ(app.m_nSyncDisplay, document::kArrangeSideBySide);
    const char* shot = std::getenv("VARNEL_WORK_FILE_SCREENSHOT");
    if (shot != nullptr) frame->widget()->grab().save(QString::fromUtf8(shot));
}

// A second start of the program with a work file hands it to the running
// copy over its local socket: the page comes in there, and the second start
// says so and ends.
TEST_F(WorkFileProgram, ASecondStartHandsItsWorkFileToTheRunningProgram) {
    const std::string workFile = file("handed.vln");
    saveWorkFileOf(testing::sharedPage("phototest.tif"), workFile);
    start({});
    ASSERT_EQ(workspace->pages().entryCount(), 0);
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::string boxLog = file("second_boxes.txt");
    environment.insert("VARNEL_MESSAGE_BOX_LOG", QString::fromStdString(boxLog));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QString::fromUtf8(std::getenv("VARNEL_BIN_DIR")) + "/varnel", {QString::fromStdString(workFile)});
    ASSERT_TRUE(second.waitForStarted(kDialogWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, kWindowWaitMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return workspace->pages().entryCount() == 1 && frame->GetBusyMode() == kBusyIdle; }, kWindowWaitMs));
    std::string image;
    workspace->pages().GetPageImagePath(pageId(1), image);
    EXPECT_EQ(fs::path(image).filename(), "phototest.tif");
    std::ifstream log(boxLog);
    const std::string said((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(said, "[Varnel] Varnel に画像を追加しました。\n" + workFile + "\n");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A work file whose last page is cut short, given on the command line beside
// a page: the page opens, the work file adds nothing and says it failed; a
// file that is no work file says so too.
TEST_F(WorkFileProgram, DamagedWorkFileAddsNothing) {
    // A work file of one page without image or text, cut in its record.
    document::Bytes damaged = {'V', 'L', 'N', 10, 0, 1, 0};
    damaged.resize(damaged.size() + 300, 0);
    const std::string cut = file("cut.vln"), other = file("other.vln");
    writeFile(cut, damaged);
    writeFile(other, document::Bytes{'B', 'M', 0, 0, 0, 0, 0, 0});
    start({testing::sharedPage("phototest.tif"), cut, other});
    EXPECT_EQ(workspace->pages().entryCount(), 1);
    const std::vector<std::string> expected = {
        "OCR作業ファイル : " + cut + "\nの読み込みに失敗しました。",
        "OCR作業ファイルフォーマットのファイルではありません。",
        "OCR作業ファイル : " + other + "\nの読み込みに失敗しました。",
    };
    EXPECT_EQ(boxes, expected);
}

}  // namespace
}  // namespace varnel
