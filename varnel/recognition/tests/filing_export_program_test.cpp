// The started program's export to the filing product, chosen by the file
// menu's keys and its dialog answered by keys. The product is what the
// per-user registry names: an importer (a recording stand-in script) and an
// import folder of the test's own. Python's configparser reads the exchange
// file back; the page text and the page image are read by iconv and
// tiffinfo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/filing_export.h"
#include "recognition/tests/layout_page_checks.h"
#include "recognition/tests/started_program.h"
#include "registry.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;
using testing::runCommand;

constexpr int kExportWaitMs = 60000;

void setValue(const std::string& key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

class ProgramFilingExport : public LayoutPageProgram {
protected:
    // Generation 8 of the product, its importer recording its arguments
    // into "importer.calls"; the import folder "import", empty.
    void installProduct() {
        importer_ = file("importer");
        std::ofstream(importer_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.part\"\n"
                                    "/bin/mv \"$0.part\" \"$0.calls\"\n";
        fs::permissions(importer_, fs::perms::owner_all);
        importFolder_ = file("import");
        fs::create_directories(importFolder_);
        const std::string key = "Software\\Kestrow\\Quellory8\\Importer";
        setValue(key, "Importer", importer_);
        setValue(key, "ImporterCmdLine", "/import %s");
        setValue(key, "ImportFolder", importFolder_ + "/");
    }
    // The exchange file as configparser reads it: "[section] key=value" lines in file order.
    std::string exchangeFile() const {
        return runCommand("/usr/bin/python3 - '" + importFolder_ + "/ImportQuellory.ini' <<'EOF'\n"
                          "import sys, configparser\n"
                          "c = configparser.ConfigParser(interpolation=None)\n"
                          "c.optionxform = str\n"
                          "c.read(sys.argv[1], encoding='cp932')\n"
                          "for s in c.sections():\n"
                          "    for k, v in c[s].items():\n"
                          "        print(f'[{s}] {k}={v}')\n"
                          "EOF");
    }

    std::string importer_, importFolder_;
};

TEST_F(ProgramFilingExport, TheExchangeFileNamesThePageAndTheDocument) {
    const std::u32string recognised = startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    installProduct();
    EXPECT_EQ(FindFilingProductVersion(), 8);

    bool seen = false;
    whenModalUp([&seen](QWidget& dialog) {
        seen = true;
        auto* word = dialog.findChild<QCheckBox*>(QStringLiteral("1602"));
        ASSERT_NE(word, nullptr);
        word->setFocus();
        QTest::keyClick(word, Qt::Key_Space);
        auto* title = dialog.findChild<QLineEdit*>(QStringLiteral("1609"));
        ASSERT_TRUE(title->isEnabled()) << "a document needs its title";
        title->setFocus();
        title->selectAll();
        // Japanese is typed through the input method, which commits the word.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("議事録"));
        QApplication::sendEvent(title, &typed);
        QTest::keyClick(title, Qt::Key_Return);
    });
    chooseByKeys(frame->widget(), {Qt::Key_F, Qt::Key_Y});
    const std::string calls = importer_ + ".calls";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(calls); }, kExportWaitMs)) << "the importer was started";
    EXPECT_TRUE(seen);
    std::ifstream in(calls);
    std::stringstream arguments;
    arguments << in.rdbuf();
    EXPECT_EQ(arguments.str(), "/import\nImportQuellory.ini\n");
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        frame->widget()->grab().save(QString(dir) + "/filed.png");
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // The layout page is black and white: a one-bit TIFF with its text beside it.
    EXPECT_EQ(exchangeFile(),
              "[Ardentia] Dummy=\n"
              "[Command] App=Varnel\n"
              "[Command] ImportObjCount=1\n"
              "[Command] ImportItemTotal=2\n"
              "[ImportObj1] ItemCount=2\n"
              "[ImportObj1] StackTitle=議事録\n"
              "[ImportObj1] ItemTitle1=layout\n"
              "[ImportObj1] ItemExt1=tif\n"
              "[ImportObj1] ItemAttachedExt1=txt\n"
              "[ImportObj1] ItemTitle2=議事録\n"
              "[ImportObj1] ItemExt2=rtf\n");
    const std::string image = importFolder_ + "/layout.tif";
    EXPECT_NE(runCommand("tiffinfo '" + image + "' 2>&1").find("Bits/Sample: 1"), std::string::npos);
    const std::string text = runCommand("iconv -f CP932 -t UTF-8 '" + image + ".txt'");
    EXPECT_EQ(missing(letters(text), recognised), 0) << text;
    EXPECT_GT(fs::file_size(importFolder_ + "/議事録.rtf"), 0u);
    EXPECT_EQ(frame->settings().intValue("QuellorySave", "SaveWord"), 1) << "the choice kept for the next export";
}

// A file waiting in the import folder disables the command; one that
// arrives while the dialog is up is left alone, and nothing is written
// beside it.
TEST_F(ProgramFilingExport, AFolderNotEmptyIsLeftAlone) {
    startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    installProduct();
    const std::string waiting = importFolder_ + "/waiting.txt";
    std::ofstream(waiting) << "an earlier export";
    frame->SendMessage(WM_COMMAND, kCmdQuelloryExport, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no dialog for a folder not empty";
    fs::remove(waiting);

    bool seen = false;
    whenModalUp([&seen, waiting](QWidget& dialog) {
        seen = true;
        std::ofstream(waiting) << "another program's export";
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    frame->SendMessage(WM_COMMAND, kCmdQuelloryExport, 0);
    EXPECT_TRUE(seen) << "the export's dialog came up";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "既に、ｲﾝﾎﾟｰﾄ先ﾌｫﾙﾀﾞにﾌｧｲﾙが存在しています。");
    EXPECT_EQ(CountImportFolderEntries(importFolder_, 10), 1);
    EXPECT_FALSE(fs::exists(importer_ + ".calls"));
}

// A document whose writer fails (a workbook of tables only, from a page
// without a table) is not named to the importer; the page still is.
TEST_F(ProgramFilingExport, ADocumentNotWrittenIsNotNamed) {
    start({testing::sharedPage("phototest.tif")});
    recogniseAllByKey();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    frame->settings().setIntValue("Settings", "TableOnlyOnExcel", 1);
    installProduct();
    whenModalUp([](QWidget& dialog) {
        auto* excel = dialog.findChild<QCheckBox*>(QStringLiteral("1610"));
        excel->setFocus();
        QTest::keyClick(excel, Qt::Key_Space);
        auto* title = dialog.findChild<QLineEdit*>(QStringLiteral("1609"));
        title->setFocus();
        QTest::keyClicks(title, QStringLiteral("tables"));
        QTest::keyClick(title, Qt::Key_Return);
    });
    chooseByKeys(frame->widget(), {Qt::Key_F, Qt::Key_Y});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(importer_ + ".calls"); }, kExportWaitMs));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("表領域"), std::string::npos) << boxes[0];
    const std::string exchange = exchangeFile();
    EXPECT_NE(exchange.find("[ImportObj1] ItemCount=1\n"), std::string::npos) << exchange;
    EXPECT_NE(exchange.find("[ImportObj1] ItemTitle1=phototest\n"), std::string::npos) << exchange;
    EXPECT_EQ(exchange.find("xls"), std::string::npos) << exchange;
}

// The workbook handed to the product carries the page's figure as a
// picture when the output settings put pictures into saved results, and
// none when they do not: olefile and PIL read the workbook's picture store,
// and LibreOffice's PDF of the workbook shows the picture.
TEST_F(ProgramFilingExport, TheWorkbookCarriesTheFigureWhenPicturesAreSaved) {
    startAndRecognise();
    ASSERT_FALSE(HasFailure()) << "the page recognised";
    installProduct();
    const std::string workbook = importFolder_ + "/figures.xls";
    const auto exportWorkbook = [&] {
        for (const auto& entry : fs::directory_iterator(importFolder_)) fs::remove(entry.path());
        fs::remove(importer_ + ".calls");
        whenModalUp([](QWidget& dialog) {
            for (const char* box : {"1599", "1600"}) {  // texts and images off: the workbook alone
                auto* check = dialog.findChild<QCheckBox*>(QString::fromLatin1(box));
                if (check->isChecked()) {
                    check->setFocus();
                    QTest::keyClick(check, Qt::Key_Space);
                }
            }
            auto* excel = dialog.findChild<QCheckBox*>(QStringLiteral("1610"));
            if (!excel->isChecked()) {
                excel->setFocus();
                QTest::keyClick(excel, Qt::Key_Space);
            }
            auto* title = dialog.findChild<QLineEdit*>(QStringLiteral("1609"));
            title->setFocus();
            title->selectAll();
            QTest::keyClicks(title, QStringLiteral("figures"));
            QTest::keyClick(title, Qt::Key_Return);
        });
        chooseByKeys(frame->widget(), {Qt::Key_F, Qt::Key_Y});
        ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(importer_ + ".calls"); }, kExportWaitMs));
        ASSERT_TRUE(fs::exists(workbook));
    };
    const std::string pictures = "/usr/bin/python3 " + environment("VARNEL_SOURCE_DIR") +
                                 "/varnel/output/tests/read_pictures.py '" + workbook + "' 2>&1";

    frame->settings().pictureOutputMode = 0;
    exportWorkbook();
    EXPECT_EQ(runCommand(pictures).find("picture"), std::string::npos) << "no pictures saved";

    frame->settings().pictureOutputMode = 1;
    exportWorkbook();
    EXPECT_TRUE(std::regex_match(runCommand(pictures), std::regex("picture jpeg \\d+x\\d+\n")))
        << runCommand(pictures);
    EXPECT_NE(exchangeFile().find("[ImportObj1] ItemExt1=xls\n"), std::string::npos) << exchangeFile();
    const std::string office = file("office");
    runCommand("soffice -env:UserInstallation=file://" + office + "/profile --headless --convert-to pdf --outdir " +
               office + " '" + workbook + "' 2>&1");
    ASSERT_TRUE(fs::exists(office + "/figures.pdf"));
    const std::string images = runCommand("pdfimages -list '" + office + "/figures.pdf' | tail -n +3 | wc -l");
    EXPECT_EQ(std::atoi(images.c_str()), 1) << "the figure printed with the sheet";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST(FilingItemPaths, TakenNamesGetANumber) {
    QTemporaryDir folder;
    const std::string base = folder.path().toStdString();
    EXPECT_EQ(MakeUniqueItemPath(base + "/scan.tif"), base + "/scan.tif");
    std::ofstream(base + "/scan.tif.txt") << "text of an image not there";
    EXPECT_EQ(MakeUniqueItemPath(base + "/scan.tif"), base + "/scan_2.tif") << "its text file takes the name too";
    std::ofstream(base + "/scan_2.tif") << "";
    EXPECT_EQ(MakeUniqueItemPath(base + "/scan.tif"), base + "/scan_3.tif");
    for (int n = 3; n <= 9998; ++n) std::ofstream(base + "/scan_" + std::to_string(n) + ".tif") << "";
    EXPECT_EQ(MakeUniqueItemPath(base + "/scan.tif"), "") << "every name taken: none is overwritten";
}

}  // namespace
}  // namespace varnel
