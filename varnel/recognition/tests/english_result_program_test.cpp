// English and European pages read by the running program and handed to a
// client, a writer and the clipboard: the text decoded in the code page of
// the areas it was read in, its quotes, apostrophes and accented letters
// kept, no Japanese character made of two Western bytes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QString>
#include <QTest>
#include <ostream>
#include <string>
#include <vector>

#include "base/save_formats.h"  // for kKindUnicodeText
#include "codepage.h"           // for win::sjisToUtf8
#include "recognition/tests/automation_client.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/tests/drawn_texts.h"
#include "ui/picture/text_on_draw.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"

namespace varnel {
namespace {

// The first character of the Japanese and Chinese scripts, kana and kanji,
// the full-width forms among them: no English page has one.
bool isCjk(char32_t c) {
    return (c >= U'\u3000' && c <= U'\u9fff') || (c >= U'\uf900' && c <= U'\ufaff') ||
           (c >= U'\uff00' && c <= U'\uffef');
}

QString cjkIn(const QString& text) {
    QString found;
    for (const char32_t c : text.toStdU32String())
        if (isCjk(c)) found += QString::fromUcs4(&c, 1);
    return found;
}

// The financial-report page has curly quotes and apostrophes, which the
// engines for Latin script store as Western single bytes; it stores no
// resolution.
class EnglishResult : public StartedProgram {
protected:
    // The page read through the automation interface in the language; its
    // text as OcrGetResult gives it.
    QString readPage(int language, const char* name = "doclaynet_page_01.jpg") {
        EXPECT_TRUE(client.connected()) << "the test's session bus";
        start({"-Automation"}, false);
        EXPECT_EQ(client.call("OcrInit", {QString()}).toInt(), 0) << client.lastError().toStdString();
        EXPECT_TRUE(client.setProperty("Language", language)) << client.lastError().toStdString();
        const QVariant none = QVariant::fromValue(qint16{0});
        const QString page = QString::fromStdString(testing::sharedPage(name));
        EXPECT_EQ(client.call("OcrFileReadEx", {page, none, none, none}).toInt(), 0)
            << client.lastError().toStdString() << (boxes.empty() ? std::string() : boxes.front());
        // Shown, so that the text window holds the result the writers save.
        EXPECT_TRUE(client.setProperty("WindowVisible", 1));
        EXPECT_EQ(client.call("OcrRecognize").toInt(), 0) << client.lastError().toStdString();
        EXPECT_TRUE(waitUntilDone(pageId(1)));
        return client.call("OcrGetResult").toString();
    }
    // The page saved as Unicode text through the automation interface.
    QString unicodeSave() {
        const QString path = QString::fromStdString(testing::scratchHome()) + "/english_result.txt";
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->GetChildFrame(ChildKind::Text) != nullptr; }, kWindowWaitMs));
        // The member answers false when the file was saved.
        EXPECT_FALSE(
            client.call("OcrOutputFile", {QVariant::fromValue(qint16{document::kKindUnicodeText}), path}).toBool())
            << client.lastError().toStdString();
        QFile saved(path);
        if (!saved.open(QIODevice::ReadOnly)) return {};
        const QByteArray bytes = saved.readAll();
        EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << "UTF-16 with its byte order mark";
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    }
    static constexpr int kEnglish = 1;
    // The language of a fresh profile: Japanese with English mixed in.
    static constexpr int kJapaneseWithEnglish = 2;
    AutomationClient client;
};

// English chosen: every Western byte is read as the Western character it
// is, in the client's text and in the Unicode text file alike.
TEST_F(EnglishResult, QuotesAndApostrophesReachTheClientAndTheUnicodeSaveAsTheyAre) {
    const QString text = readPage(kEnglish);
    ASSERT_GT(text.size(), 1000) << "the page was read";
    // The page stores no resolution: its letters decide how it is enlarged
    // for reading (measured 2.3 %; 34 % at the assumed 400 dpi, with lines
    // read twice).
    EXPECT_LE(testing::characterErrorRate("latin", testing::sharedPage("doclaynet_page_01.md"), text.toStdString()),
              0.03);
    EXPECT_EQ(cjkIn(text), QString()) << text.toStdString();
    EXPECT_TRUE(text.contains(QChar(u'\u201c')) || text.contains(QChar(u'\u2019'))) << text.toStdString();
    const QString written = unicodeSave();
    EXPECT_EQ(cjkIn(written), QString()) << written.toStdString();
    EXPECT_TRUE(written.contains(QChar(u'\u201c')) || written.contains(QChar(u'\u2019'))) << written.toStdString();
}

// Nothing chosen: the page's areas are found to be Latin script and read in
// English. The file states no resolution, so the program states its
// standard one (400 dpi); the page must be laid out as at any other stated
// value (measured 1.8 %, as tesseract's 1.7 %; 55 % when the search for
// white-on-black areas followed the stated resolution and the Latin areas
// were lost).
TEST_F(EnglishResult, DefaultLanguageReadsTheEnglishPageInEnglish) {
    const QString text = readPage(kJapaneseWithEnglish);
    ASSERT_GT(text.size(), 1000) << "the page was read";
    EXPECT_LE(testing::characterErrorRate("latin", testing::sharedPage("doclaynet_page_01.md"), text.toStdString()),
              0.03)
        << text.toStdString();
    EXPECT_EQ(cjkIn(text), QString()) << text.toStdString();
}

// A shared English page and the texts beyond ASCII its English reading has.
struct EnglishPage {
    const char* test;
    const char* name;
    std::vector<const char16_t*> kept;
};

void PrintTo(const EnglishPage& page, std::ostream* out) { *out << page.name; }

std::string testNameOf(const ::testing::TestParamInfo<EnglishPage>& info) { return info.param.test; }

// The financial report's apostrophes are in Shift-JIS too; the European
// page's guillemets and accented letters only in the Western code page (the
// English reading gives "c&éo" for "cão").
const EnglishPage kFinancialReport{"FinancialReport", "doclaynet_page_01.jpg", {u"stockholders\u2019"}};
const EnglishPage kEurotext{"Eurotext", "eurotext.tif", {u"schnelle\u201d", u"\u00abrapide\u00bb", u"\u00e9o"}};

// Every English page of the shared set, read in English: neither the
// client's text nor the Unicode text file has a Japanese or Chinese
// character, and the texts each page has beyond ASCII come through.
class EnglishPages : public EnglishResult, public ::testing::WithParamInterface<EnglishPage> {};

TEST_P(EnglishPages, NoCjkCharacterReachesTheClientOrTheUnicodeSave) {
    const EnglishPage& page = GetParam();
    const QString text = readPage(kEnglish, page.name);
    ASSERT_GT(text.size(), 100) << "the page was read";
    EXPECT_EQ(cjkIn(text), QString()) << text.toStdString();
    const QString written = unicodeSave();
    ASSERT_GT(written.size(), 100) << "the page was saved";
    EXPECT_EQ(cjkIn(written), QString()) << written.toStdString();
    for (const char16_t* kept : page.kept) {
        const QString part = QString::fromUtf16(kept);
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
        EXPECT_TRUE(written.contains(part)) << part.toStdString() << " in " << written.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SharedPages, EnglishPages,
                         ::testing::Values(kFinancialReport, EnglishPage{"Scan8071", "8071_093.3B.tif", {}},
                                           EnglishPage{"Phototest", "phototest.tif", {}}, kEurotext),
                         testNameOf);

// The text window's copy (Ctrl+A, Ctrl+C) of a page read in English: the
// clipboard's Unicode text holds the page's quotes, apostrophes and accented
// letters as they are, and its Shift-JIS form, when it offers one, reads as
// the same text (a Western byte is never handed on as half of a Shift-JIS
// character).
class CopiedPages : public EnglishResult, public ::testing::WithParamInterface<EnglishPage> {};

TEST_P(CopiedPages, TheTextWindowCopiesTheLettersOfTheAreasCodePage) {
    const EnglishPage& page = GetParam();
    start({testing::sharedPage(page.name)});
    ASSERT_TRUE(recogniseSelectedByKey());
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(window, nullptr);
    text::COcrTxView* view = window->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, kWindowWaitMs));
    view->activateWindow();
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->hasFocus(); }, kWindowWaitMs));
    QApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->text().isEmpty(); }, kWindowWaitMs));
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(cjkIn(copied), QString()) << copied.toStdString();
    for (const char16_t* kept : page.kept) {
        const QString part = QString::fromUtf16(kept);
        EXPECT_TRUE(copied.contains(part)) << part.toStdString() << " in " << copied.toStdString();
    }
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    for (const QString& format : data->formats()) {
        if (!format.contains(QStringLiteral("Shift_JIS"))) continue;
        const QString decoded =
            QString::fromStdString(win::sjisToUtf8(data->data(format).toStdString())).remove(u'\r');
        EXPECT_EQ(decoded.toStdString(), copied.toStdString()) << format.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(SharedPages, CopiedPages, ::testing::Values(kFinancialReport, kEurotext), testNameOf);

// The text over the picture (the view menu's item) draws the page's
// letters as they are in the Western code page of its areas: its quotes,
// guillemets and accented letters, and no Japanese character.
TEST_F(EnglishResult, TheTextOverThePictureDrawsTheLettersOfTheAreasCodePage) {
    start({testing::sharedPage(kEurotext.name)});
    ASSERT_TRUE(recogniseSelectedByKey());
    auto* window = static_cast<text::CChildFrameText*>(frame->GetChildFrame(ChildKind::Text));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->panel()->isVisible(); }, kWindowWaitMs));
    triggerMenu(kCmdTextOnPicture);
    picture::COcrDwView* view = pictureView(*frame);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isOverlayOn());
    picture::testing::DrawnTexts device;
    QPainter painter(&device);
    view->overlay().DrawOnPage(painter);
    painter.end();
    QString drawn;
    for (const QString& text : device.texts()) drawn += text;
    ASSERT_GT(drawn.size(), 100) << "the page's text was drawn";
    EXPECT_EQ(cjkIn(drawn), QString()) << drawn.toStdString();
    for (const char16_t* kept : kEurotext.kept) {
        const QString part = QString::fromUtf16(kept);
        EXPECT_TRUE(drawn.contains(part)) << part.toStdString() << " in " << drawn.toStdString();
    }
}

}  // namespace
}  // namespace varnel
