// The save dialog of the started program as a user meets it: the page
// recognised by its key, the dialog opened with F8, the document
// information typed into the dialogs of button 1501, the files named
// after the pages' images or after an area's first line; the files read
// back by pdfinfo, epubcheck and Python's zip and XML readers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "recognition/tests/layout_page_checks.h"  // for epubcheckReport, epubTitleAndAuthor
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

constexpr int kSaveWaitMs = 60000;

// Text as an input method commits it into the focused field: how a user's
// Japanese reaches a box.
void commitText(QWidget& dialog, QWidget& field, const QString& text) {
    focusAndType(dialog, field, QString());
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(&field, &commit);
}

template <typename W>
W* control(QWidget& dialog, int id) {
    W* widget = dialog.findChild<W*>(QString::number(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

// The check box or button of id pressed by the space bar.
void pressSpace(QWidget& dialog, int id) {
    QWidget* target = dialog.findChild<QWidget*>(QString::number(id));
    ASSERT_NE(target, nullptr) << id;
    focusAndType(dialog, *target, QString());
    QTest::keyClick(target, Qt::Key_Space);
}

class SaveDialogProgram : public StartedProgram {
protected:
    void startWith(std::vector<std::string> pages) {
        const std::size_t count = pages.size();
        start(std::move(pages));
        frame->settings().textFolder = folder.path().toStdString();
        recogniseAllByKey();
        for (std::size_t n = 1; n <= count; ++n) ASSERT_TRUE(waitUntilDone(pageId(static_cast<int>(n))));
    }
    // F8 on the main window; act answers the save dialog.
    void saveByF8(const std::function<void(QFileDialog&)>& act) {
        bool seen = false;
        whenModalUp([&](QWidget& modal) {
            auto* dialog = qobject_cast<QFileDialog*>(&modal);
            ASSERT_NE(dialog, nullptr) << modalDescription();
            seen = true;
            act(*dialog);
        });
        QWidget* window = frame->widget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_F8);
        EXPECT_TRUE(seen);
    }
    // Button 1501 of the save dialog pressed; fill answers the information dialog.
    void information(QFileDialog& dialog, const std::function<void(QWidget&)>& fill) {
        bool answered = false;
        whenModalUp(
            [&](QWidget& info) {
                fill(info);
                QTest::keyClick(&info, Qt::Key_Return);
                answered = true;
            },
            &dialog);
        pressSpace(dialog, 1501);
        EXPECT_TRUE(answered);
    }
    std::string file(const char* name) const { return folder.path().toStdString() + "/" + name; }

    QTemporaryDir folder;
};

TEST_F(SaveDialogProgram, PdfCarriesTheInformationTypedInItsDialog) {
    startWith({testing::sharedPage("phototest.tif")});
    const std::string pdf = file("informed.pdf");
    saveByF8([&](QFileDialog& dialog) {
        chooseFileType(dialog, "PDF (");
        information(dialog, [](QWidget& info) {
            commitText(info, *control<QWidget>(info, 1503), QStringLiteral("写真の試験"));
            focusAndType(info, *control<QWidget>(info, 1504), QStringLiteral("Scanned sample"));
            focusAndType(info, *control<QWidget>(info, 1505), QStringLiteral("Taro Yamada"));
            focusAndType(info, *control<QWidget>(info, 1502), QStringLiteral("ocr, test"));
        });
        typeNameAndReturn(dialog, pdf);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(pdf); }, kSaveWaitMs));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string info = runCommand("pdfinfo '" + pdf + "' 2>&1");
    for (const char* line : {"Title:           写真の試験\n", "Subject:         Scanned sample\n",
                             "Author:          Taro Yamada\n", "Keywords:        ocr, test\n"})
        EXPECT_NE(info.find(line), std::string::npos) << line << info;
    EXPECT_NE(info.find("Creator:         Varnel"), std::string::npos) << info;
}

TEST_F(SaveDialogProgram, EpubCarriesTheTitleAndAuthorTypedInItsDialog) {
    startWith({testing::sharedPage("phototest.tif")});
    const std::string epub = file("informed.epub");
    saveByF8([&](QFileDialog& dialog) {
        chooseFileType(dialog, "電子書籍");
        information(dialog, [](QWidget& info) {
            commitText(info, *control<QWidget>(info, 1503), QStringLiteral("写真の本"));
            focusAndType(info, *control<QWidget>(info, 1505), QStringLiteral("Hanako Sato"));
        });
        typeNameAndReturn(dialog, epub);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(epub); }, kSaveWaitMs));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string check = epubcheckReport(epub);
    EXPECT_NE(check.find("status=0"), std::string::npos) << check;
    const std::string metadata = epubTitleAndAuthor(epub);
    EXPECT_EQ(metadata, "写真の本\nHanako Sato\n");
}

// Two pages saved by "画像名を使用してページ毎に保存": one text file per page,
// named after its image, each holding its own page's text.
TEST_F(SaveDialogProgram, PageByPageUnderTheImageNames) {
    startWith({testing::sharedPage("phototest.tif"), testing::sharedPage("eurotext.tif")});
    saveByF8([&](QFileDialog& dialog) {
        chooseFileType(dialog, "テキスト (");
        pressSpace(dialog, 1872);
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    const std::string first = file("phototest.txt"), second = file("eurotext.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(first) && fs::exists(second); }, kSaveWaitMs));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    EXPECT_NE(read(first).find("This is a lot of 12 point text"), std::string::npos) << read(first);
    EXPECT_NE(read(second).find("jumps!"), std::string::npos) << read(second);
    EXPECT_EQ(read(first).find("jumps!"), std::string::npos) << "one page per file";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path().toStdString())) names.push_back(entry.path().filename());
    EXPECT_EQ(names.size(), 2u) << "nothing else, no \"untitled\"";
}

// The dialog opens with the page's image name; the name from the first
// area's first line: the box shows it, and the file is saved under it with
// the type's extension.
TEST_F(SaveDialogProgram, TheNameIsTakenFromAnAreasText) {
    startWith({testing::sharedPage("phototest.tif")});
    std::string proposed, shown;
    saveByF8([&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        proposed = name->text().toStdString();
        chooseFileType(dialog, "テキスト (");
        pressSpace(dialog, 1873);
        shown = name->text().toStdString();
        if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
            dialog.grab().save(QString(dir) + "/save_dialog_area_name.png");
        QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(proposed.rfind("phototest", 0), 0u) << proposed << ": the page's name, not \"untitled\"";
    EXPECT_EQ(shown.rfind("This is a lot of 12 point text", 0), 0u) << shown;
    const std::string saved = file((shown + ".txt").c_str());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(saved); }, kSaveWaitMs)) << saved;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
