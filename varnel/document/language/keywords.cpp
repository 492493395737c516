/*
 * Finds the compound nouns a text uses most. RankKeywords tokenizes the text line by line, glues
 * adjoining nouns into runs, tallies each run, then sorts the tallies and cuts the list to the
 * caller's limits. ExtractKeywordText only opens an analyser for it.
 */
#include "document/language/keywords.h"

#include <QString>
#include <algorithm>
#include <map>

#include "document/language/morphology.h"

namespace varnel::document {
namespace {

constexpr char16_t kNoun[] = u"名詞";
constexpr char16_t kSuffix[] = u"接尾";
// Nouns that name nothing by themselves.
constexpr const char16_t* kStoppers[] = {u"非自立", u"代名詞", u"数"};
// Shorter runs (a single kanji or kana) say too little to search for.
constexpr std::size_t kMinKeywordUnits = 2;

enum class Fit { kNone, kStart, kContinue };

Fit fitOf(const Morpheme& m) {
    if (m.partOfSpeech != kNoun) return Fit::kNone;
    const std::u16string& kind = m.subclasses[0];
    if (std::any_of(std::begin(kStoppers), std::end(kStoppers), [&kind](const char16_t* s) { return kind == s; }))
        return Fit::kNone;
    // kStart nouns may also extend a run; kContinue ones can do nothing else.
    return kind == kSuffix ? Fit::kContinue : Fit::kStart;
}

struct Tally {
    int count = 0;
    std::size_t first = 0;  // order of first occurrence
};

}  // namespace

std::vector<std::u16string> RankKeywords(const MecabTokenizer& tokenizer, std::u16string_view text, int maxKeywords,
                                         int bufferBytes) {
    std::map<std::u16string, Tally> tallies;
    std::size_t found = 0;
    const auto keep = [&](const std::u16string& run) {
        if (run.size() < kMinKeywordUnits) return;
        Tally& tally = tallies[run];
        // Numbers each distinct run once, so no two tallies share a first and the sort below has
        // no ties.
        if (tally.count++ == 0) tally.first = found++;
    };
    // Line by line, as the lines of a recognised page are no sentences.
    std::size_t lineStart = 0;
    // With <=, a final empty line is visited harmlessly, and lineEnd + 1 then passes the size and
    // ends the loop.
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find_first_of(u"\r\n", lineStart);
        if (lineEnd == std::u16string_view::npos) lineEnd = text.size();
        std::u16string run;
        int runEnd = -1;
        for (const Morpheme& m : tokenizer.Tokenize(text.substr(lineStart, lineEnd - lineStart))) {
            const Fit fit = fitOf(m);
            // Offsets must meet exactly: nouns at 0 and 2, each two units long, form one run, but
            // a space between them moves the second to 3 and splits them. runEnd may be stale
            // after a clear, hence the check for an empty run.
            const bool joins = fit != Fit::kNone && !run.empty() && m.begin == runEnd;
            if (!joins) {
                keep(run);
                run.clear();
            }
            // A suffix that joins nothing is dropped here.
            if (joins || fit == Fit::kStart) {
                run += m.surface;
                runEnd = m.begin + m.length;
            }
        }
        keep(run);
        lineStart = lineEnd + 1;
    }
    std::vector<std::pair<std::u16string, Tally>> ranked(tallies.begin(), tallies.end());
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second.count != b.second.count ? a.second.count > b.second.count : a.second.first < b.second.first;
    });
    std::vector<std::u16string> out;
    int bytes = 0;
    for (const auto& [keyword, tally] : ranked) {
        if (static_cast<int>(out.size()) >= maxKeywords) break;
        const int size = static_cast<int>(QString::fromStdU16String(keyword).toUtf8().size()) + 1;
        // Stops rather than trying shorter keywords, so the result is always the top of the
        // ranking. Two kanji usually take 6 bytes plus 1, so 20 bytes hold two such keywords (14),
        // not three (21).
        if (bytes + size > bufferBytes) break;
        bytes += size;
        out.push_back(keyword);
    }
    return out;
}

int ExtractKeywordText(std::u16string_view text, int maxKeywords, int bufferBytes,
                       std::vector<std::u16string>& keywords) {
    const std::unique_ptr<MecabTokenizer> tokenizer = MecabTokenizer::Open();
    // keywords is left untouched in this case.
    if (!tokenizer) return 0;
    keywords = RankKeywords(*tokenizer, text, maxKeywords, bufferBytes);
    return 1;
}

}  // namespace varnel::document
