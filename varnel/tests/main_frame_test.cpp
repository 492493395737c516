#include <gtest/gtest.h>

#include <QApplication>

#include "app/main_frame.h"
#include "res/program_resources.h"

namespace {

int argc = 1;
char arg0[] = "varnel_app_tests";
char* argv[] = {arg0, nullptr};

// The title comes from the program's string table.
TEST(MainFrame, ShowsAndClosesCleanly) {
    QApplication app(argc, argv);
    varnel::registerResources();
    varnel::MainFrame frame;
    frame.show();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Varnel"));
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.isVisible());
}

}  // namespace
