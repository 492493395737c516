// Chinese and Korean pages in the started program, driven as a user does
// it: the Asian-language recognition started from the recognition menu,
// the language chosen in its "アジア言語" submenu by keys, the page read by
// F6, the result saved as Unicode text through F8 and its dialog, and the
// file (decoded by iconv) scored against the rendered page's text by the
// shared scorer.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "recognition/page_recognition.h"  // for kEngineAsian
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

namespace varnel {
namespace {

using testing::runCommand;

constexpr int kDialogWaitMs = 20000;

struct AsianPage {
    const char* name;
    const char* font;       // the renderer's face of the script
    Qt::Key languageKey;    // the item's letter in "アジア言語(&A)"
    unsigned command;       // the language command that key chooses
    const char* text;       // one paragraph a line
    double maxCer;          // measured under the limit
};

const AsianPage kPages[] = {
    {"simplified", "noto-serif-sc", Qt::Key_S, kCmdLangChineseSimplified,
     "文字识别系统可以读取多种语言的印刷文字。\n"
     "今天天气很好，我们一起去公园散步吧。\n"
     "图书馆里有很多关于历史和科学的书。\n",
     0.02},
    {"traditional", "noto-serif-tc", Qt::Key_T, kCmdLangChineseTraditional,
     "這是一份用來測試繁體中文辨識的文件。\n"
     "我們明天早上要去車站買兩張火車票。\n"
     "圖書館裡有很多關於歷史與藝術的書。\n",
     0.02},
    {"korean", "noto-serif-kr", Qt::Key_H, kCmdLangHangul,
     "한국어 문서를 인식하는 시험입니다.\n"
     "오늘은 날씨가 좋아서 공원에 갑니다.\n"
     "도서관에는 역사와 과학 책이 많습니다.\n",
     0.02},
};

void PrintTo(const AsianPage& page, std::ostream* out) { *out << page.name; }

// Character error rate of a UTF-8 file against the truth by the shared
// scorer in its CJK mode (white space left out); -1 when it cannot run.
double cjkCer(const std::string& truth, const std::string& hypothesis) {
    QProcess scorer;
    scorer.start("/usr/bin/python3",
                 {QString::fromStdString(std::getenv("VARNEL_SHARED_DIR") + std::string("/tools/cer.py")), "cjk",
                  QString::fromStdString(truth), QString::fromStdString(hypothesis)});
    if (!scorer.waitForFinished(60000) || scorer.exitCode() != 0) return -1;
    std::istringstream fields(scorer.readAllStandardOutput().toStdString());
    int truthLength = 0, textLength = 0, edits = 0;
    double cer = -1;
    fields >> truthLength >> textLength >> edits >> cer;
    return cer;
}

class AsianProgram : public StartedProgram, public ::testing::WithParamInterface<AsianPage> {
protected:
    std::string file(const std::string& name) const { return folder.path().toStdString() + "/" + name; }

    // The page rendered at 300 dpi on A5 (1-bit TIFF) with its text beside.
    // It goes to a folder of its own: the save dialog's name completion
    // would take its text file's name for the result's.
    std::string renderPage(const AsianPage& page) {
        std::filesystem::create_directory(file("page"));
        const std::string input = file("page/" + std::string(page.name) + ".input");
        std::ofstream(input) << page.text;
        const std::string command = std::string("/usr/bin/python3 ") + std::getenv("VARNEL_SOURCE_DIR") +
                                    "/tools/render_pages/render_pages.py --kind horizontal --font " + page.font +
                                    " --page a5 --size 12 --text " + input + " --out " + file("page") + " --name " +
                                    page.name + " >/dev/null";
        return std::system(command.c_str()) == 0 ? file("page/" + std::string(page.name) + ".tif") : std::string();
    }

    QTemporaryDir folder;
};

TEST_P(AsianProgram, ReadsThePageInTheChosenLanguageAndSavesItAsUnicodeText) {
    const AsianPage& page = GetParam();
    const std::string image = renderPage(page);
    ASSERT_FALSE(image.empty());
    start({image}, false);
    frame->settings().textFolder = folder.path().toStdString();

    // 認識 > アジア系認識開始 (the item has no letter: chosen in the menu).
    QAction* asianStart = menuAction(frame->mainWindow(), kCmdAsianStart);
    ASSERT_NE(asianStart, nullptr);
    asianStart->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.m_nRecgEngineMode == recognition::kEngineAsian; }, kWindowWaitMs));
    // 認識(R) > 言語(G) > アジア言語(A) > the language's letter.
    chooseByKeys(frame->widget(), {Qt::Key_R, Qt::Key_G, Qt::Key_A, page.languageKey});
    ASSERT_EQ(frame->settings().languageCommand, page.command);

    ASSERT_TRUE(recogniseSelectedByKey());
    QWidget* window = frame->widget();

    // F8, "Unicodeテキスト", the name typed and Return.
    const std::string saved = file(std::string(page.name) + "_read.txt");
    bool seen = false;
    whenModalUp([&](QWidget& modal) {
        auto* dialog = qobject_cast<QFileDialog*>(&modal);
        if (dialog == nullptr) return;
        seen = true;
        chooseFileType(*dialog, "Unicodeテキスト (");
        typeNameAndReturn(*dialog, saved);
    });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen; }, kDialogWaitMs)) << modalDescription();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(saved); }, kDialogWaitMs))
        << modalDescription() << (boxes.empty() ? "" : boxes.front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->GetBusyMode() == kBusyIdle; }, kDialogWaitMs));

    const std::string decoded = file(std::string(page.name) + "_utf8.txt");
    std::ofstream(decoded, std::ios::binary) << runCommand("iconv -f UTF-16 -t UTF-8 " + saved);
    const double cer = cjkCer(file("page/" + std::string(page.name) + ".txt"), decoded);
    std::cout << page.name << " character error rate " << cer << ": " << runCommand("cat " + decoded) << "\n";
    EXPECT_GE(cer, 0.0) << "the scorer did not run";
    EXPECT_LE(cer, page.maxCer) << runCommand("cat " + decoded);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    if (const char* dir = std::getenv("VARNEL_SCREENSHOT_DIR"))
        frame->mainWindow()->grab().save(QString::fromUtf8(dir) + "/asian_" + page.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Pages, AsianProgram, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnel
