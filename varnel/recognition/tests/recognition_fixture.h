// Shared pieces of the recognition tests: a scripted recognition library, a
// recording host, and a page store with a text document in a scratch folder.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/page_store.h"
#include "document/tests/document_fixture.h"  // for ScratchFolder, RecordingLayoutEngine, makeDib
#include "document/text_document.h"
#include "document/text_page_store.h"
#include "fld.h"
#include "recognition/page_recognition.h"
#include "recognition/recognition_library.h"

namespace varnel::recognition::testing {

// Recognition as scripted: each call takes the next result; a success writes
// `characters` single-byte letters and one area end.
class ScriptedLibrary : public RecognitionLibrary {
public:
    struct Run {
        int result = 0;
        int characters = 3;
        // When given, the run reads this text (one area) instead of letters.
        std::u16string text = {};
    };
    std::deque<Run> runs;
    int layoutCalls = 0;
    int layoutResult = 1;
    int recgCalls = 0;
    int engineKind = -1;
    int lowQuality = -1;
    int oblique = -1;
    int captionMerge = -1;
    GetRecgParam* lastRequest = nullptr;  // valid only during the call
    struct Seen {
        int recordCapacity, rectCapacity, halfWidthOn, halfWidthListBytes, statusDisplay, engineKind;
        int englishForced, recordCountIn;
        bool confidences;
        std::string halfWidthList;
    };
    std::vector<Seen> seen;

    int setEngineKind(int kind) override {
        engineKind = kind;
        return 0;
    }
    int setLowQualityRecog(int on) override { return lowQuality = on; }
    int setObliqueRecog(int on) override { return oblique = on; }
    int setCaptionMerge(int on) override { return captionMerge = on; }
    int rubyCharKinds = -1;
    int setRubyCharKind(int kinds) override { return rubyCharKinds = kinds; }
    int setRejectLevel(unsigned) override { return 0; }
    std::vector<int> gbkLanguages;  // every language set, in order
    int setGbkLanguage(int language) override {
        gbkLanguages.push_back(language);
        return 1;
    }
    // With a direction, a layout of a page without areas makes one area of
    // that direction.
    std::optional<std::uint8_t> layoutDirection;
    std::vector<std::uint8_t> lines;                    // the page's ruled lines
    std::vector<std::vector<std::uint8_t>> linesSeen;  // the ruled lines at each layout
    std::vector<FldAttr> layoutAttributes;             // the new areas' attributes at each layout
    std::vector<int> layoutEuropeanLanguages;          // the Latin areas' language at each layout
    int getLayout(HWND, const FldAttr*, Fld** fields, const char*, int, int) override;
    std::vector<std::uint8_t> ruledLines() override { return lines; }
    void setRuledLines(const std::vector<std::uint8_t>& records) override { lines = records; }
    // An empty template store: nothing matches or is read.
    int matchTemplateAuto(HWND, Fld**, const char*, std::int16_t*) override { return kNoTemplateMatched; }
    int readTemplate(HWND, Fld**, const char*, int, std::int16_t*) override { return kNoTemplateMatched; }
    int templateDialog(recognition::TemplateOperation, HWND, Fld**, std::string&) override { return -1; }
    int exportTemplates(HWND, const std::string&) override { return 0; }
    int endTemplateReadIn(bool, Fld**, std::string&) override { return -1; }
    static constexpr int kNoTemplateMatched = -160;
    int getRecg(HWND, const document::PackedDib*, int, GetRecgParam* request, int) override;
    int setPageImage(document::PackedDib&, int, int, int) override { return 0; }
    void freeAreas(Fld** fields) override { *fields = nullptr; }
    void freeLayout(Fld** fields) override { *fields = nullptr; }
    std::deque<Fld> areas;  // the areas the layouts made
    Fld* laidOutFields() override { return nullptr; }
    CPICT_INFO* layoutPageImage() override { return nullptr; }
    int recognizeCharacterBits(const std::uint8_t*, int, int, const RECT&, std::uint16_t*, int, int, bool) override {
        return 0;
    }
};

// The host's answers and what it was told.
class RecordingHost : public RecognitionHost {
public:
    RecognitionSettings values;
    bool messages = true;
    std::deque<int> answers;  // re-recognition answers, in order
    struct Question {
        std::string text;
        bool allowSkip;
    };
    std::vector<Question> questions;
    std::vector<std::string> shown;
    std::vector<std::int16_t> selection;
    std::vector<int> recognised;
    std::vector<std::string> watchLog;
    std::vector<std::string> confirmations;
    bool confirmAnswer = true;
    document::COcrTxDoc* document = nullptr;
    document::CDrawListDlg* pages = nullptr;
    document::CTextPage* textPages = nullptr;

    const RecognitionSettings& settings() const override { return values; }
    bool messagesShown() const override { return messages; }
    void showMessage(const std::string& text) override { shown.push_back(text); }
    int askRerecognition(const std::string& text, bool allowSkip) override {
        questions.push_back({text, allowSkip});
        const int answer = answers.empty() ? kChoiceCancel : answers.front();
        if (!answers.empty()) answers.pop_front();
        return answer;
    }
    bool confirm(const std::string& text) override {
        confirmations.push_back(text);
        return confirmAnswer;
    }
    bool checkDiskSpace(unsigned) override { return true; }
    void saveRecoveryCheckpoint() override {}
    std::vector<std::int16_t> selectedPages() override { return selection; }
    void selectPages(std::span<const std::int16_t>) override {}
    document::COcrTxDoc* textDocument() override { return document; }
    void showPageText(int pageId) override;
    void beforePage(int) override {}
    void pageRecognised(int pageId) override { recognised.push_back(pageId); }
    void showRecognisedText(int, bool) override {}
    void reportProgress(int, int) override {}
    void writeWatchLog(const std::string& line) override { watchLog.push_back(line); }
};

// A page store of n pages in a scratch folder, with the text-page store and
// the text document over it.
class PagesWithDocument : public document::TextDocumentHost, public document::TextView {
public:
    explicit PagesWithDocument(int pageCount);
    ~PagesWithDocument() override;

    // The page's recognised text as single bytes (control records left out),
    // or "-" when the page has no text page.
    std::string pageText(int pageId);

    document::testing::ScratchFolder folder;
    document::testing::RecordingLayoutEngine engine;
    document::CDrawListDlg pages;
    document::CTextPage textPages;
    std::unique_ptr<document::COcrTxDoc> document;
    std::vector<std::int16_t> ids;

    // TextDocumentHost, answering as the program does by default.
    void showMessage(const std::string&, document::MessageIcon) override {}
    void addPageResult(int pageId) override { pages.AddPageResult(pageId); }
    void removePageResult(int pageId) override { pages.RemovePageResult(pageId); }
    int engineMode() const override { return 0; }
    int recognitionLanguage() const override { return 0; }
    int engineNumber() const override { return 0; }
    void PageChanged() override {}
    void StoreState() override {}
};

}  // namespace varnel::recognition::testing
