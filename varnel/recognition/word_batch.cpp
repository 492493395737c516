#include "recognition/word_batch.h"

#include <QString>
#include <vector>

#include "codepage.h"  // for win::sjisToUtf8

namespace varnel::recognition {
namespace {

// The longest line, in bytes; a longer one is cut into pieces this long.
constexpr std::size_t kLongestLine = 255;
constexpr char kEndOfFile = 0x1A;
constexpr char kComment = '!';
constexpr char kDeletion = '-';
// Half-width katakana ｦ to ﾝ and the two sound marks.
constexpr unsigned char kHalfKanaFirst = 0xA6, kHalfKanaLast = 0xDD;
constexpr unsigned char kVoicedMark = 0xDE, kSemiVoicedMark = 0xDF;

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

std::u16string fromSjis(std::string_view bytes) {
    return QString::fromStdString(win::sjisToUtf8(bytes)).toStdU16String();
}

// The katakana of a half-width letter (with the sound mark that follows
// it) as hiragana; nullopt when the mark does not belong to the letter.
std::optional<char16_t> hiraganaOf(unsigned char letter, unsigned char mark) {
    const std::string bytes = mark ? std::string{static_cast<char>(letter), static_cast<char>(mark)}
                                   : std::string(1, static_cast<char>(letter));
    const QString kana = QString::fromStdString(win::sjisToUtf8(bytes)).normalized(QString::NormalizationForm_KC);
    // A mark that did not join the letter stays a mark of its own.
    if (kana.size() != 1) return std::nullopt;
    const char16_t k = kana[0].unicode();
    if (k == u'ヴ') return u'ゔ';
    if (k < u'ァ' || k > u'ヶ') return k == u'ー' ? std::optional<char16_t>(k) : std::nullopt;
    return static_cast<char16_t>(k - (u'ァ' - u'ぁ'));
}

bool isSeparator(char c) { return c == ',' || c == '\t'; }

std::optional<BatchWord> parseJapanese(std::string_view line, bool hasLineEnd) {
    if (!hasLineEnd) return std::nullopt;
    BatchWord out;
    std::size_t i = 0;
    // The reading, up to the first separator.
    while (i < line.size() && !isSeparator(line[i])) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (isLeadByte(b)) {
            if (i + 1 >= line.size() || !isTrailByte(static_cast<unsigned char>(line[i + 1]))) return std::nullopt;
            out.reading += fromSjis(line.substr(i, 2));
            i += 2;
        } else if (b >= kHalfKanaFirst && b <= kHalfKanaLast) {
            unsigned char mark = 0;
            if (i + 1 < line.size()) {
                const auto next = static_cast<unsigned char>(line[i + 1]);
                if (next == kVoicedMark || next == kSemiVoicedMark) mark = next;
            }
            const std::optional<char16_t> h = hiraganaOf(b, mark);
            if (!h) return std::nullopt;
            out.reading += *h;
            i += mark ? 2 : 1;
        } else {
            return std::nullopt;
        }
    }
    if (i >= line.size() || out.reading.empty()) return std::nullopt;
    const bool tab = line[i] == '\t';
    ++i;
    if (tab && i < line.size() && line[i] == '"') ++i;
    // The word: double-byte characters up to a separator or "\":".
    const std::size_t wordStart = i;
    while (i < line.size() && !isSeparator(line[i]) && !(line[i] == '"' && i + 1 < line.size() && line[i + 1] == ':')) {
        if (!isLeadByte(static_cast<unsigned char>(line[i])) || i + 1 >= line.size() ||
            !isTrailByte(static_cast<unsigned char>(line[i + 1])))
            return std::nullopt;
        i += 2;
    }
    if (i == wordStart) return std::nullopt;
    out.word = fromSjis(line.substr(wordStart, i - wordStart));
    if (i < line.size() && line[i] == '"') i += 2;
    if (i < line.size() && isSeparator(line[i])) ++i;
    // The third field, double-byte pairs checked.
    for (std::size_t k = i; k < line.size(); ++k)
        if (isLeadByte(static_cast<unsigned char>(line[k])) &&
            (++k >= line.size() || !isTrailByte(static_cast<unsigned char>(line[k]))))
            return std::nullopt;
    out.thirdField = std::string(line.substr(std::min(i, line.size())));
    return out;
}

std::optional<BatchWord> parseEnglish(std::string_view line, bool hasLineEnd) {
    std::size_t i = 0;
    while (i < line.size() && !isSeparator(line[i]) && line[i] != '"') {
        if (static_cast<unsigned char>(line[i]) >= 0x80) break;  // the word ends before a double-byte character
        ++i;
    }
    if (i == 0) return std::nullopt;
    const bool ended = i < line.size();
    if (ended && line[i] == '"' && (i + 1 >= line.size() || line[i + 1] != ':')) return std::nullopt;
    // A separator (or "\":") as the line's last bytes, or no end at all.
    if (ended && line.size() - i <= (line[i] == '"' ? 2u : 1u)) return std::nullopt;
    if (!ended && !hasLineEnd) return std::nullopt;
    BatchWord out;
    out.word = QString::fromLatin1(line.data(), static_cast<qsizetype>(i)).toStdU16String();
    return out;
}

struct Line {
    std::string_view bytes;
    bool hasLineEnd;
};

// The file's lines, cut at CR LF, at 0x1A and into pieces of at most
// kLongestLine bytes.
std::vector<Line> splitLines(std::span<const std::uint8_t> file) {
    std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    if (const auto end = text.find(kEndOfFile); end != std::string_view::npos) text = text.substr(0, end);
    std::vector<Line> lines;
    while (!text.empty()) {
        const auto crlf = text.find("\r\n");
        std::string_view line = text.substr(0, crlf);
        const bool hasEnd = crlf != std::string_view::npos;
        text = hasEnd ? text.substr(crlf + 2) : std::string_view();
        while (line.size() > kLongestLine) {
            lines.push_back({line.substr(0, kLongestLine), true});
            line = line.substr(kLongestLine);
        }
        lines.push_back({line, hasEnd});
    }
    return lines;
}

bool apply(const BatchWord& w, BatchLanguage language, UserWordDictionary& words) {
    if (language == BatchLanguage::kEnglish) {
        const std::string word = QString::fromStdU16String(w.word).toStdString();
        return (w.remove ? words.removeEnglish(word) : words.addEnglish(word)) == WordResult::kDone;
    }
    // The batch's words are nouns of the first class ("その他").
    JapaneseWord entry;
    entry.word = NormalizeJapaneseWord(w.word);
    entry.reading = w.reading;
    entry.partOfSpeech = PartOfSpeech::kNoun;
    entry.wordClass = 1;
    entry.suruNoun = 0;
    return (w.remove ? words.removeJapanese(entry, false) : words.addJapanese(entry)) == WordResult::kDone;
}

}  // namespace

std::optional<BatchWord> ParseBatchLine(std::string_view line, bool hasLineEnd, BatchLanguage language) {
    const bool remove = !line.empty() && line[0] == kDeletion;
    if (remove) line.remove_prefix(1);
    std::optional<BatchWord> out =
        language == BatchLanguage::kJapanese ? parseJapanese(line, hasLineEnd) : parseEnglish(line, hasLineEnd);
    if (out) out->remove = remove;
    return out;
}

BatchCounts RunWordBatch(std::span<const std::uint8_t> file, BatchLanguage language, UserWordDictionary& words,
                         const std::function<bool(const std::u16string&, bool, const BatchCounts&)>& progress) {
    BatchCounts counts;
    const std::vector<Line> lines = splitLines(file);
    for (const Line& line : lines)
        if (!line.bytes.empty() && line.bytes[0] != kComment) ++counts.lines;
    if (counts.lines > kMostBatchWords) {
        counts.tooMany = true;
        return counts;
    }
    for (const Line& line : lines) {
        if (!line.bytes.empty() && line.bytes[0] == kComment) continue;
        // An empty line is a failure in Japanese; English passes over it.
        if (line.bytes.empty() && language == BatchLanguage::kEnglish) continue;
        const std::optional<BatchWord> word = ParseBatchLine(line.bytes, line.hasLineEnd, language);
        const bool ok = word && apply(*word, language, words);
        ++counts.processed;
        if (ok) ++counts.succeeded;
        if (progress && !progress(word ? word->word : std::u16string(), ok, counts)) {
            counts.stopped = true;
            break;
        }
    }
    return counts;
}

}  // namespace varnel::recognition
