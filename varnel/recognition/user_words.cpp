/*
 * Keeps the user's own Japanese and English words in two text files, one entry per line, and
 * brings text into the form used for look-up. No words are held in memory: each query reads its
 * file anew, and each change reads the lines, edits the list and writes the whole file back. A
 * Japanese line is parsed for comparing but kept as its original bytes, so entries the parser
 * refuses survive every change. A file that cannot be read ends a change before anything is
 * written, so it is never replaced by a nearly empty one.
 */
#include "recognition/user_words.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "document/stored_bytes.h"  // for readWholeFile, saveWholeFile

namespace varnel::recognition {
namespace {

// The longest English word the dictionary takes, in characters: longer
// text is no word but a run of them.
constexpr std::size_t kLongestEnglishWord = 64;
// Fields of a Japanese line: word, reading, part of speech, class, サ変
// flag, past form and its reading.
constexpr qsizetype kJapaneseFields = 7;

constexpr char16_t kFullWidthOffset = 0xFEE0;  // "!" (0x21) to "！" (0xFF01)
constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kHalfWidthKanaFirst = 0xFF61;
constexpr char16_t kHalfWidthKanaLast = 0xFF9F;
constexpr char16_t kFullWidthCapitalA = 0xFF21;
constexpr char16_t kFullWidthCapitalZ = 0xFF3A;
constexpr char16_t kFullWidthCaseOffset = 0x20;

// The dictionary's lines as stored, up to their line feeds (a carriage
// return before one stays with its line); nullopt when something is there
// but cannot be read as a file. A missing file is an empty dictionary.
// Lines stay bytes until they are parsed, so that a line that is not UTF-8,
// or ends in CR LF, is written back as it was read.
std::optional<QByteArrayList> readLines(const std::string& path) {
    if (std::error_code error; !std::filesystem::exists(path, error)) return QByteArrayList();
    document::Bytes bytes;
    if (document::readWholeFile(path, bytes) != document::FileResult::kOk) return std::nullopt;
    // The bytes are copied into the array, so the list does not depend on the local buffer.
    QByteArrayList lines = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
                               .split('\n');
    // Text ending in a line feed splits into one empty item too many: "a\nb\n" gives "a", "b" and
    // "". Left in, it would be written back as a blank line. Blank lines elsewhere are dropped
    // too, but a line holding only a carriage return stays.
    lines.removeIf([](const QByteArray& line) { return line.isEmpty(); });
    return lines;
}

// A stored line's text, without the carriage return of a CR LF end.
QString textOf(const QByteArray& line) {
    return QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
}

// Ends every line with a line feed, the last included, so the next line appended starts on its own
// line. An empty list gives an empty file. A failure to create the folder is not reported by
// itself; the result rests on the save alone.
bool writeLines(const std::string& path, const QByteArrayList& lines) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    QByteArray text;
    for (const QByteArray& line : lines) text += line + '\n';
    return document::saveWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                                   static_cast<std::size_t>(text.size()))) == document::FileResult::kOk;
}

QString toQ(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }
std::u16string fromQ(const QString& text) { return text.toStdU16String(); }

// Builds the seven fields in the order parseLine reads them. Empty past forms still get their
// tabs, so the count stays at seven. Nothing is escaped, so the texts must hold no tab or line
// feed.
QString lineOf(const JapaneseWord& w) {
    return QStringList{toQ(w.word),
                       toQ(w.reading),
                       QString::number(static_cast<int>(w.partOfSpeech)),
                       QString::number(w.wordClass),
                       QString::number(w.suruNoun),
                       toQ(w.pastForm),
                       toQ(w.pastReading)}
        .join(QLatin1Char('\t'));
}

// A line this version wrote; nullopt for any other line.
std::optional<JapaneseWord> parseLine(const QByteArray& line) {
    // Splitting keeps empty fields, so an entry without past forms still yields seven.
    const QStringList fields = textOf(line).split(QLatin1Char('\t'));
    if (fields.size() != kJapaneseFields || fields[0].isEmpty()) return std::nullopt;
    bool ok[3] = {};
    const int part = fields[2].toInt(&ok[0]);
    JapaneseWord w;
    w.word = fromQ(fields[0]);
    w.reading = fromQ(fields[1]);
    w.wordClass = fields[3].toInt(&ok[1]);
    w.suruNoun = fields[4].toInt(&ok[2]);
    // The part of speech must be in range before it is cast to the enumeration. Class and flag
    // need only be whole numbers.
    if (!ok[0] || !ok[1] || !ok[2] || part < 1 || part > kPartsOfSpeech) return std::nullopt;
    w.partOfSpeech = static_cast<PartOfSpeech>(part);
    w.pastForm = fromQ(fields[5]);
    w.pastReading = fromQ(fields[6]);
    return w;
}

// Class, flag and past forms do not count: an entry differing from a stored one only in these is a
// duplicate.
bool sameEntry(const JapaneseWord& a, const JapaneseWord& b) {
    return a.word == b.word && a.reading == b.reading && a.partOfSpeech == b.partOfSpeech;
}

bool isEnglishWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'' || c == '-' || c == '.';
}

}  // namespace

// Gives spellings that differ only in width or Latin case one form: full-width, with small
// letters. Characters outside the ranges tested here, such as kanji, hiragana and control
// characters, pass through unchanged.
std::u16string NormalizeJapaneseWord(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u' ') {
            out += kIdeographicSpace;
        } else if (c > u' ' && c < 0x7F) {
            // Lower case comes first, then the shift: "A" (0x41) becomes "a" (0x61), then 0xFF41.
            // A capital that is already full-width (0xFF21) reaches the same 0xFF41 in its own
            // branch below.
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            out += static_cast<char16_t>(c + kFullWidthOffset);
        } else if (c >= kHalfWidthKanaFirst && c <= kHalfWidthKanaLast) {
            // A half-width kana with its sound marks becomes one full-width kana.
            std::size_t end = i + 1;
            while (end < text.size() && (text[end] == 0xFF9E || text[end] == 0xFF9F)) ++end;
            // The kana and its marks must be normalized together, since the composition joins
            // them: 0xFF76 followed by 0xFF9E becomes the single character 0x30AC.
            out += fromQ(toQ(text.substr(i, end - i)).normalized(QString::NormalizationForm_KC));
            // The loop's own increment then moves on to the first character after the marks.
            i = end - 1;
        } else if (c >= kFullWidthCapitalA && c <= kFullWidthCapitalZ) {
            out += static_cast<char16_t>(c + kFullWidthCaseOffset);
        } else {
            out += c;
        }
    }
    return out;
}

// The range leaves out the space, the characters from "{" on and every byte of a multi-byte UTF-8
// character. It is wider than what addEnglish takes: "123" passes here but cannot be added.
bool IsEnglishSearchText(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '!' && c <= 'z'; });
}

UserWordDictionary::UserWordDictionary(std::string japanesePath, std::string englishPath,
                                       std::string compiledJapanesePath, std::string compiledEnglishPath)
    : japanesePath_(std::move(japanesePath)),
      englishPath_(std::move(englishPath)),
      compiledJapanesePath_(std::move(compiledJapanesePath)),
      compiledEnglishPath_(std::move(compiledEnglishPath)) {}

// The comparison is exact and nothing is normalized here, so the word must be passed in the form
// it was stored in.
std::vector<JapaneseWord> UserWordDictionary::findJapanese(std::u16string_view word) const {
    std::vector<JapaneseWord> found = allJapanese();
    std::erase_if(found, [&](const JapaneseWord& entry) { return entry.word != word; });
    return found;
}

// An unreadable file looks like an empty dictionary here; readJapanese tells the two apart.
std::vector<JapaneseWord> UserWordDictionary::allJapanese() const { return readJapanese().value_or(std::vector<JapaneseWord>()); }

std::optional<std::vector<JapaneseWord>> UserWordDictionary::readJapanese() const {
    const std::optional<QByteArrayList> lines = readLines(japanesePath_);
    if (!lines) return std::nullopt;
    std::vector<JapaneseWord> found;
    for (const QByteArray& line : *lines)
        if (std::optional<JapaneseWord> entry = parseLine(line)) found.push_back(*entry);
    return found;
}

// The entry is stored as given. Its word must not be empty and its part of speech must lie in the
// range parseLine accepts, or later reads will skip the line.
WordResult UserWordDictionary::addJapanese(const JapaneseWord& entry) {
    std::optional<QByteArrayList> lines = readLines(japanesePath_);
    if (!lines) return WordResult::kNoDictionary;
    for (const QByteArray& line : *lines)
        if (std::optional<JapaneseWord> known = parseLine(line); known && sameEntry(*known, entry))
            return WordResult::kAlreadyThere;
    lines->append(lineOf(entry).toUtf8());
    return writeLines(japanesePath_, *lines) ? WordResult::kDone : WordResult::kNoDictionary;
}

// With homonyms and a reading given, every entry of that reading goes, whatever its word or part
// of speech: removing 橋 (はし) also removes 箸 (はし). Otherwise word and part of speech must match,
// and the reading too unless it is empty, which stands for any reading.
WordResult UserWordDictionary::removeJapanese(const JapaneseWord& entry, bool withHomonyms) {
    std::optional<QByteArrayList> lines = readLines(japanesePath_);
    if (!lines) return WordResult::kNoDictionary;
    const auto goes = [&](const QByteArray& line) {
        const std::optional<JapaneseWord> known = parseLine(line);
        // A line that does not parse is never removed.
        if (!known) return false;
        if (withHomonyms && !entry.reading.empty() && known->reading == entry.reading) return true;
        return known->word == entry.word && known->partOfSpeech == entry.partOfSpeech &&
               (entry.reading.empty() || known->reading == entry.reading);
    };
    const qsizetype before = lines->size();
    lines->removeIf(goes);
    // Without a match the file is not rewritten.
    if (lines->size() == before) return WordResult::kNotThere;
    return writeLines(japanesePath_, *lines) ? WordResult::kDone : WordResult::kNoDictionary;
}

// False means either that the word is absent or that the file cannot be read, so addEnglish reads
// the lines again to tell these apart.
bool UserWordDictionary::containsEnglish(std::string_view word) const {
    const std::optional<QByteArrayList> lines = readLines(englishPath_);
    const QString wanted = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    return lines && std::any_of(lines->begin(), lines->end(), [&](const QByteArray& line) {
               return textOf(line).compare(wanted, Qt::CaseInsensitive) == 0;
           });
}

// Unlike the Japanese lines, these are not checked: every line that is not empty counts as a word.
std::optional<std::vector<std::string>> UserWordDictionary::readEnglish() const {
    const std::optional<QByteArrayList> lines = readLines(englishPath_);
    if (!lines) return std::nullopt;
    std::vector<std::string> words;
    for (const QByteArray& line : *lines) words.push_back(textOf(line).toStdString());
    return words;
}

// Length is tested first, so an overlong text gives kTooLong whatever it contains; 64 characters
// still pass.
WordResult UserWordDictionary::addEnglish(std::string_view word) {
    if (word.size() > kLongestEnglishWord) return WordResult::kTooLong;
    // At least one letter is required: "mp3" passes, "3.5" does not. Setting bit 0x20 turns a
    // capital into its small letter, so one range test serves both cases. The permitted characters
    // are all ASCII, so bytes equal characters and no line feed can enter the file.
    if (word.empty() || !std::all_of(word.begin(), word.end(), isEnglishWordCharacter) ||
        !std::any_of(word.begin(), word.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }))
        return WordResult::kNotEnglish;
    if (containsEnglish(word)) return WordResult::kAlreadyThere;
    std::optional<QByteArrayList> lines = readLines(englishPath_);
    if (!lines) return WordResult::kNoDictionary;
    lines->append(QByteArray(word.data(), static_cast<qsizetype>(word.size())));
    return writeLines(englishPath_, *lines) ? WordResult::kDone : WordResult::kNoDictionary;
}

// Every line equal to the word apart from case goes, so "Apple" and "apple" are removed together.
WordResult UserWordDictionary::removeEnglish(std::string_view word) {
    std::optional<QByteArrayList> lines = readLines(englishPath_);
    if (!lines) return WordResult::kNoDictionary;
    const QString text = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    if (lines->removeIf([&](const QByteArray& line) {
            return textOf(line).compare(text, Qt::CaseInsensitive) == 0;
        }) == 0)
        return WordResult::kNotThere;
    return writeLines(englishPath_, *lines) ? WordResult::kDone : WordResult::kNoDictionary;
}

}  // namespace varnel::recognition
