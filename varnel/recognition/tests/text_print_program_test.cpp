// The text window's print command in the plain display, in the started
// program on a real display, driven by keys: the print dialog lists the
// pages that have a result by their names, refuses a chosen range without
// pages, and prints the chosen pages' texts (or the current page's alone)
// into a PDF file, read back by pdftotext.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/text_document.h"  // for COcrTxDoc
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

constexpr char kNoRange[] = "印刷範囲が指定されていません。";
// A word of each page's type that the other page does not have.
constexpr char kFirstWord[] = "coffee";
constexpr char kSecondWord[] = "winter";

// A page of three lines of type, rendered by printed_layout_page.py.
std::string composePage(const std::string& folder, const std::string& name, const std::string& lines) {
    const char* source = std::getenv("VARNEL_SOURCE_DIR");
    if (source == nullptr) return {};
    const std::string page = folder + "/" + name;
    const std::string command = std::string("/usr/bin/python3 ") + source +
                                "/varnel/recognition/tests/printed_layout_page.py '" + page + "' 300 '" + lines + "'";
    return std::system(command.c_str()) == 0 ? page : std::string();
}

// The print range's choices, top down.
const char* const kRanges[] = {"全部(&A)", "現在のページ(&C)", "範囲指定(&R)"};
constexpr int kAllRow = 0, kCurrentRow = 1, kRangeRow = 2;

// The range's choice of the row checked by the arrow keys from the first
// choice, which holds the focus when the dialog opens.
void chooseRange(QDialog& dialog, int row) {
    QAbstractButton* first = buttonNamed(dialog, kRanges[kAllRow]);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus() && first->isChecked(); }, kMenuKeyWaitMs))
        << modalDescription();
    for (int down = 0; down < row; ++down) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QAbstractButton* chosen = buttonNamed(dialog, kRanges[row]);
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen->isChecked() && chosen->hasFocus(); }, kMenuKeyWaitMs))
        << modalDescription();
}

// Two pages recognised, the second shown in the text window in the plain
// display, the text window active.
class TextPrint : public StartedProgram {
protected:
    void startWithTwoPages(const std::string& folderName) {
        folder = testing::freshFolder(folderName);
        const std::string first = composePage(folder, "print_first.png",
                                              "Morning coffee tastes better|with fresh cream and sugar|in a blue cup.");
        const std::string second =
            composePage(folder, "print_second.png", "Cold winter nights are long|and the stars shine|over the lake.");
        ASSERT_FALSE(first.empty() || second.empty()) << "the pages were not rendered";
        start({first, second});
        recogniseAllByKey();
        ASSERT_TRUE(waitUntilDone(pageId(2)));
        auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
        ASSERT_NE(window, nullptr);
        view = window->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));
        // Each page's own word is in its text.
        for (const auto& [number, word] : {std::pair{1, kFirstWord}, std::pair{2, kSecondWord}}) {
            std::vector<TextChar> records;
            ASSERT_GT(workspace->textDocument().LoadTextPageRecords(records, number), 0);
            std::string sjis;
            document::CopyTextRecordsAsBytes(records, sjis);
            ASSERT_NE(QString::fromStdString(win::sjisToUtf8(sjis)).toLower().indexOf(QString::fromUtf8(word)), -1)
                << number << ": " << win::sjisToUtf8(sjis);
        }
        // The second page shown: the layout display (the program's first)
        // steps pages by Page Up and Page Down.
        ASSERT_EQ(view->displayMode(), text::kLayoutDisplay);
        const auto textPage = [&] { return workspace->textPages().GetCurrentTextPage(); };
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, kWindowWaitMs));
        if (textPage() != 1) {
            QTest::keyClick(view, Qt::Key_PageUp);
            ASSERT_TRUE(QTest::qWaitFor([&] { return textPage() == 1; }, kWindowWaitMs));
        }
        view->setFocus();
        QTest::keyClick(view, Qt::Key_PageDown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return textPage() == 2; }, kWindowWaitMs));
        {
            pressShortcut(frame->widget(), Qt::Key_H, Qt::ControlModifier);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->displayMode() == text::kPlainDisplay; }, kWindowWaitMs));
        }
        // The text window made the active one by a click into it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return frame->MDIGetActive() == frame->GetChildFrame(ChildKind::Text); }, kWindowWaitMs));
    }

    // "印刷(&P)..." of the File menu with act on the page choice; then the
    // print dialog prints into the PDF file, whose text comes back (lower
    // case, ligatures undone), empty when nothing was printed.
    std::string printWith(const std::function<void(QDialog&)>& act) {
        const QString pdf = QString::fromStdString(folder + "/printed.pdf");
        QFile::remove(pdf);
        bool printed = false;
        whenModalUp([&](QWidget& modal) {
            auto* choice = qobject_cast<QDialog*>(&modal);
            EXPECT_NE(choice, nullptr) << modalDescription();
            if (choice == nullptr) return;
            whenModalUp([&](QWidget& printDialog) {
                printIntoFile(printDialog, pdf);
                printed = true;
            }, choice);
            act(*choice);
        });
        chooseByKeys(frame->mainWindow(), {Qt::Key_F, Qt::Key_P});
        EXPECT_TRUE(QTest::qWaitFor([&] { return printed && QApplication::activeModalWidget() == nullptr; },
                                    kWindowWaitMs)) << modalDescription();
        if (!QTest::qWaitFor([&] { return QFileInfo(pdf).size() > 0; }, kWindowWaitMs)) return {};
        // The font's ligatures read back as their compatibility characters:
        // compared in their normal form.
        return QString::fromStdString(testing::runCommand("pdftotext -enc UTF-8 '" + pdf.toStdString() + "' -"))
            .normalized(QString::NormalizationForm_KC)
            .toLower()
            .toStdString();
    }

    std::string folder;
    text::COcrTxView* view = nullptr;
};

// The range chosen and OK without a page: the message, the focus on the
// page list, the dialog still up. The list names the two pages as the page
// list does; the second one chosen by keys prints its text alone.
TEST_F(TextPrint, TheRangeListsThePagesByNameAndIsRefusedWithoutAPage) {
    ASSERT_NO_FATAL_FAILURE(startWithTwoPages("text_print_range"));
    const std::string text = printWith([&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
        EXPECT_EQ(names, (std::vector<std::string>{"print_first.png", "print_second.png"}));

        ASSERT_NO_FATAL_FAILURE(chooseRange(dialog, kRangeRow));
        ASSERT_TRUE(list->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, kMenuKeyWaitMs)) << modalDescription();
        EXPECT_EQ(boxes, std::vector<std::string>{kNoRange});
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog) << "the dialog stays open";
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, kMenuKeyWaitMs)) << "the focus is on the list";

        // The second page checked by keys, then OK.
        QTest::keyClick(list, Qt::Key_End);
        QTest::keyClick(list, Qt::Key_Space);
        ASSERT_EQ(list->item(1)->checkState(), Qt::Checked);
        EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_NE(text.find(kSecondWord), std::string::npos) << text;
    EXPECT_EQ(text.find(kFirstWord), std::string::npos) << text;
    EXPECT_EQ(boxes.size(), 1U);
}

// "現在のページ(&C)" with the second page shown prints its text alone; the
// title of the text window stands above it.
TEST_F(TextPrint, TheCurrentPageAlonePrints) {
    ASSERT_NO_FATAL_FAILURE(startWithTwoPages("text_print_current"));
    ASSERT_EQ(workspace->textPages().GetCurrentTextPage(), 2);
    for (const bool current : {false, true}) {
        SCOPED_TRACE(current ? "the current page" : "all pages");
        const std::string text = printWith([&](QDialog& dialog) {
            ASSERT_NO_FATAL_FAILURE(chooseRange(dialog, current ? kCurrentRow : kAllRow));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_NE(text.find(kSecondWord), std::string::npos) << text;
        EXPECT_EQ(text.find(kFirstWord) == std::string::npos, current) << text;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
