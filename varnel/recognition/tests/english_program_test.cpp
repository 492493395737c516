// An English page in the started program, driven from its menus and keys:
// laid out in the English language, and read in the default Japanese mode
// with English mixed in. The text window's text is scored against the page's
// ground truth with the shared scorer.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "codepage.h"  // for sjisToUtf8
#include "document/text_records.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// The text window's text, UTF-8, without its control marks (the end of an
// area); empty when the window is not there.
std::string textWindowText(CMainFrame& frame) {
    auto* window = dynamic_cast<text::CChildFrameText*>(frame.GetChildFrame(ChildKind::Text));
    if (window == nullptr || window->view() == nullptr) return {};
    std::string sjis;
    document::CopyTextRecordsAsBytes(window->view()->engine().records(), sjis);
    std::erase_if(sjis, [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t'; });
    return win::sjisToUtf8(sjis);
}

// Character error rate of text against a page's ground truth file, by the
// shared scorer in its mode ("latin": widths folded, white space runs as one
// space; "cjk": white space ignored); -1 when the scorer cannot run.
double scoredCer(const char* mode, const std::string& text, const std::string& truth, const std::string& folder) {
    const std::string hypothesis = folder + "/hypothesis.txt";
    std::ofstream(hypothesis, std::ios::binary) << text;
    QProcess scorer;
    scorer.start("/usr/bin/python3", {QString::fromStdString(std::getenv("VARNEL_SHARED_DIR") +
                                                             std::string("/tools/cer.py")),
                                      QString::fromLatin1(mode), QString::fromStdString(truth),
                                      QString::fromStdString(hypothesis)});
    if (!scorer.waitForFinished(60000) || scorer.exitCode() != 0) return -1;
    std::istringstream fields(scorer.readAllStandardOutput().toStdString());
    int truthLength = 0, textLength = 0, edits = 0;
    double cer = -1;
    fields >> truthLength >> textLength >> edits >> cer;
    return cer;
}

double latinCer(const std::string& text, const std::string& truth, const std::string& folder) {
    return scoredCer("latin", text, truth, folder);
}

// Full-width Latin letters, digits and ASCII symbols (U+FF01..U+FF5E) in text.
int fullWidthForms(const std::string& text) {
    int count = 0;
    for (const char32_t c : QString::fromStdString(text).toUcs4())
        if (c >= 0xFF01 && c <= 0xFF5E) ++count;
    return count;
}

class EnglishPage : public StartedProgram {
protected:
    void chooseFromMenu(unsigned id) {
        QAction* action = menuAction(frame->mainWindow(), id);
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }
    picture::COcrDwView* pictureView() {
        auto* window = dynamic_cast<picture::CChildFramePict*>(frame->GetChildFrame(ChildKind::Picture));
        return window != nullptr ? window->view() : nullptr;
    }
};

// 英語 chosen, the page laid out from the layout menu, then F6: the text
// window holds the page's text.
TEST_F(EnglishPage, LaidOutInEnglishReadsInTheTextWindow) {
    start({testing::sharedPage("phototest.tif")}, false);
    chooseFromMenu(kCmdLangEnglish);
    chooseFromMenu(kCmdAnalyzeSelected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureView() != nullptr && pictureView()->areas().HasFields(); },
                                kRecognitionWaitMs));
    ASSERT_TRUE(recogniseSelectedByKey());
    const std::string text = textWindowText(*frame);
    const double cer =
        latinCer(text, testing::sharedPage("phototest.gold.txt"), testing::freshFolder("english_layout"));
    EXPECT_GE(cer, 0.0) << "the scorer did not run";
    EXPECT_LE(cer, 0.01) << text;
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    // A screenshot to look at, when asked for.
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// The default language, Japanese with English mixed in: the Latin text comes
// out half-width with its spaces.
TEST_F(EnglishPage, MixedModeReadsLatinTextHalfWidthWithItsSpaces) {
    start({testing::sharedPage("phototest.tif")}, false);
    chooseFromMenu(kCmdLangJapaneseMixed);
    ASSERT_TRUE(recogniseSelectedByKey());
    const std::string text = textWindowText(*frame);
    EXPECT_EQ(fullWidthForms(text), 0) << text;
    EXPECT_NE(text.find("quick brown dog"), std::string::npos) << text;
    const double cer = latinCer(text, testing::sharedPage("phototest.gold.txt"), testing::freshFolder("mixed_mode"));
    EXPECT_GE(cer, 0.0) << "the scorer did not run";
    EXPECT_LE(cer, 0.02) << text;
}

// A magazine page of three columns with a halftone photograph, its caption
// and a pull quote set between two rules, rendered (kind "magazine" or
// "magazine-ja") with its text beside it as folder/KIND.txt; empty when it
// cannot be made.
std::string magazinePage(const std::string& folder, const std::string& kind = "magazine") {
    const std::string command = std::string("/usr/bin/python3 ") + std::getenv("VARNEL_SOURCE_DIR") +
                                "/tools/render_pages/render_pages.py --kind " + kind +
                                " --size 9.5 --margin 12mm --seed 1 --out " + folder + " --name " + kind +
                                " >/dev/null";
    return std::system(command.c_str()) == 0 ? folder + "/" + kind + ".png" : std::string();
}

// F6 on a magazine page in the default language: the text window reads the
// columns one after the other, the photograph gives no text.
TEST_F(EnglishPage, MagazinePageReadsColumnByColumnWithoutItsPhotograph) {
    const std::string folder = testing::freshFolder("magazine");
    const std::string page = magazinePage(folder);
    ASSERT_FALSE(page.empty());
    start({page}, false);
    ASSERT_TRUE(recogniseSelectedByKey());
    const std::string text = textWindowText(*frame);
    const double cer = latinCer(text, folder + "/magazine.txt", folder);
    EXPECT_GE(cer, 0.0) << "the scorer did not run";
    EXPECT_LE(cer, 0.02) << text;
    // Sentences that open the first, the middle and the last column, in that order.
    std::string flat;
    for (const char c : text) if (c != ' ' && c != '\n' && c != '\t') flat += c;
    std::vector<std::size_t> places;
    for (const char* opening : {"Duringthesummer,thenightbakery", "Besidetheslowriver,theforeststation",
                                "Photo:theharbouratdawn"})
        places.push_back(flat.find(opening));
    for (std::size_t i = 0; i < places.size(); ++i) EXPECT_NE(places[i], std::string::npos) << i << text;
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << text;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    if (const char* shot = std::getenv("VARNEL_SCREENSHOT")) {
        QTest::qWait(300);
        frame->mainWindow()->grab().save(QString::fromUtf8(shot));
    }
}

// F6 on a Japanese magazine page: the program finds the page's ruled lines
// first, and the pull quote's two rules in the middle column divide that
// column alone; the columns come out one after the other, not band by band.
TEST_F(EnglishPage, JapaneseMagazinePageReadsColumnByColumnAcrossItsPullQuoteRules) {
    const std::string folder = testing::freshFolder("magazine_ja");
    const std::string page = magazinePage(folder, "magazine-ja");
    ASSERT_FALSE(page.empty());
    start({page}, false);
    ASSERT_TRUE(recogniseSelectedByKey());
    const std::string text = textWindowText(*frame);
    const double cer = scoredCer("cjk", text, folder + "/magazine-ja.txt", folder);
    EXPECT_GE(cer, 0.0) << "the scorer did not run";
    EXPECT_LE(cer, 0.03) << text;
    // The left column's last paragraph, the middle column's paragraphs above
    // and below the pull quote, and the right column's first under the photograph, in that order.
    std::string flat;
    for (const char c : text) if (c != ' ' && c != '\n' && c != '\t') flat += c;
    std::vector<std::size_t> places;
    for (const char* opening : {"夏の間だけ、海辺の畑は静かに", "駅から歩いて五分の所で、港の朝市は静かに",
                                "毎週土曜日には、島の郵便局は地元", "祭りの行列は昔の姿を今に残す。毎週土曜日には、夜の"})
        places.push_back(flat.find(opening));
    for (std::size_t i = 0; i < places.size(); ++i) EXPECT_NE(places[i], std::string::npos) << i << text;
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << text;
}

}  // namespace
}  // namespace varnel
