// The MeCab tokeniser and the Hunspell speller against the `mecab` and
// `hunspell` commands reading the same text: the commands are the
// independent readers of what the libraries should say. The user's
// compiled dictionaries with both.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that are no dictionary of either kind.
const QByteArray kGarbage = QByteArray(300, '\x5a') + QByteArray("\x01\xff\x00garbage", 11);

TEST(HunspellSpeller, UserWordListIsRightAndMissingLanguageFails) {
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("engdic.dic"));
    writeFile(list, "2\nvarnelish\nOcrworks\n");
    auto plain = HunspellSpeller::Open("en_US");
    auto speller = HunspellSpeller::Open("en_US", nullptr, list.toStdString());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(speller, nullptr);
    EXPECT_FALSE(plain->IsCorrect("varnelish"));
    EXPECT_TRUE(speller->IsCorrect("varnelish"));
    EXPECT_TRUE(speller->IsCorrect("Ocrworks"));
    EXPECT_TRUE(speller->IsCorrect("quick")) << "the system's words stay";
    // A damaged list is no reason to refuse the checker.
    writeFile(list, kGarbage);
    speller = HunspellSpeller::Open("en_US", nullptr, list.toStdString());
    ASSERT_NE(speller, nullptr);
    EXPECT_FALSE(speller->IsCorrect("varnelish"));
    EXPECT_TRUE(speller->IsCorrect("quick"));
    std::string error;
    EXPECT_EQ(HunspellSpeller::Open("xx_NOPE", &error), nullptr);
    EXPECT_NE(error.find("xx_NOPE"), std::string::npos);
}

// The first morpheme of text.
Morpheme first(const MecabTokenizer& tokenizer, std::u16string_view text) {
    const std::vector<Morpheme> morphemes = tokenizer.Tokenize(text);
    return morphemes.empty() ? Morpheme() : morphemes.front();
}

// Words compiled into a user dictionary are single morphemes with their
// part of speech and reading, to our tokeniser and to the mecab command;
// a word whose part of speech the system has no context for is left out.
TEST(MecabUserDictionary, CompiledWordsAreMorphemesOfTheirPartOfSpeech) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("user dic")).toStdString();
    const std::vector<DictionaryWord> words = {
        {u"形態素解析器", u"名詞,一般,*,*,*,*", u"形態素解析器", u"ケイタイソカイセキキ"},
        {u"蔵間野", u"名詞,固有名詞,人名,一般,*,*", u"蔵間野", u"クラマノ"},
        {u"書きこむ", u"動詞,自立,*,*,五段・マ行,基本形", u"書きこむ", u"カキコム"},
        {u"無効語", u"名詞,存在しない,*,*,*,*", u"無効語", u"ムコウゴ"},
    };
    int leftOut = -1;
    std::string error;
    ASSERT_EQ(BuildUserDictionary(words, path, &leftOut, &error), UserDictionaryBuild::kBuilt) << error;
    EXPECT_EQ(leftOut, 1);
    auto tokenizer = MecabTokenizer::Open(&error, path);
    ASSERT_NE(tokenizer, nullptr) << error;
    EXPECT_TRUE(tokenizer->usesUserDictionary());
    struct Row {
        std::u16string_view text, surface, partOfSpeech, subclass, reading;
    } rows[] = {
        {u"形態素解析器で読む", u"形態素解析器", u"名詞", u"一般", u"ケイタイソカイセキキ"},
        {u"蔵間野さんが来た", u"蔵間野", u"名詞", u"固有名詞", u"クラマノ"},
        {u"書きこむ", u"書きこむ", u"動詞", u"自立", u"カキコム"},
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf16(row.text.data(), row.text.size());
        SCOPED_TRACE(text.toStdString());
        const Morpheme m = first(*tokenizer, row.text);
        EXPECT_EQ(m.surface, row.surface);
        EXPECT_TRUE(m.known);
        EXPECT_EQ(m.partOfSpeech, row.partOfSpeech);
        EXPECT_EQ(m.subclasses[0], row.subclass);
        EXPECT_EQ(m.reading, row.reading);
        const QString line = runCommand(QStringLiteral("mecab"),
                                        {QStringLiteral("-d"), QStringLiteral("/var/lib/mecab/dic/ipadic-utf8"),
                                         QStringLiteral("-u"), QString::fromStdString(path)},
                                        text + QLatin1Char('\n'))
                                 .section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(line.section(QLatin1Char('\t'), 0, 0), QString::fromUtf16(row.surface.data(), row.surface.size()));
    }
    // Without the dictionary the first word is cut apart.
    auto plain = MecabTokenizer::Open();
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(first(*plain, u"形態素解析器で読む").surface, u"形態素解析器");

    // No words: no user dictionary.
    ASSERT_EQ(BuildUserDictionary({}, path), UserDictionaryBuild::kBuilt);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

// A damaged user dictionary does not stop the analysis, and a build the
// compiler refuses leaves the old file as it was.
TEST(MecabUserDictionary, DamagedDictionaryIsLeftOutAndAFailedBuildKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pdic"));
    writeFile(path, kGarbage);
    std::string error;
    auto tokenizer = MecabTokenizer::Open(&error, path.toStdString());
    ASSERT_NE(tokenizer, nullptr) << error;
    EXPECT_FALSE(tokenizer->usesUserDictionary());
    EXPECT_EQ(first(*tokenizer, u"東京で読む").surface, u"東京");

    // A line break inside a word breaks the compiler's input lines.
    const std::vector<DictionaryWord> refused = {{u"改\n行", u"名詞,一般,*,*,*,*", u"改\n行", u"カイギョウ"}};
    EXPECT_EQ(BuildUserDictionary(refused, path.toStdString(), nullptr, &error), UserDictionaryBuild::kFailed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(path), kGarbage);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("pdic")}) << "no temporary files left";

    // A good build replaces it.
    const std::vector<DictionaryWord> good = {{u"蔵間野", u"名詞,固有名詞,人名,一般,*,*", u"蔵間野", u"クラマノ"}};
    ASSERT_EQ(BuildUserDictionary(good, path.toStdString(), nullptr, &error), UserDictionaryBuild::kBuilt) << error;
    tokenizer = MecabTokenizer::Open(&error, path.toStdString());
    ASSERT_NE(tokenizer, nullptr);
    EXPECT_TRUE(tokenizer->usesUserDictionary());
    EXPECT_EQ(first(*tokenizer, u"蔵間野さん").surface, u"蔵間野");
}

}  // namespace
}  // namespace varnel::document
