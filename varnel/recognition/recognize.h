// CRecognize: the one object through which the program asks the layout
// library for layout and recognition of a page. It sets the engine options
// for the page, runs layout where a field still needs it, builds the request
// block of the recognition call and copies the counts back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recognition/recg_page_info.h"  // for RecgPageInfo
#include "recognition/user_patterns.h"   // for UserPatternDictionary
#include "textchar.h"                    // for TextChar, TextRect
#include "windef.h"                      // for HWND

namespace varnel::document {
class MecabTokenizer;
}  // namespace varnel::document

namespace varnel::recognition {

class RecognitionLibrary;

// Results of RecognizePage besides the number of records added.
enum PageRunResult : int {
    kPageRunFailed = -1,
    kPageRunTooLarge = -2,
    kPageRunStopped = -99,
};

// Results of the layout library's recognition call.
enum RecgCallResult : int {
    kRecgSuccess = 0,
    kRecgStopped = 99,
    kRecgTooLarge = -2,
};

// Template modes of the layout settings.
enum TemplateMode : int { kTemplateNone = 0, kTemplateAutoMatch = 1, kTemplateRead = 2 };
// The operations of the layout library's template dialog.
// The kana kinds ruby lines are read with, as "ルビ文字種" stores them.
enum RubyCharKind : int { kRubyKana = 9, kRubyHiragana = 10, kRubyKatakana = 11 };

enum class TemplateOperation { Register, Read, Match, Modify, Delete, Browse };

// The text of one candidate of a character: a double-byte code, its
// single-byte equivalent, or the text of a pseudo code, NUL-terminated.
struct RecgCandidate {
    char text[8];
};

// Candidate texts of one character: up to ten codes, each one or two texts.
inline constexpr int kCharacterCandidateCodes = 10;
inline constexpr int kCharacterCandidateTexts = 2 * kCharacterCandidateCodes;

// One character box to read for its candidates (image pixels, inclusive).
struct CharacterRequest {
    RECT box{};
    bool tightenBox = false;  // shrink the box to its ink first
    int charKinds = 0;        // character-kind restriction; 0 for none
    int engineMode = 0;       // the program's engine mode
    RecgCandidate candidates[kCharacterCandidateTexts]{};
};

// The page settings of one run that do not travel in RecgPageInfo.
struct PageRunOptions {
    HWND window = nullptr;             // the picture window, or null
    std::string templateFolder;
    int templateIndex = -1;
    int templateMode = kTemplateNone;
    int noRepaint = 1;                 // 1: the library's stop box, no repaint of the window first
    int englishEngine = 0;             // "EngOCR": languages of the multilingual library go to the English engine
    int zoomDivisor = 1;
    int europeanMultiLanguage = 0;     // "欧文マルチ言語"
    int layoutOption = 0;              // "LayoutRcgEMode"
    int classifyTypeface = 0;          // "DoRcgFont"
};

class CRecognize {
public:
    explicit CRecognize(RecognitionLibrary& library);
    ~CRecognize();

    // One page run: engine options, template step, layout where a field still
    // needs it, recognition. The number of text records added, or a
    // PageRunResult.
    //
    // A vertical page laid out here with the ruled lines found on it is
    // also laid out and read without them, and keeps the reading whose text
    // reads more as Japanese (the lower cost per character of the best
    // morphological path): on old vertical print the side rules of columns
    // and tiers can make the layout take a page of text for a table. Only
    // pages read by the Japanese engine whose areas the layout decides.
    int RecognizePage(RecgPageInfo& page, const PageRunOptions& options);
    // Builds the request block, calls the library and on success copies the
    // three counts back. The library's result; -111 when the block cannot be made.
    int RunRecognition(RecgPageInfo& page, const PageRunOptions& options);
    // Layout only: the library's layout result.
    int LayoutPage(RecgPageInfo& page, const PageRunOptions& options);
    // The template step of a layout run: a page without fields is matched
    // against the template store (mode 1) or takes the template of
    // options.templateIndex (mode 2); a page with fields, or another mode,
    // takes none. Returns the index the layout is to use (the template's
    // slot, else -1); templateResult() tells what the step did.
    int LayoutTemplateStep(RecgPageInfo& page, const PageRunOptions& options);
    // The library's template dialog over window (null: none is shown,
    // nothing is done, -1) in one of its operations, with the results of
    // RecognitionLibrary::templateDialog; a template read or matched onto
    // the page is the one the next layout runs with.
    int TemplateDialog(TemplateOperation operation, HWND window, Fld** fields, std::string& templateFolder);
    // Ends a template read-in (RecognitionLibrary::endTemplateReadIn); the
    // template accepted is the one the next layout runs with.
    int EndTemplateReadIn(bool accepted, Fld** fields, std::string& templateFolder);
    // The library's export dialog over window: 1 exported, 0 not.
    int ExportTemplates(HWND window, const std::string& templateFolder);

    // Candidates of one character on the layout library's 1-bit page, the
    // box turned by angle degrees first when it is not 0: the number of
    // texts written, 0 when nothing was read, -1 when the box holds no ink.
    int RecognizeCharacter(CharacterRequest& request, int angle);
    // Shrinks box to the rows and columns of a 1-bit image (rows of
    // bytesPerRow bytes) that hold ink: 1, or 0 when the box holds none.
    static int ShrinkToInk(const std::uint8_t* bits, int bytesPerRow, RECT& box, int width, int height);

    // Tells the layout library which language its Asian-language (GBK)
    // engine reads: the Asian language (1 simplified Chinese, 2 traditional
    // Chinese, 3 Korean) in the Asian engine mode, none outside it, so
    // that the Japanese engine reads again. The library's result.
    int SelectGbkLanguage(bool asianMode, int asianLanguage);

    // The user's pattern dictionary: a registered pattern wins over the
    // engines' reading of the same shape.
    UserPatternDictionary& userPatterns() { return userPatterns_; }
    // The pattern of a box of the layout library's 1-bit page.
    PatternFileResult CutPagePattern(const RECT& box, std::array<std::uint8_t, kPatternBytes>& out);
    // Characters of a page's result whose box matches a switched-on pattern
    // take the pattern's character; the number of characters changed.
    int ApplyUserPatterns(std::span<TextChar> text, std::span<const TextRect> rects);

    void SetRubyMarks(const std::string& targets, const std::string& startMark, const std::string& endMark);
    // The layout library merges captions with their figures, or not.
    void SetCaptionMerge(bool on);
    // Ruby lines are read with the kana of "ルビ文字種" only (RubyCharKind).
    void SetRubyCharKind(int kind);
    const std::string& rubyTargets() const { return rubyTargets_; }
    const std::string& rubyStartMark() const { return rubyStartMark_; }
    const std::string& rubyEndMark() const { return rubyEndMark_; }
    std::int16_t engineKind() const { return engineKind_; }
    // 0 when no template step ran or a template was applied; else the
    // library's failure code (-160: no template matched).
    std::int16_t templateResult() const { return templateResult_; }

private:
    void setEngineOptions(const RecgPageInfo& page);
    int templateStep(RecgPageInfo& page, const PageRunOptions& options);
    // Matching (mode 1) or reading (mode 2): the library's result, kept.
    int applyTemplate(RecgPageInfo& page, const PageRunOptions& options, std::int16_t& slot);

    // Lays the page out afresh (the areas the last layout made are freed),
    // with the library's ruled lines as they are now, and reads it into the
    // page's buffers from their counts in before.
    int layOutAndReadAgain(RecgPageInfo& page, const PageRunOptions& options, const RecgPageInfo& before);
    // The reading without ruled lines, kept when it costs less per
    // character than the one with them (already in the page's buffers).
    int keepCheaperReading(RecgPageInfo& page, const PageRunOptions& options, const RecgPageInfo& before,
                           const std::vector<std::uint8_t>& ruledLines);
    // MeCab's cost per character of the page's text from record first on;
    // none for a page without characters or without the analyser.
    std::optional<double> readingCost(const RecgPageInfo& page, int first);

    RecognitionLibrary& library_;
    // Opened on the first vertical ruled page; null when it cannot be.
    std::unique_ptr<document::MecabTokenizer> tokenizer_;
    bool tokenizerTried_ = false;
    // The Asian-language engine reads (its text is no Japanese to weigh).
    bool readsAsianLanguage_ = false;
    std::int16_t templateIndex_ = 0;
    int templateActive_ = 0;
    std::string rubyTargets_;
    std::string rubyEndMark_ = ")";
    std::string rubyStartMark_ = "(";
    // The engine kind written into every request; the library reads 10 and
    // 11 as two special kinds and every other value as the standard one.
    std::int16_t engineKind_ = 9;
    std::int16_t templateResult_ = 0;
    UserPatternDictionary userPatterns_;
};

// True when the field list still needs layout before recognition: no list,
// a head without a next link, or a field whose laid-out flag is 0. A list
// of its head node alone needs none.
bool NeedsLayout(const Fld* head);

}  // namespace varnel::recognition
