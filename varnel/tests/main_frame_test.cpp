#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>

#include "app/main_frame.h"

namespace {

int argc = 1;
char arg0[] = "varnel_app_tests";
char* argv[] = {arg0, nullptr};

TEST(MainFrame, ShowsAndClosesCleanly) {
    QApplication app(argc, argv);
    varnel::MainFrame frame;
    frame.show();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Varnel"));
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.isVisible());
}

}  // namespace
