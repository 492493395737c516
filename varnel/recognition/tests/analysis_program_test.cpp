// The text analysis as a user runs it: a rendered Japanese page in which the
// engine reads 檬 of 檸檬 as 様, recognised with Shift+F6, the Japanese
// analysis dictionary and the whole-text analysis chosen from the menus by
// keys; the misread word comes out marked, and no longer once the user has
// put it in the word dictionary.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <string>

#include "app/main_frame.h"
#include "base/folders.h"                // for GetUserDataFolder
#include "codepage.h"                     // for win::utf8ToSjis
#include "recognition/tests/started_program.h"
#include "recognition/user_words.h"       // for UserWordDictionary
#include "tests/test_environment.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

constexpr int kWaitMs = 60000;  // a page or an analysis on a busy machine, sanitised build

std::string fixture(const char* name) {
    return std::string(std::getenv("VARNEL_SOURCE_DIR")) + "/varnel/recognition/tests/data/" + name;
}

// The characters marked doubtful, runs apart by "/", as UTF-8.
std::string markedWords(const text::COcrTxView& view) {
    std::string out, run;
    for (const TextChar& r : view.engine().records()) {
        const bool structure = r.leadByte == 0 && (r.codeByte == kTextLineBoundary || r.codeByte == kTextAreaEnd);
        if (structure) continue;
        if ((r.markByte & 0x0F) == 1) {
            run += r.leadByte != 0 ? std::string{static_cast<char>(r.leadByte), static_cast<char>(r.codeByte)}
                                   : std::string(1, static_cast<char>(r.codeByte));
        } else if (!run.empty()) {
            out += (out.empty() ? "" : "/") + win::sjisToUtf8(run);
            run.clear();
        }
    }
    return out;
}

class AnalysisProgram : public StartedProgram {};

TEST_F(AnalysisProgram, TheWholeTextAnalysisMarksTheMisreadWordUntilTheUserKnowsIt) {
    start({fixture("misread_page1.tif")}, false);
    // Every case starts without the user's Japanese words.
    // The user's dictionaries where the program keeps them.
    const std::string dictionaries = GetUserDataFolder() + "/Dic/";
    const recognition::UserWordDictionary words(dictionaries + "Udic", dictionaries + "UserEdic.dic");
    std::filesystem::remove(words.japanesePath());
    recogniseAllByKey();
    auto* text = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(text, nullptr);
    text::COcrTxView& view = *text->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isVisible(); }, kWaitMs));
    const std::string read = pageText(view);
    ASSERT_NE(read.find("檸様"), std::string::npos) << read;
    EXPECT_EQ(markedWords(view), "");

    QWidget* window = frame->widget();
    // 認識 > 解析辞書 > 日本語, then 認識 > 全文解析.
    chooseByKeys(window, {Qt::Key_R, Qt::Key_D, Qt::Key_N});
    chooseByKeys(window, {Qt::Key_R, Qt::Key_W});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !markedWords(view).empty() && frame->GetBusyMode() == kBusyIdle; },
                                kWaitMs));
    // The misread word, and nothing of the rightly read text.
    EXPECT_EQ(markedWords(view), "檸様");
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) frame->mainWindow()->grab().save(QString::fromUtf8(shot));

    // The user takes the word as right: F7 finds nothing any more.
    recognition::JapaneseWord word;
    word.word = u"檸様";
    ASSERT_EQ(recognition::UserWordDictionary(words).addJapanese(word), recognition::WordResult::kDone);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F7);
    ASSERT_TRUE(QTest::qWaitFor([&] { return markedWords(view).empty() && frame->GetBusyMode() == kBusyIdle; },
                                kWaitMs));
    std::filesystem::remove(words.japanesePath());
}

}  // namespace
}  // namespace varnel
