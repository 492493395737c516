// The settings sheets of the started program opened by their menu keys.
#include <gtest/gtest.h>

#include <QDialog>
#include <string>

#include "recognition/tests/started_program.h"

namespace varnel {
namespace {

using SheetWalk = StartedProgram;

// After the program is closed and started again in one process, the tools
// menu's keys still open the operation sheet.
TEST_F(SheetWalk, TheOperationSheetOpensByItsKeysAfterARestart) {
    for (int run = 0; run < 2; ++run) {
        start({});
        std::string title;
        onToolsSheet(*frame, Qt::Key_O, [&](QDialog& sheet) {
            title = sheet.windowTitle().toStdString();
            sheet.reject();
        });
        EXPECT_EQ(title, "操作設定") << "start " << run + 1;
        if (run == 0) app.ExitInstance();
    }
}

}  // namespace
}  // namespace varnel
