#include "recognition_engine.h"

#include <algorithm>

#include "cpict_info.h"        // for CPICT_INFO
#include "letter_sizes.h"      // for settleLetterSizes
#include "line_gaps.h"         // for longGapCuts, withoutCuts, beforeCuts
#include "score_scale.h"       // for scoreOfConfidence
#include "source_page.h"       // for cropSource, isFaintInk, paintOutSideRules, sourceEnlargement
#include "tess_line_reader.h"  // for TessLineReader, findTessdata

namespace engine {
namespace {

// Reference shapes are rendered at about the size of body text at 300 dpi.
constexpr int kReferencePixelSize = 48;

BoxRect shifted(BoxRect box, int dx, int dy) {
    box.left += dx;
    box.right += dx;
    box.top += dy;
    box.bottom += dy;
    return box;
}

// Gray pixels around a line that the language model sees with it: strokes of
// a scan fade out beyond the ink the binarisation kept. An eighth of the
// line's thickness stays clear of the neighbouring lines.
constexpr int kSourceMarginDivisor = 8;

BoxRect sourceArea(const BoxRect& line, Writing writing) {
    const int thickness = writing == Writing::Horizontal ? line.height() : line.width();
    const int margin = std::max(1, thickness / kSourceMarginDivisor);
    return {line.left - margin, line.top - margin, line.right + margin, line.bottom + margin};
}

// Ruby of Japanese is kana; what other scripts set beside their lines
// (pinyin, bopomofo, hanja readings) is not.
bool readsAsKana(LineKind kind, Script script) { return kind == LineKind::Ruby && script == Script::Japanese; }

// What the language model read of a line, with only the characters kept.
template <class Keep>
void keepCharacters(LineText& text, const Keep& kept) {
    std::erase_if(text.characters, [&](char32_t c) { return !kept(c); });
    std::erase_if(text.symbols, [&](const LineSymbol& symbol) { return !kept(symbol.character); });
}

// What the language model read of a ruby line, without what ruby cannot be
// (the digits, letters and ideographs it makes of small blurred kana).
void keepRubyCharacters(LineText& text) { keepCharacters(text, isRubyCharacter); }

// What the language model read of a ruby line, without the characters of
// codes the ruby kana chosen do not allow: they would be dropped from the
// line's characters afterwards, and aligned with its boxes they would push
// aside the shapes' readings of the codes allowed (ruby set in hiragana,
// read where katakana alone are chosen). Characters the code page lacks
// stay. Body lines keep the whole reading: filtered too, a page read under
// the digits class alone came out with hardly a digit.
void keepAllowedCharacters(LineText& text, const CodeFilter& allowed, Script script) {
    if (!allowed) return;
    keepCharacters(text, [&](char32_t c) {
        const auto code = encodeCharacter(c, script);
        return !code || allowed(*code);
    });
}

// The codes a ruby line's boxes may read as: ruby characters, within what
// the caller allows.
CodeFilter rubyCodes(const CodeFilter& allowed, Script script) {
    return [allowed, script](std::uint16_t code) {
        return isRubyCharacter(decodeCode(code, script)) && (!allowed || allowed(code));
    };
}

// The language model's characters with their own boxes, one candidate each,
// scored by its confidence; characters the code page lacks are left out.
// starts, when given, receives the characters that begin a word, the first
// character excepted.
std::vector<CharReading> symbolReadings(const std::vector<LineSymbol>& symbols, Script script,
                                        std::vector<std::size_t>* starts = nullptr) {
    std::vector<CharReading> readings;
    bool wordOpens = false;  // a word begins, maybe with a character the code page lacks
    for (const LineSymbol& symbol : symbols) {
        wordOpens = wordOpens || symbol.startsWord;
        const auto code = encodeCharacter(symbol.character, script);
        if (!code) continue;
        if (starts && wordOpens && !readings.empty()) starts->push_back(readings.size());
        wordOpens = false;
        CharReading reading;
        reading.box = reading.ink = symbol.box;
        reading.candidates.push_back({*code, scoreOfConfidence(symbol.confidence)});
        readings.push_back(std::move(reading));
    }
    return readings;
}

}  // namespace

int imageDpi(const CPICT_INFO& image) {
    if (image.effectiveDpi > 0) return image.effectiveDpi;
    if (image.yDpi > 0) return image.yDpi;
    return 300;
}

RecognitionEngine::RecognitionEngine(EngineProfile profile) : profile_(std::move(profile)) {}
RecognitionEngine::~RecognitionEngine() = default;

bool RecognitionEngine::open() {
    open_ = !findTessdata(profile_.horizontalLanguage).empty() &&
            (profile_.verticalLanguage.empty() || !findTessdata(profile_.verticalLanguage).empty());
    return open_;
}

void RecognitionEngine::close() {
    release();
    open_ = false;
}

bool RecognitionEngine::prepare() {
    if (!open_) return false;
    if (!classifier_) classifier_ = GlyphClassifier::build(characterSet(profile_.script), profile_.fontFamilies, kReferencePixelSize);
    return classifier_ != nullptr;
}

bool RecognitionEngine::prepareLater() {
    preparing_ = open_;
    return open_;
}

void RecognitionEngine::release() {
    preparing_ = false;
    memo_.clear();
    classifier_.reset();
    horizontalReader_.reset();
    verticalReader_.reset();
}

TessLineReader* RecognitionEngine::lineReader(Writing writing) {
    const bool vertical = writing == Writing::Vertical;
    const std::string& language = vertical ? profile_.verticalLanguage : profile_.horizontalLanguage;
    if (language.empty()) return nullptr;
    auto& reader = vertical ? verticalReader_ : horizontalReader_;
    if (!reader) reader = TessLineReader::open(language, vertical);
    return reader.get();
}

LineText RecognitionEngine::lineText(const CPICT_INFO& image, const BoxRect& line, Writing writing, LineKind kind) {
    TessLineReader* reader = lineReader(writing);
    if (!reader) return {};
    BoxRect clipped;
    GrayImage source = cropSource(image, sourceArea(line, writing), &clipped);
    const bool gray = source.width > 0;
    if (gray) paintOutSideRules(source, clipped, image, line, writing == Writing::Vertical);
    const bool ruby = kind == LineKind::Ruby;
    BoxRect inkClipped;
    InkImage ink = gray && !ruby ? InkImage{} : cropInk(image, line, &inkClipped);
    if (!gray) clipped = inkClipped;
    std::vector<Cut> cuts;
    int offset = 0;  // where the line's ink lies in the image read, along the line
    if (ruby) {
        offset = writing == Writing::Vertical ? inkClipped.top - clipped.top : inkClipped.left - clipped.left;
        cuts = longGapCuts(ink, writing);
        if (gray)
            source = withoutCuts(source, cuts, offset, writing);
        else
            ink = withoutCuts(ink, cuts, offset, writing);
    }
    const double enlargement = sourceEnlargement();
    const ColumnReading column = ruby ? ColumnReading::WithTesseractLayout : ColumnReading::AsLine;
    LineText text = gray ? reader->read(source, imageDpi(image), enlargement, column)
                         : reader->read(ink, imageDpi(image), enlargement, column);
    auto placed = [&](const BoxRect& box) {
        return shifted(beforeCuts(box, cuts, offset, writing), clipped.left, clipped.top);
    };
    for (BoxRect& word : text.words) word = placed(word);
    for (LineSymbol& symbol : text.symbols) symbol.box = placed(symbol.box);
    return text;
}

std::vector<CharReading> RecognitionEngine::choosePath(const CPICT_INFO& image, const BoxRect& line, Writing writing,
                                                       const SegmentGraph& graph, const CodeFilter& allowed,
                                                       std::vector<BoxRect>* words, LineKind kind) {
    // A line that no box of reads as a character is noise where its ink is
    // faint, the speckle of uneven light a binarisation took for ink, or
    // strewn, dust along a picture's edge: the language model would name a
    // few symbols in it (a line of text in a face the shapes do not know has
    // ink of full contrast set close, and is read).
    if (graph.nodeCount > 1 && readsNoCharacter(graph) && (isStrewnInk(graph, writing) || isFaintInk(image, line))) {
        if (words) words->clear();
        return {};
    }
    // Where the shapes decide the line alone its reading by the language
    // model, the largest cost of a line, is left out; not where its word
    // boxes are wanted. No looser rule stands in for this proof: the
    // language model changes the chosen text on nearly every Japanese line
    // (all but a few of degraded 150 and 200 dpi pages, three in four of
    // clean 300 dpi ones: small kana against full-size ones, 。 against °,
    // blurred ideographs), also on lines whose first candidates are all
    // clear with wide margins to the second.
    const bool read = graph.nodeCount > 1 && (words || !shapesDecide(graph));
    LineText text = read ? lineText(image, line, writing, kind) : LineText{};
    if (readsAsKana(kind, profile_.script)) {
        keepRubyCharacters(text);
        keepAllowedCharacters(text, allowed, profile_.script);
    }
    if (words) *words = std::move(text.words);
    // The symbols' confidences stand for the characters where both agree.
    std::vector<float> confidences;
    bool agree = text.symbols.size() == text.characters.size();
    for (std::size_t i = 0; agree && i < text.symbols.size(); ++i) {
        agree = text.symbols[i].character == text.characters[i];
        confidences.push_back(text.symbols[i].confidence);
    }
    if (!agree) confidences.clear();
    NamedByModel named;
    if (TessLineReader* reader = read ? lineReader(writing) : nullptr)
        named = [reader](char32_t character) { return reader->names(character); };
    std::vector<CharReading> path = engine::choosePath(graph, text.characters, profile_.script, confidences, named);
    settleLowRings(path, writing, profile_.script);
    if (isNoiseLine(path, text.characters.size())) path.clear();
    // Ruby the shapes cannot read at all (small kana of a coarse scan, set
    // so close that the boxes join neighbours) is the language model's own
    // reading: aligned with boxes that read nothing it would lose the
    // characters the boxes join and keep the shapes' guesses between. Not
    // where it reads more characters than the ink can hold: a small lone
    // kana it reads as two.
    else if (kind == LineKind::Ruby && readsNoCharacter(graph) && !text.characters.empty() &&
             text.symbols.size() == text.characters.size() &&
             holdsCharacters(graph, writing, text.characters.size()))
        path = symbolReadings(text.symbols, profile_.script);
    return path;
}

std::optional<CharReading> RecognitionEngine::readBox(const CPICT_INFO& image, const BoxRect& box, float emSize,
                                                      const CodeFilter& allowed) {
    if (!isReadableBinaryImage(&image) || !prepare()) return std::nullopt;
    BoxRect clipped;
    const InkImage ink = cropInk(image, box, &clipped);
    const float em = emSize > 0 ? emSize : bodyTextEm(imageDpi(image));
    CharReading reading = memo_.read(*classifier_, ink, {0, 0, ink.width - 1, ink.height - 1}, em, allowed);
    reading.box = box;
    if (!reading.ink.isEmpty()) reading.ink = shifted(reading.ink, clipped.left, clipped.top);
    return reading;
}

std::optional<std::vector<CharReading>> RecognitionEngine::readLine(const CPICT_INFO& image, const BoxRect& line,
                                                                    Writing writing, const CodeFilter& allowed,
                                                                    std::vector<BoxRect>* words, LineKind kind) {
    if (!isReadableBinaryImage(&image) || !prepare()) return std::nullopt;
    BoxRect clipped;
    const InkImage ink = cropInk(image, line, &clipped);
    const SegmentGraph graph =
        segmentLine(ink, writing, *classifier_, readsAsKana(kind, profile_.script) ? rubyCodes(allowed, profile_.script) : allowed);
    std::vector<CharReading> path = choosePath(image, line, writing, graph, allowed, words, kind);
    for (CharReading& reading : path) {
        reading.box = shifted(reading.box, clipped.left, clipped.top);
        reading.ink = shifted(reading.ink, clipped.left, clipped.top);
    }
    return path;
}

std::optional<std::vector<CharReading>> RecognitionEngine::readWords(const CPICT_INFO& image, const BoxRect& line,
                                                                     std::vector<std::size_t>& starts) {
    starts.clear();
    if (!isReadableBinaryImage(&image) || !open_) return std::nullopt;
    // A language model reads letters into any texture: a line of faint ink
    // has none to read.
    if (isFaintInk(image, line)) return std::vector<CharReading>{};
    LineText text = lineText(image, line, Writing::Horizontal);
    if (text.symbols.empty() && !text.characters.empty()) return std::nullopt;
    settleLetterSizes(image, line, text.symbols);
    return symbolReadings(text.symbols, profile_.script, &starts);
}

std::optional<std::vector<CharReading>> RecognitionEngine::choose(const CPICT_INFO& image, const BoxRect& line,
                                                                  Writing writing, const SegmentGraph& graph,
                                                                  const CodeFilter& allowed,
                                                                  std::vector<BoxRect>* words, LineKind kind) {
    if (!isReadableBinaryImage(&image) || !prepare()) return std::nullopt;
    return choosePath(image, line, writing, graph, allowed, words, kind);
}

}  // namespace engine
