// An English page read by the running program with the default language
// (Japanese with English mixed in) and handed to a client and a writer: the
// text decoded in the code page of the areas it was read in, its quotes and
// apostrophes kept, no Japanese character made of two Western bytes.
#include <gtest/gtest.h>
#include <QFile>
#include <QString>
#include <QTest>
#include <string>

#include "base/save_formats.h"  // for kKindUnicodeText
#include "recognition/tests/automation_client.h"
#include "recognition/tests/started_program.h"
#include "tests/test_environment.h"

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
    QString readPage(int language) {
        EXPECT_TRUE(client.connected()) << "the test's session bus";
        start({"-Automation"}, false);
        EXPECT_EQ(client.call("OcrInit", {QString()}).toInt(), 0) << client.lastError().toStdString();
        EXPECT_TRUE(client.setProperty("Language", language)) << client.lastError().toStdString();
        const QVariant none = QVariant::fromValue(qint16{0});
        const QString page = QString::fromStdString(testing::sharedPage("doclaynet_page_01.jpg"));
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

}  // namespace
}  // namespace varnel
