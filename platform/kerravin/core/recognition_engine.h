// One recognition engine: a character set with its reference fonts and the
// Tesseract languages that read its lines. The four engine libraries each
// hold one and answer their entry points through it.
//
// Life cycle: open() checks that Tesseract and the language data are there
// (a stand-in never pretends); prepare() makes the run-time set-up (reference
// shapes, Tesseract instances; about a second), which reading does on first
// use when nobody asked for it; prepareLater() asks for it without waiting,
// so that a page whose reading needs no reference shapes (European text
// read by the language model) never pays for them; release() drops it;
// close() drops it and forgets the opening.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "char_reader.h"       // for CharReading, CodeFilter, ReadingMemo
#include "line_reader.h"       // for Writing, SegmentGraph
#include "tess_line_reader.h"  // for LineText

struct CPICT_INFO;

namespace engine {

struct EngineProfile {
    Script script;
    std::vector<std::string> fontFamilies;  // reference shapes, the first installed ones
    std::string horizontalLanguage;         // Tesseract language of horizontal lines
    std::string verticalLanguage;           // of vertical lines; empty: shapes alone
};

// What the layout knows a line to be.
enum class LineKind {
    Text,
    // The small readings set beside a line of Japanese, only where a word
    // needs them: read as kana (isRubyCharacter) by a Japanese engine, by the
    // shapes and by the language model, which reads the line with its long
    // blank stretches closed up (see line_gaps.h); where the shapes read none
    // of its boxes, its characters are the language model's own.
    Ruby,
};

class RecognitionEngine {
public:
    explicit RecognitionEngine(EngineProfile profile);
    ~RecognitionEngine();
    RecognitionEngine(const RecognitionEngine&) = delete;
    RecognitionEngine& operator=(const RecognitionEngine&) = delete;

    bool open();
    bool isOpen() const { return open_; }
    void close();
    bool prepare();
    bool prepareLater();
    // Whether the run-time set-up exists or was asked for.
    bool isPrepared() const { return classifier_ != nullptr || preparing_; }
    void release();

    // Reads one box of a 1-bit page image; nothing when the engine is not
    // open, cannot be prepared or the image is not a readable 1-bit image.
    // emSize 0: the body-text size at the image's resolution.
    std::optional<CharReading> readBox(const CPICT_INFO& image, const BoxRect& box, float emSize, const CodeFilter& allowed);

    // Reads one line of a page image (boxes in page coordinates); nothing on
    // the failures of readBox. words, when given, receives the boxes of the
    // words the language model read (page coordinates, reading order).
    std::optional<std::vector<CharReading>> readLine(const CPICT_INFO& image, const BoxRect& line, Writing writing,
                                                     const CodeFilter& allowed, std::vector<BoxRect>* words = nullptr,
                                                     LineKind kind = LineKind::Text);
    // The language model's own reading of a horizontal line: its characters
    // with its own boxes (page coordinates), one candidate each, scored by
    // its confidence. starts receives the characters that begin a word, the
    // first character excepted. Nothing on the failures of readLine or when
    // the language model gave characters without boxes; needs no reference
    // shapes.
    std::optional<std::vector<CharReading>> readWords(const CPICT_INFO& image, const BoxRect& line,
                                                      std::vector<std::size_t>& starts);
    // Chooses among the caller's possible characters of a line (segments in
    // page coordinates) with the line's language-model reading (of a ruby
    // line, only its characters of codes allowed); words as in readLine.
    std::optional<std::vector<CharReading>> choose(const CPICT_INFO& image, const BoxRect& line, Writing writing,
                                                   const SegmentGraph& graph, const CodeFilter& allowed,
                                                   std::vector<BoxRect>* words = nullptr,
                                                   LineKind kind = LineKind::Text);

    const GlyphClassifier* classifier() const { return classifier_.get(); }
    Script script() const { return profile_.script; }

private:
    TessLineReader* lineReader(Writing writing);
    // The language model's reading of a line, its word boxes in page coordinates.
    LineText lineText(const CPICT_INFO& image, const BoxRect& line, Writing writing, LineKind kind = LineKind::Text);
    // The best path through a line's possible characters with its
    // language-model reading (of a ruby line, only its characters of codes
    // allowed); nothing for a line of noise.
    std::vector<CharReading> choosePath(const CPICT_INFO& image, const BoxRect& line, Writing writing,
                                        const SegmentGraph& graph, const CodeFilter& allowed,
                                        std::vector<BoxRect>* words, LineKind kind);

    EngineProfile profile_;
    bool open_ = false;
    bool preparing_ = false;  // asked for by prepareLater, made on first use
    std::unique_ptr<GlyphClassifier> classifier_;
    ReadingMemo memo_;  // readings of boxes, valid with classifier_
    std::unique_ptr<TessLineReader> horizontalReader_;
    std::unique_ptr<TessLineReader> verticalReader_;
};

// Resolution of an image as the engines use it: measured, else vertical,
// else 300 dpi.
int imageDpi(const CPICT_INFO& image);

}  // namespace engine
