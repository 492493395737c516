// The program's help window: the page it shows, the keyword it finds, the
// file it refuses, and how it shares the work area with the main window.
#include "ui/help_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <fstream>

namespace varnel::ui {
namespace {

// Checks a help window over a page written to a temporary folder, then the rectangles
// ArrangeHelpWindow computes without any window. Google Test runs SetUp before the first test,
// because a QApplication must exist before a widget is built. Its argc and argv are static since
// QApplication keeps referring to them.
class HelpEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "help_window_tests";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
};
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new HelpEnvironment);

TEST(HelpWindowTest, ShowsThePageAtTheKeywordAndRefusesAMissingOne) {
    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("readme.htm"));
    // The temporary stream closes at the end of this statement, so the page is complete on disk
    // before showPage reads it.
    std::ofstream(page.toStdString()) << "<html><body><h1>読み取り</h1><p>Scanner pages.</p>"
                                         "<p>Recognition of a page.</p></body></html>";
    HelpWindow window(nullptr);
    ASSERT_TRUE(window.showPage(page, QStringLiteral("recognition")));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.page()->toPlainText().contains(QStringLiteral("読み取り")));
    // The selection has the page's capital R although the keyword was lower case: the search
    // ignores case and marks the page's own text.
    EXPECT_EQ(window.page()->textCursor().selectedText(), QStringLiteral("Recognition"));

    // Shown again without a keyword: the top of the page, nothing marked.
    ASSERT_TRUE(window.showPage(page));
    EXPECT_FALSE(window.page()->textCursor().hasSelection());
    EXPECT_EQ(window.page()->textCursor().position(), 0);

    // Escape puts it away.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The key goes to the browser inside the window, so Escape must work while the page has the
    // focus.
    QTest::keyClick(window.page(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());

    HelpWindow empty(nullptr);
    EXPECT_FALSE(empty.showPage(folder.filePath(QStringLiteral("missing.htm"))));
    EXPECT_FALSE(empty.isVisible());
    EXPECT_FALSE(empty.showPage(folder.path())) << "a folder is no page";
}

TEST(HelpWindowTest, TheArrangementSharesTheWorkAreaInThirds) {
    const QRect area(0, 0, 1201, 901);     // right() 1200, bottom() 900
    const QRect extent(100, 50, 800, 600);  // the main window's frame
    const struct {
        HelpArrangement arrangement;
        QRect help;
        QRect main;
    } cases[] = {
        {HelpArrangement::kHelpOnTheRight, QRect(800, 50, 400, 600), QRect(0, 50, 800, 600)},
        {HelpArrangement::kHelpBelow, QRect(100, 600, 800, 300), QRect(100, 0, 800, 600)},
        {HelpArrangement::kNone, QRect(), QRect()},
    };
    // On the right, help takes 1200 / 3 = 400 pixels from x 800 and keeps the main frame's top and
    // height; below, it takes 900 / 3 = 300 from y 600 and keeps the left and width. The main
    // window moves to 0 on the divided axis and keeps its size. No arrangement gives two null
    // rectangles.
    for (const auto& c : cases) {
        const HelpPlaces places = ArrangeHelpWindow(c.arrangement, area, extent);
        EXPECT_EQ(places.help, c.help) << static_cast<int>(c.arrangement);
        EXPECT_EQ(places.main, c.main) << static_cast<int>(c.arrangement);
    }
}

}  // namespace
}  // namespace varnel::ui
