// The started program's transfer bar on a machine made for the test: PATH
// holds recording stand-ins of the office suite, xdg-open and a PDF viewer,
// and the only desktop entry is that viewer's, for PDF files. The bar shows
// the targets found, is hidden and shown from the view menu by keys, takes
// small icons from its context menu and sets the PDF kind from its
// button's arrow (configparser reads the profile); its PDF button hands the
// recognised page to xdg-open, and pdftotext reads the file handed over.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_bars.h"
#include "recognition/tests/ini_reader.h"
#include "recognition/tests/recording_programs.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

// A transfer writing its file and starting the program on a loaded machine.
constexpr int kTransferWaitMs = 60000;

class SendToProgram : public StartedProgram {
protected:
    void SetUp() override {
        root_ = testing::freshFolder("machine");
        fs::create_directories(root_ + "/system/applications");
        // The system's MIME types and icons, and no application but the viewer.
        fs::create_directory_symlink("/usr/share/mime", root_ + "/system/mime");
        fs::create_directory_symlink("/usr/share/icons", root_ + "/system/icons");
        std::ofstream(root_ + "/system/applications/viewer.desktop")
            << "[Desktop Entry]\nType=Application\nName=Viewer\nIcon=x-office-document\nExec=viewer %f\n"
               "MimeType=application/pdf;\n";
        testing::writeRecordingPrograms(root_ + "/bin", {"soffice", "xdg-open", "viewer"});
        savedPath_ = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(root_ + "/bin"));
        qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(root_ + "/system"));
    }
    void TearDown() override {
        qputenv("PATH", savedPath_);
        StartedProgram::TearDown();
    }

    QToolBar* transferBar() const { return frame->GetBars()->toolBar(kIdAppToolBar); }
    std::vector<unsigned> buttonIds() const {
        std::vector<unsigned> ids;
        for (QAction* action : transferBar()->actions()) ids.push_back(commandIdOf(action));
        return ids;
    }
    QToolButton* button(unsigned id) const {
        for (QAction* action : transferBar()->actions())
            if (commandIdOf(action) == id) return qobject_cast<QToolButton*>(transferBar()->widgetForAction(action));
        return nullptr;
    }
    // Once a menu pops up, the key is pressed in it.
    static void whenMenuUp(Qt::Key key, bool& chosen) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, key, &chosen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || !menu->isVisible()) return;
            poll->stop();
            poll->deleteLater();
            chosen = true;
            QTest::keyClick(menu, key);
        });
        poll->start(kModalPollMs);
    }
    // 表示 > ツールバー > ワンタッチ転送 by keys; the view menu has two
    // items on L, so the second L moves to the toolbar popup, which Return
    // opens.
    void toggleBarByKeys() {
        QWidget* window = frame->widget();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_V, Qt::AltModifier);
        QWidget* view = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (view = QApplication::activePopupWidget()) != nullptr; }, kMenuKeyWaitMs));
        QTest::keyClick(view, Qt::Key_L);
        QTest::keyClick(view, Qt::Key_L);
        QTest::keyClick(view, Qt::Key_Return);
        QWidget* bars = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            bars = QApplication::activePopupWidget();
            return bars != nullptr && bars != view;
        }, kMenuKeyWaitMs)) << modalDescription();
        QTest::keyClick(bars, Qt::Key_F);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs));
    }
    std::vector<std::string> callOf(const char* name) { return testing::recordedCall(root_ + "/bin", name, kTransferWaitMs); }

    std::string root_;
    QByteArray savedPath_;
};

TEST_F(SendToProgram, TheTransferBarOffersTheTargetsOfTheMachine) {
    start({testing::sharedPage("phototest.tif")});
    frame->settings().setIntValue("Settings", "ShowPopCmdDlg", 0);  // the transfer-mode question is asked elsewhere
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureView(*frame) != nullptr && frame->GetBusyMode() == kBusyIdle; },
                                kWindowWaitMs));
    QToolBar* bar = transferBar();
    // The office suite's three, the viewer's PDF and the cloud; no Ichitaro
    // or web display without their handlers.
    const std::vector<unsigned> targets{kCmdTransferWord, kCmdTransferExcel, kCmdTransferPowerPoint, kCmdTransferPdf,
                                        kCmdTransferCloud};
    EXPECT_EQ(buttonIds(), targets);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, kWindowWaitMs));
    EXPECT_EQ(button(kCmdTransferPdf)->text(), QStringLiteral("Acrobat"));
    EXPECT_EQ(button(kCmdTransferCloud)->text(), QStringLiteral("クラウド"));
    EXPECT_EQ(bar->iconSize(), QSize(32, 32)) << "large icons by default";
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(button(kCmdTransferPowerPoint)->popupMode(), QToolButton::DelayedPopup) << "no options to drop down";
    EXPECT_EQ(button(kCmdTransferPdf)->popupMode(), QToolButton::MenuButtonPopup);

    toggleBarByKeys();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, kWindowWaitMs)) << "hidden from the view menu";
    toggleBarByKeys();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, kWindowWaitMs)) << "shown again";

    // Small icons from the bar's context menu: 16 pixels, labels beside them.
    bool chosen = false;
    whenMenuUp(Qt::Key_S, chosen);
    const QPoint at(2, 2);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &menuEvent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen && QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs));
    EXPECT_EQ(bar->iconSize(), QSize(16, 16));
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(buttonIds(), targets) << "the buttons made again from a new detection";

    // The PDF button's arrow: "透明テキスト付きPDF(&O)" becomes "PdfKinds" 3.
    QToolButton* pdf = button(kCmdTransferPdf);
    ASSERT_NE(pdf, nullptr);
    chosen = false;
    whenMenuUp(Qt::Key_O, chosen);
    QTest::mouseClick(pdf, Qt::LeftButton, {}, QPoint(pdf->width() - 3, pdf->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen && QApplication::activePopupWidget() == nullptr; }, kMenuKeyWaitMs));
    frame->SaveSettings(nullptr, kSettingsAllGroups);
    EXPECT_EQ(runIniScript("print(read(sys.argv[1])['Settings']['PdfKinds'],end='')\n",
                           {QString::fromStdString(AfxGetApp()->GetProfileFile())}),
              "3");

    // The button's face hands the recognised page over as a PDF.
    ASSERT_TRUE(recogniseSelectedByKey());
    frame->settings().setIntValue("Settings", "PdfKinds", 0);
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR")) frame->widget()->grab().save(QString(dir) + "/transfer_bar.png");
    QTest::mouseClick(pdf, Qt::LeftButton, {}, QPoint(pdf->width() / 4, pdf->height() / 2));
    const std::vector<std::string> call = callOf("xdg-open");
    ASSERT_EQ(call.size(), 1u);
    EXPECT_EQ(fs::path(call[0]).extension(), ".pdf");
    qputenv("PATH", savedPath_);
    const std::string text = runCommand("pdftotext '" + root_ + "/bin/handed/" + fs::path(call[0]).filename().string() + "' -");
    EXPECT_NE(text.find("quick"), std::string::npos) << text;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

}  // namespace
}  // namespace varnel
