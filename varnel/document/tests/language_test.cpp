// The MeCab tokeniser and the Hunspell speller against the `mecab` and
// `hunspell` commands reading the same text: the commands are the
// independent readers of what the libraries should say.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "document/language/morphology.h"
#include "document/language/spelling.h"

namespace varnel::document {
namespace {

// The command's standard output for the input, or a failed test.
QString runCommand(const QString& program, const QStringList& args, const QString& input) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted()) {
        ADD_FAILURE() << program.toStdString() << " does not start";
        return {};
    }
    process.write(input.toUtf8());
    process.closeWriteChannel();
    constexpr int kCommandTimeoutMs = 60000;  // generous: the machine is shared
    EXPECT_TRUE(process.waitForFinished(kCommandTimeoutMs));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString orStar(const std::u16string& s) { return s.empty() ? QStringLiteral("*") : QString::fromStdU16String(s); }

// One morpheme as the command prints it: surface, tab, the feature fields
// (seven for an unknown word, nine for a known one).
QString asCommandLine(const Morpheme& m) {
    QStringList f{orStar(m.partOfSpeech), orStar(m.subclasses[0]), orStar(m.subclasses[1]),
                  orStar(m.subclasses[2]), orStar(m.conjugationType), orStar(m.conjugationForm),
                  orStar(m.known ? m.baseForm : std::u16string())};
    if (m.known) f << orStar(m.reading) << orStar(m.pronunciation);
    return QString::fromStdU16String(m.surface) + QLatin1Char('\t') + f.join(QLatin1Char(','));
}

TEST(MecabTokenizer, AgreesWithTheMecabCommand) {
    auto tokenizer = MecabTokenizer::Open();
    ASSERT_NE(tokenizer, nullptr);
    // Rows: plain prose with verbs and particles; katakana, Latin letters and
    // digits with a space between; a misread word (東亰) and an unknown
    // katakana run; a character outside the BMP.
    const char16_t* texts[] = {
        u"私は東京の大学で日本語を勉強しています。",
        u"スキャナーで読み取った OCR 結果を 2026 年に保存した",
        u"東亰都の人ロはザクザクポンテと増えた",
        u"𠮷野家で食べた",
    };
    for (const char16_t* text : texts) {
        const QString input = QString::fromStdU16String(text);
        SCOPED_TRACE(input.toStdString());
        QStringList expected = runCommand(QStringLiteral("mecab"),
                                          {QStringLiteral("-d"), QStringLiteral("/var/lib/mecab/dic/ipadic-utf8")},
                                          input + QLatin1Char('\n'))
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_EQ(expected.takeLast(), QStringLiteral("EOS"));
        const std::vector<Morpheme> morphemes = tokenizer->Tokenize(text);
        QStringList got;
        for (const Morpheme& m : morphemes) {
            got << asCommandLine(m);
            // Offsets point at the surface in the text.
            EXPECT_EQ(input.mid(m.begin, m.length).toStdU16String(), m.surface);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST(MecabTokenizer, ReadingKeepsSpacesAndUnknownSurfaces) {
    auto tokenizer = MecabTokenizer::Open();
    ASSERT_NE(tokenizer, nullptr);
    EXPECT_EQ(tokenizer->Reading(u"東京 OCR"), u"トウキョウ OCR");
    EXPECT_TRUE(tokenizer->Tokenize(u"").empty());
}

TEST(HunspellSpeller, AgreesWithTheHunspellCommand) {
    auto speller = HunspellSpeller::Open("en_US");
    ASSERT_NE(speller, nullptr);
    // Right words, a plural and a past form (affixes), misspellings with and
    // without suggestions, a capitalised word and a word with an apostrophe.
    const QStringList words{QStringLiteral("quick"),  QStringLiteral("scanners"), QStringLiteral("recognised"),
                            QStringLiteral("teh"),    QStringLiteral("brwn"),     QStringLiteral("xqzvkw"),
                            QStringLiteral("London"), QStringLiteral("london"),   QStringLiteral("don't")};
    const QStringList lines =
        runCommand(QStringLiteral("hunspell"), {QStringLiteral("-d"), QStringLiteral("/usr/share/hunspell/en_US"),
                                                 QStringLiteral("-a")},
                   words.join(QLatin1Char('\n')) + QLatin1Char('\n'))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .mid(1);  // the version line
    ASSERT_EQ(lines.size(), words.size());
    for (int i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i].toStdString());
        const std::string word = words[i].toStdString();
        const QString& line = lines[i];
        // "*", "+ root" and "-" are right words; "&" has suggestions, "#" none.
        const bool right = line.startsWith(QLatin1Char('*')) || line.startsWith(QLatin1Char('+')) ||
                           line.startsWith(QLatin1Char('-'));
        EXPECT_EQ(speller->IsCorrect(word), right) << line.toStdString();
        if (right) continue;
        QStringList expected;
        if (line.startsWith(QLatin1Char('&'))) expected = line.section(QStringLiteral(": "), 1).split(QStringLiteral(", "));
        QStringList got;
        for (const std::string& s : speller->Suggest(word)) got << QString::fromStdString(s);
        EXPECT_EQ(got, expected);
    }
}

TEST(HunspellSpeller, AddedWordIsRightAndMissingLanguageFails) {
    auto speller = HunspellSpeller::Open("en_US");
    ASSERT_NE(speller, nullptr);
    EXPECT_FALSE(speller->IsCorrect("varnelish"));
    speller->AddWord("varnelish");
    EXPECT_TRUE(speller->IsCorrect("varnelish"));
    std::string error;
    EXPECT_EQ(HunspellSpeller::Open("xx_NOPE", &error), nullptr);
    EXPECT_NE(error.find("xx_NOPE"), std::string::npos);
}

}  // namespace
}  // namespace varnel::document
