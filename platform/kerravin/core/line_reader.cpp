#include "line_reader.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "ink_statistics.h"  // for inkComponents
#include "score_scale.h"     // for kRecognisedLimit, kConfidenceAtRecognisedLimit

namespace engine {
namespace {

constexpr int kMaxPiecesPerCharacter = 5;
constexpr float kWidestCharacter = 1.3f;   // in character sizes
constexpr float kContextBonus = 0.85f;     // factor on the score of a candidate the language model confirms
constexpr float kAlignmentPenalty = 150;   // score units per unmatched character or skipped answer
// A language-model answer at this confidence (Tesseract's, 0..100) or more
// overrules shapes that read no better than kClearShapeScore, where it is a
// character of many strokes (see isManyStroked).
constexpr float kConfidentAnswer = 90;
constexpr int kClearShapeScore = 800;
// A line of which the shapes find every character unreadable and the
// language model reads at most this share of the characters is noise: the
// speckle of a dark page edge or a picture's texture, on which Tesseract
// still names a few symbols with high confidence. A real line in a face the
// shapes do not know is read whole by the language model and stays.
constexpr float kNoiseReadShare = 0.5f;
// Share of a line's length its ink covers at least where it is text: set
// solid about nine tenths, headings spaced out and ruby stretched over a
// long word a quarter or more. Dust strewn along a picture's edge and taken
// for a line covers a few hundredths.
constexpr float kTextInkCover = 0.1f;
// The shortest a character of kana is along its line, in character sizes:
// small kana (ゃ, っ) are about half a character long.
constexpr float kShortestCharacter = 0.5f;
// A box that the shapes cannot read as one character and that takes n
// character sizes of its line, less kHeldCharacterSlack, may hold n that
// touch (2 <= n <= kMaxHeldCharacters): ink that spread in old print or a
// blurred low-resolution scan joins neighbours. It takes n answers of the
// language model, each on its n-th of the box.
constexpr int kMaxHeldCharacters = 3;
constexpr float kHeldCharacterSlack = 0.3f;

// Katakana and kanji set with the same strokes in Japanese type, of which
// the kanji is clearly the larger: only the size tells them apart. The
// shapes measure it; the language model reads a line squeezed to its own
// height and chooses between them by the modern prose it learnt from, in
// which kana are hiragana: in prose of kanji and katakana (laws, notices and
// books before the war) it reads the particles (國ニ, 者ハ) as the numbers
// 二 and 八. There the shapes decide. Pairs of about one size (ト and 卜, ー
// and 一, エ and 工) the shapes confuse as often, and are left to the model.
constexpr std::pair<char32_t, char32_t> kSameStrokes[] = {{U'ニ', U'二'}, {U'ハ', U'八'}};

bool sameStrokes(char32_t a, char32_t b) {
    return std::any_of(std::begin(kSameStrokes), std::end(kSameStrokes), [&](const auto& pair) {
        return (pair.first == a && pair.second == b) || (pair.first == b && pair.second == a);
    });
}

// A line of kanji and katakana prose has katakana for its kana, at least
// kKatakanaProseShare times as many as hiragana (a stray hiragana is a
// misread katakana: ヲ as う), and at least kKatakanaProseKana of them; a
// modern line has hiragana particles in every clause.
constexpr int kKatakanaProseShare = 4;
constexpr int kKatakanaProseKana = 3;

// An old form of a kanji that the language model cannot name stands against
// its answer in katakana prose where the shapes read it first at most this
// poorly (tuning part of the degraded set: above it the shapes' first is as
// often a rare look-alike as the old form) ...
constexpr int kOldFormLimit = 1500;
// ... and the answer is its new form or a look-alike read below this
// confidence: the model reads the old forms it lacks as look-alikes at 63
// to 98, and the characters it names right at 94 to 99.
constexpr float kSureAnswer = 95;
// An old form the shapes rank after another (its new form, as often as not:
// 衛 and 衞 differ by a few strokes) stands against its new form read by the
// model where it scores at most this much worse than the first (tuning part:
// 1 to 80 where the old form was printed).
constexpr int kOldFormMargin = 100;

bool isKatakanaProse(const std::u32string& text) {
    const auto hiragana = std::count_if(text.begin(), text.end(), [](char32_t c) { return c >= U'\u3041' && c <= U'\u3096'; });
    const auto katakana = std::count_if(text.begin(), text.end(), [](char32_t c) { return c >= U'\u30A1' && c <= U'\u30FA'; });
    return katakana >= kKatakanaProseKana && katakana >= kKatakanaProseShare * hiragana;
}

float along(const BoxRect& box, Writing writing) {
    return static_cast<float>(writing == Writing::Horizontal ? box.width() : box.height());
}

// Ideographs and Hangul syllables: blur and noise smear their strokes into
// the shape of a neighbouring character, where the line's context does not
// confuse them. Marks, kana and letters are few strokes that the shapes
// read well, and that Tesseract confuses with each other (。 and ｏ).
bool isManyStroked(char32_t c) {
    return (c >= U'\u3400' && c <= U'\u4DBF') || (c >= U'\u4E00' && c <= U'\u9FFF') ||
           (c >= U'\uF900' && c <= U'\uFAFF') || (c >= U'\uAC00' && c <= U'\uD7A3');
}

// Moves a candidate to the front with the best score.
void promote(CharReading& reading, std::uint16_t code) {
    auto it = std::find_if(reading.candidates.begin(), reading.candidates.end(),
                           [&](const Candidate& c) { return c.code == code; });
    if (it == reading.candidates.begin() || it == reading.candidates.end()) return;
    const int bestScore = reading.candidates.front().score;
    std::rotate(reading.candidates.begin(), it, it + 1);
    reading.candidates.front().score = bestScore;
}

// Puts a code the shapes did not offer in front, with the first score.
void adopt(CharReading& reading, std::uint16_t code) {
    reading.candidates.insert(reading.candidates.begin(), {code, reading.candidates.front().score});
    if (reading.candidates.size() > static_cast<std::size_t>(kMaxCandidates)) reading.candidates.pop_back();
}

// What choosePath knows of the line besides its boxes.
struct LineContext {
    Script script;
    bool katakanaProse;
    const NamedByModel& named;
};

// Whether a candidate that is an old form stands against the language
// model's answer (its confidence negative where unknown): read first, where
// the answer is its new form or unsure; read after the first by at most
// kOldFormMargin, where the answer is its new form.
bool oldFormStands(const Candidate& candidate, const Candidate& first, char32_t answer, float confidence,
                   const LineContext& line) {
    const char32_t old = decodeCode(candidate.code, line.script);
    const char32_t current = newFormOf(old);
    if (current == 0 || !line.named || line.named(old) || candidate.score > kOldFormLimit) return false;
    if (&candidate != &first) return answer == current && candidate.score - first.score <= kOldFormMargin;
    return answer == current || (confidence >= 0 && confidence < kSureAnswer);
}

// The candidate that a language-model answer (with its confidence, negative
// where unknown) confirms: in katakana prose the first candidate where the
// two are set with the same strokes, or an old form that stands against it
// (see oldFormStands), else the candidate of the answer itself; null where
// the candidates lack it.
const Candidate* confirmedCandidate(const CharReading& reading, std::uint16_t code, char32_t answer, float confidence,
                                    const LineContext& line) {
    if (reading.candidates.empty()) return nullptr;
    const Candidate& first = reading.candidates.front();
    if (line.katakanaProse) {
        if (sameStrokes(decodeCode(first.code, line.script), answer)) return &first;
        for (const Candidate& candidate : reading.candidates)
            if (oldFormStands(candidate, first, answer, confidence, line)) return &candidate;
    }
    const auto it = std::find_if(reading.candidates.begin(), reading.candidates.end(),
                                 [&](const Candidate& c) { return c.code == code; });
    return it == reading.candidates.end() ? nullptr : &*it;
}

// How many touching characters a box may hold (1: one, or it reads).
int heldCharacters(const Segment& segment) {
    if (segment.reading.candidates.empty() || segment.reading.firstScore() < kRecognisedLimit) return 1;
    return std::clamp(static_cast<int>(segment.share + kHeldCharacterSlack), 1, kMaxHeldCharacters);
}

// The count-th of parts equal parts of a rectangle across its longer side,
// along the line (from the left, or from the top in a column).
BoxRect part(const BoxRect& box, int count, int parts) {
    BoxRect piece = box;
    if (box.width() >= box.height()) {
        piece.left = box.left + box.width() * count / parts;
        piece.right = box.left + box.width() * (count + 1) / parts - 1;
    } else {
        piece.top = box.top + box.height() * count / parts;
        piece.bottom = box.top + box.height() * (count + 1) / parts - 1;
    }
    return piece;
}

// The characters of a box that holds several: the answers on its equal
// parts, with the shapes' poor score, so each stays doubtful.
std::vector<CharReading> splitHeld(const CharReading& reading, const std::vector<std::uint16_t>& answers) {
    std::vector<CharReading> parts;
    const int count = static_cast<int>(answers.size());
    for (int k = 0; k < count; ++k) {
        CharReading one;
        one.box = part(reading.box, k, count);
        one.ink = reading.ink.isEmpty() ? reading.ink : part(reading.ink, k, count);
        one.candidates = {{answers[static_cast<std::size_t>(k)], reading.firstScore()}};
        parts.push_back(std::move(one));
    }
    return parts;
}

}  // namespace

float lineEm(const InkImage& line, Writing writing) {
    const BoxRect ink = inkBounds(line);
    if (ink.isEmpty()) return 0;
    return static_cast<float>(writing == Writing::Horizontal ? ink.height() : ink.width());
}

std::vector<BoxRect> inkPieces(const InkImage& line, Writing writing) {
    const bool horizontal = writing == Writing::Horizontal;
    auto start = [&](const BoxRect& b) { return horizontal ? b.left : b.top; };
    auto end = [&](const BoxRect& b) { return horizontal ? b.right : b.bottom; };
    std::vector<BoxRect> components;
    for (const InkComponent& component : inkComponents(line, {0, 0, line.width - 1, line.height - 1}))
        components.push_back(component.box);
    std::sort(components.begin(), components.end(),
              [&](const BoxRect& a, const BoxRect& b) { return start(a) < start(b); });
    // Components that share most of their extent along the line are one
    // piece (the dot of an i, the strokes of 二); a kerned neighbour that
    // only overhangs stays apart.
    std::vector<BoxRect> pieces;
    for (const BoxRect& component : components) {
        if (!pieces.empty()) {
            BoxRect& last = pieces.back();
            const int overlap = std::min(end(last), end(component)) - std::max(start(last), start(component)) + 1;
            const int narrower = std::min(end(last) - start(last), end(component) - start(component)) + 1;
            if (2 * overlap >= narrower) {
                last = last.united(component);
                continue;
            }
        }
        pieces.push_back(component);
    }
    return pieces;
}

SegmentGraph segmentLine(const InkImage& line, Writing writing, const GlyphClassifier& classifier,
                         const CodeFilter& allowed) {
    SegmentGraph graph;
    const std::vector<BoxRect> pieces = inkPieces(line, writing);
    const float em = lineEm(line, writing);
    if (pieces.empty() || em <= 0) return graph;
    graph.nodeCount = static_cast<int>(pieces.size()) + 1;
    // A piece's territory reaches to the start of the next piece, so that the
    // shares of any segmentation add up to the same line length.
    auto start = [&](const BoxRect& b) { return writing == Writing::Horizontal ? b.left : b.top; };
    auto end = [&](const BoxRect& b) { return writing == Writing::Horizontal ? b.right : b.bottom; };
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
        BoxRect united;
        for (int k = i; k < static_cast<int>(pieces.size()) && k < i + kMaxPiecesPerCharacter; ++k) {
            united = united.united(pieces[k]);
            if (k > i && along(united, writing) > kWidestCharacter * em) break;
            const int territoryEnd = k + 1 < static_cast<int>(pieces.size()) ? start(pieces[k + 1]) : end(pieces[k]) + 1;
            Segment segment;
            segment.from = i;
            segment.to = k + 1;
            segment.reading = readCharacter(classifier, line, united, em, allowed);
            segment.share = static_cast<float>(territoryEnd - start(pieces[i])) / em;
            graph.segments.push_back(std::move(segment));
        }
    }
    return graph;
}

std::vector<CharReading> choosePath(const SegmentGraph& graph, const std::u32string& lineText, Script script,
                                   const std::vector<float>& confidences, const NamedByModel& named) {
    if (graph.nodeCount <= 1) return {};
    const bool confidenceKnown = confidences.size() == lineText.size();
    const LineContext line{script, script == Script::Japanese && isKatakanaProse(lineText), named};
    auto confidenceOf = [&](int answer) { return confidenceKnown ? confidences[static_cast<std::size_t>(answer)] : -1.0f; };
    std::vector<std::optional<std::uint16_t>> answers;
    for (char32_t c : lineText) answers.push_back(encodeCharacter(c, script));
    const int n = graph.nodeCount, m = static_cast<int>(answers.size());
    constexpr float kNone = std::numeric_limits<float>::infinity();

    enum class Answer { None, Matched, Substituted, Held };
    struct Step {
        float cost = kNone;
        int segment = -1;        // segment that ends here, -1: an answer skipped
        int previousAnswer = 0;  // answer position before the step
        Answer answer = Answer::None;
    };
    std::vector<Step> best(static_cast<std::size_t>(n) * (m + 1));
    auto at = [&](int node, int answer) -> Step& { return best[static_cast<std::size_t>(node) * (m + 1) + answer]; };
    at(0, 0).cost = 0;

    std::vector<std::vector<int>> segmentsFrom(n);
    for (int s = 0; s < static_cast<int>(graph.segments.size()); ++s) segmentsFrom[graph.segments[s].from].push_back(s);

    for (int node = 0; node < n; ++node) {
        for (int j = 0; j <= m; ++j) {
            const float here = at(node, j).cost;
            if (here == kNone) continue;
            if (j < m && here + kAlignmentPenalty < at(node, j + 1).cost)
                at(node, j + 1) = {here + kAlignmentPenalty, -1, j, Answer::None};
            for (int s : segmentsFrom[node]) {
                const Segment& segment = graph.segments[s];
                const float own = segment.share * segment.reading.firstScore();
                // Without an answer, or with one the candidates lack.
                const float unmatched = here + own + kAlignmentPenalty;
                if (unmatched < at(segment.to, j).cost) at(segment.to, j) = {unmatched, s, j, Answer::None};
                if (j < m && answers[j] && unmatched < at(segment.to, j + 1).cost)
                    at(segment.to, j + 1) = {unmatched, s, j, Answer::Substituted};
                for (int held = 2; held <= heldCharacters(segment) && j + held <= m; ++held) {
                    if (!std::all_of(answers.begin() + j, answers.begin() + j + held,
                                     [](const auto& answer) { return answer.has_value(); }))
                        break;
                    if (here + own < at(segment.to, j + held).cost)
                        at(segment.to, j + held) = {here + own, s, j, Answer::Held};
                }
                if (j >= m || !answers[j]) continue;
                const Candidate* confirmed = confirmedCandidate(segment.reading, *answers[j], lineText[j], confidenceOf(j), line);
                if (!confirmed) continue;
                const float matched = here + segment.share * confirmed->score * kContextBonus;
                if (matched < at(segment.to, j + 1).cost) at(segment.to, j + 1) = {matched, s, j, Answer::Matched};
            }
        }
    }

    std::vector<CharReading> path;
    int node = n - 1, j = m;
    while (node > 0 || j > 0) {
        const Step step = at(node, j);
        if (step.cost == kNone) break;
        if (step.segment < 0) {
            j = step.previousAnswer;
            continue;
        }
        const Segment& segment = graph.segments[step.segment];
        if (step.answer == Answer::Held) {
            std::vector<std::uint16_t> held;
            for (int k = step.previousAnswer; k < j; ++k) held.push_back(*answers[k]);
            std::vector<CharReading> parts = splitHeld(segment.reading, held);
            path.insert(path.end(), parts.rbegin(), parts.rend());  // the path is built backwards
            node = segment.from;
            j = step.previousAnswer;
            continue;
        }
        CharReading reading = segment.reading;
        if (step.answer == Answer::Matched) {
            const int k = step.previousAnswer;
            promote(reading, confirmedCandidate(reading, *answers[k], lineText[k], confidenceOf(k), line)->code);
        }
        // Shapes that read poorly give way to the language model's answer,
        // unless the model is as unsure (see kConfidenceAtRecognisedLimit);
        // the score stays the shapes' and keeps the character doubtful.
        // Shapes that read only fairly give way to a confident answer of
        // many strokes.
        if (step.answer == Answer::Substituted && !reading.candidates.empty()) {
            const float confidence = confidenceOf(step.previousAnswer);
            const bool confident = confidence >= kConfidentAnswer && isManyStroked(lineText[step.previousAnswer]);
            const bool unsure = confidence >= 0 && confidence < kConfidenceAtRecognisedLimit;
            if (!unsure && reading.firstScore() >= (confident ? kClearShapeScore : kRecognisedLimit))
                adopt(reading, *answers[step.previousAnswer]);
        }
        path.push_back(std::move(reading));
        node = segment.from;
        j = step.previousAnswer;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

void settleLowRings(std::vector<CharReading>& path, Writing writing, Script script) {
    if (writing != Writing::Horizontal) return;
    const std::optional<std::uint16_t> fullStop = encodeCharacter(U'。', script);
    if (!fullStop) return;
    BoxRect line;
    for (const CharReading& reading : path)
        if (!reading.ink.isEmpty()) line = line.isEmpty() ? reading.ink : line.united(reading.ink);
    for (CharReading& reading : path) {
        if (reading.candidates.empty() || reading.ink.isEmpty()) continue;
        const char32_t first = decodeCode(reading.candidates.front().code, script);
        if (first != U'゜' && first != U'°') continue;
        // Below the middle of the line's ink (doubled coordinates: no rounding).
        if (reading.ink.top + reading.ink.bottom <= line.top + line.bottom) continue;
        const bool offered = std::any_of(reading.candidates.begin(), reading.candidates.end(),
                                         [&](const Candidate& c) { return c.code == *fullStop; });
        if (offered)
            promote(reading, *fullStop);
        else
            adopt(reading, *fullStop);
    }
}

bool shapesDecide(const SegmentGraph& graph) {
    if (graph.nodeCount <= 1) return false;
    // What each finest segment costs at most on a path with any text: its
    // first candidate unconfirmed.
    std::vector<float> finestCost(static_cast<std::size_t>(graph.nodeCount - 1), -1);
    for (const Segment& segment : graph.segments) {
        if (segment.to != segment.from + 1) continue;
        float& cost = finestCost[static_cast<std::size_t>(segment.from)];
        if (cost >= 0) return false;  // two readings of one box: the text chooses
        const CharReading& reading = segment.reading;
        // Shapes that read only fairly give way to a confident answer.
        if (reading.candidates.empty() || reading.firstScore() >= kClearShapeScore) return false;
        const float unconfirmed = segment.share * static_cast<float>(reading.firstScore()) + kAlignmentPenalty;
        // A later candidate confirmed by the text would be promoted.
        for (std::size_t k = 1; k < reading.candidates.size(); ++k)
            if (segment.share * static_cast<float>(reading.candidates[k].score) * kContextBonus <= unconfirmed)
                return false;
        cost = unconfirmed;
    }
    if (std::find(finestCost.begin(), finestCost.end(), -1.0f) != finestCost.end()) return false;
    for (const Segment& segment : graph.segments) {
        if (segment.to == segment.from + 1) continue;
        int lowest = segment.reading.firstScore();  // kNoInkScore without candidates
        for (const Candidate& candidate : segment.reading.candidates) lowest = std::min(lowest, candidate.score);
        float spanned = 0;
        for (int node = segment.from; node < segment.to; ++node) spanned += finestCost[static_cast<std::size_t>(node)];
        if (segment.share * static_cast<float>(lowest) * kContextBonus <= spanned) return false;
    }
    return true;
}

bool readsNoCharacter(const SegmentGraph& graph) {
    return std::all_of(graph.segments.begin(), graph.segments.end(),
                       [](const Segment& segment) { return segment.reading.firstScore() > kUnreadableLimit; });
}

bool isStrewnInk(const SegmentGraph& graph, Writing writing) {
    const bool horizontal = writing == Writing::Horizontal;
    int first = std::numeric_limits<int>::max(), last = std::numeric_limits<int>::min();
    float covered = 0;
    for (const Segment& segment : graph.segments) {
        const BoxRect& ink = segment.reading.ink;
        if (segment.to != segment.from + 1 || ink.isEmpty()) continue;
        first = std::min(first, horizontal ? ink.left : ink.top);
        last = std::max(last, horizontal ? ink.right : ink.bottom);
        covered += along(ink, writing);
    }
    return first <= last && covered < kTextInkCover * static_cast<float>(last - first + 1);
}

bool holdsCharacters(const SegmentGraph& graph, Writing writing, std::size_t characters) {
    float covered = 0, em = 0;
    for (const Segment& segment : graph.segments) {
        const BoxRect& ink = segment.reading.ink;
        if (segment.to != segment.from + 1 || ink.isEmpty()) continue;
        covered += along(ink, writing);
        em = std::max(em, static_cast<float>(writing == Writing::Horizontal ? ink.height() : ink.width()));
    }
    return static_cast<float>(characters) * kShortestCharacter * em <= covered;
}

bool isRubyCharacter(char32_t c) {
    return (c >= U'\u3041' && c <= U'\u3096') || c == U'\u309D' || c == U'\u309E' ||
           (c >= U'\u30A1' && c <= U'\u30FA') || (c >= U'\u30FC' && c <= U'\u30FE') ||
           (c >= U'\u3031' && c <= U'\u3035');
}

bool isNoiseLine(const std::vector<CharReading>& path, std::size_t languageModelCharacters) {
    if (path.empty()) return false;
    const bool unreadable = std::all_of(path.begin(), path.end(),
                                        [](const CharReading& reading) { return reading.firstScore() > kUnreadableLimit; });
    return unreadable && static_cast<float>(languageModelCharacters) <= kNoiseReadShare * static_cast<float>(path.size());
}

}  // namespace engine
