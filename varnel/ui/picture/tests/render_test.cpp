// What the user sees and prints: the picture with three typed areas against
// a reference image, the print of a page checked by poppler's tools, and the
// picture window's tools.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <QApplication>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/picture/picture_frame.h"
#include "ui/picture/tests/picture_fixture.h"

namespace varnel::picture::testing {
namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
    return out;
}

std::string referencePath(const char* name) {
    return std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/ui/picture/tests/data/" + name;
}

// A page of 24-bit "text" blocks, a "table" grid and a "figure".
document::PackedDib samplePage() {
    document::PackedDib dib = makeDib(1000, 800, 24, 300);
    for (int line = 0; line < 6; ++line) blackRect(dib, 80, 80 + line * 30, 420, 92 + line * 30);
    for (int i = 0; i <= 4; ++i) {
        blackRect(dib, 520 + i * 80, 80, 521 + i * 80, 400);
        blackRect(dib, 520, 80 + i * 80, 840, 81 + i * 80);
    }
    blackRect(dib, 120, 500, 400, 700);
    return dib;
}

class RenderTest : public ::testing::Test {
protected:
    void TearDown() override {
        view.reset();
    }
    ScriptedHost host;
    RecordingEngine engine;
    std::unique_ptr<COcrDwView> view;
    document::PackedDib dib;
};

TEST_F(RenderTest, ThreeTypedAreasLookAsTheReference) {
    host.settings["ShowRecgAreaNo"] = 1;
    view = std::make_unique<COcrDwView>(host, engine);
    view->resize(520, 420);
    view->show();
    dib = samplePage();
    view->SetImage(&dib, 1000, 800);
    view->ChangeZoom(2);
    struct Typed {
        RECT rect;
        std::uint8_t type;
    };
    for (const Typed& t : {Typed{{60, 60, 440, 270}, kAreaText}, Typed{{500, 60, 860, 420}, kAreaTable},
                           Typed{{100, 480, 420, 720}, kAreaFigure}}) {
        view->areas().ClearSelection();
        view->areas().SetAreaAttribute(0, t.type, nullptr);
        ASSERT_GT(view->AddAreaRect(t.rect), 0);
    }
    view->areas().GetFieldAt(1)->laidOut = 1;  // a laid-out text area has a green two-pixel frame
    QApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::string path = referencePath("three_areas.png");
    if (std::getenv("VARNEL_WRITE_REFERENCE") != nullptr) {
        ASSERT_TRUE(shot.save(QString::fromStdString(path)));
        GTEST_SKIP() << "reference written to " << path;
    }
    const QImage reference = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(reference.isNull()) << path;
    ASSERT_EQ(reference.size(), shot.size());
    // Glyphs of the number labels may render a little differently: a few
    // pixels may differ, colours and geometry may not.
    constexpr int kChannelTolerance = 48;
    constexpr double kMostDifferentShare = 0.004;
    int different = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb a = shot.pixel(x, y), b = reference.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > kChannelTolerance || std::abs(qGreen(a) - qGreen(b)) > kChannelTolerance ||
                std::abs(qBlue(a) - qBlue(b)) > kChannelTolerance)
                ++different;
        }
    }
    EXPECT_LE(different, static_cast<int>(kMostDifferentShare * shot.width() * shot.height()))
        << different << " pixels differ";
    // Independent of the reference: the laid-out text frame is green, the
    // current (figure) area is tinted and its label box is drawn.
    EXPECT_EQ(shot.pixel(30, 80) & 0xFFFFFF, qRgb(0, 255, 0) & 0xFFFFFF);
    // The figure's tint 0x7F7FFF over white paper, inverted over the black block.
    EXPECT_EQ(shot.pixel(55, 280) & 0xFFFFFF, qRgb(255, 127, 127) & 0xFFFFFF);
    EXPECT_EQ(shot.pixel(100, 300) & 0xFFFFFF, qRgb(0, 128, 128) & 0xFFFFFF);
}

// Prints a 300-dpi page with a black border and returns the PDF's path.
class PrintTest : public RenderTest {
protected:
    void SetUp() override {
        view = std::make_unique<COcrDwView>(host, engine);
        view->resize(400, 300);
        dib = makeDib(1200, 1500, 1, 300);  // 101.6 x 127 mm
        blackRect(dib, 0, 0, 1199, 9);
        blackRect(dib, 0, 0, 9, 1499);
        view->SetImage(&dib, 1200, 1500);
        pdf = folder.path().toStdString() + "/page.pdf";
    }
    QTemporaryDir folder;
    std::string pdf;
};

double ppi(const std::string& listing, int column) {
    std::istringstream lines(listing);
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    std::getline(lines, line);  // the first image
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i <= column; ++i) fields >> field;
    return std::stod(field);
}

// Columns of pdftoppm's PGM output at 254 dpi (10 pixels a millimetre) up
// to the first dark one.
int firstDarkColumn(const std::string& pgm) {
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    std::string pixels(static_cast<std::size_t>(width) * height, '\0');
    in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    const int row = height / 4;
    for (int x = 0; x < width; ++x)
        if (static_cast<unsigned char>(pixels[static_cast<std::size_t>(row) * width + x]) < 128) return x;
    return -1;
}

TEST_F(PrintTest, ARealSizePagePrintsOnA4WithinAMillimetre) {
    host.settings["PrintPictRealSize"] = 1;
    QPrinter& printer = view->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    ASSERT_TRUE(view->PrintPage(printer));
    const std::string info = run("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 1) << info;
    // 1 mm on 101.6 mm is 1 %: 300 ppi within 3.
    const std::string images = run("pdfimages -list '" + pdf + "'");
    EXPECT_NEAR(ppi(images, 12), 300.0, 3.0) << images;
    EXPECT_NEAR(ppi(images, 13), 300.0, 3.0) << images;
    // The left margin is 10 mm of the paper.
    const std::string base = folder.path().toStdString() + "/render";
    run("pdftoppm -gray -r 254 -singlefile '" + pdf + "' '" + base + "'");
    EXPECT_NEAR(firstDarkColumn(base + ".pgm"), 100, 10);
}

TEST_F(PrintTest, ThePrintDialogsPdfPrinterWritesTheFittedPage) {
    QPrinter& printer = view->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    QTimer::singleShot(300, [] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) dialog->accept();
    });
    view->OnFilePrint();
    const std::string info = run("pdfinfo '" + pdf + "'");
    ASSERT_NE(info.find("(A4)"), std::string::npos) << info;
    // Fitted to the width of the printable area: far below 300 ppi... 1200 px
    // over about 190 mm is about 160 ppi.
    const std::string images = run("pdfimages -list '" + pdf + "'");
    EXPECT_LT(ppi(images, 12), 200.0) << images;
    EXPECT_GT(ppi(images, 12), 140.0) << images;
}

TEST_F(PrintTest, NothingPrintsWithoutAPage) {
    view->SetImage(nullptr, 0, 0);
    QPrinter& printer = view->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    EXPECT_FALSE(view->PrintPage(printer));
}

TEST(PictureFrameTest, PointerToolsToggleAndAreaToolsClearThem) {
    ScriptedHost host;
    RecordingEngine engine;
    PictureFramePanel frame(host, engine);
    frame.resize(500, 400);
    frame.show();
    document::PackedDib dib = makeDib(1000, 1000, 1, 300);
    frame.view().SetImage(&dib, 1000, 1000);
    frame.OnCommand(kCmdZoomTool);
    EXPECT_EQ(frame.view().pointerMode(), kPointerZoom);
    EXPECT_TRUE(frame.commandState(kCmdZoomTool).checked);
    frame.OnCommand(kCmdZoomTool);
    EXPECT_EQ(frame.view().pointerMode(), kPointerNone) << "the same tool again switches it off";
    frame.OnCommand(kCmdMoveTool);
    frame.OnCommand(kCmdAreaTool);
    EXPECT_EQ(frame.view().pointerMode(), kPointerNone) << "the area tool clears the pointer tool";
    frame.OnCommand(kCmdZoomFirst + 3);
    EXPECT_EQ(frame.view().reduction(), 4);
    EXPECT_TRUE(frame.commandState(kCmdZoomFirst + 3).checked);
    host.busy = 4;
    EXPECT_FALSE(frame.commandState(kCmdAreaTool).enabled);
    frame.OnCommand(kCmdZoomFirst);
    EXPECT_EQ(frame.view().reduction(), 4) << "zoom is grayed during recognition";
    host.busy = 0;
    // Invalid areas need a selected area in template creation.
    EXPECT_FALSE(frame.commandState(kCmdInvalidAreaTool).enabled);
    ASSERT_GT(frame.view().AddAreaRect({10, 10, 200, 200}), 0);
    EXPECT_TRUE(frame.commandState(kCmdInvalidAreaTool).enabled);
    frame.OnCommand(kCmdInvalidAreaTool);
    EXPECT_EQ(frame.areaTool(), 1);
    frame.view().ResetAreas(0);
    EXPECT_EQ(frame.areaTool(), 0) << "resetting the areas ends the area tool";
    // The close box belongs to the window around the panel: the started
    // program's test closes it.
    frame.view().SetImage(nullptr, 0, 0);
}

}  // namespace
}  // namespace varnel::picture::testing
