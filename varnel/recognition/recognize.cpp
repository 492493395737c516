#include "recognition/recognize.h"

#include <cwctype>

#include "document/language/morphology.h"  // for MecabTokenizer
#include "document/page_results.h"         // for kCharsetJapanese
#include "document/text_records.h"         // for ConvertTextRecordsToWide
#include "fld.h"
#include "getrecg_param.h"
#include "globalmem.h"
#include "pemblor.h"  // for the kana kind flags
#include "recognition/recognition_library.h"
#include "textchar.h"

namespace varnel::recognition {

namespace {

// Locks a movable block for the length of one call.
class Locked {
public:
    explicit Locked(HGLOBAL block) : block_(block), data_(block != nullptr ? GlobalLock(block) : nullptr) {}
    ~Locked() {
        if (data_ != nullptr) GlobalUnlock(block_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    template <class T>
    T* as() const {
        return static_cast<T*>(data_);
    }

private:
    HGLOBAL block_;
    void* data_;
};

constexpr int kOutOfMemory = -111;

// Whether the laid-out areas are mostly vertical text: the areas laid out as
// vertical cover more of the page than those laid out as horizontal.
bool mostlyVertical(const Fld* head) {
    long long vertical = 0;
    long long horizontal = 0;
    for (const Fld* f = head != nullptr ? head->next : nullptr; f != nullptr && f != head; f = f->next) {
        const long long area = static_cast<long long>(f->right - f->left + 1) * (f->bottom - f->top + 1);
        if (f->attr.direction == kDirectionVertical || f->attr.direction == kDirectionMeasuredVertical)
            vertical += area;
        else if (isHorizontalDirection(f->attr.direction))
            horizontal += area;
    }
    return vertical > horizontal;
}

// A locked block's records; empty for a null block or one that cannot be locked.
template <class Record>
std::span<Record> lockRecords(HGLOBAL block) {
    auto* records = block != nullptr ? static_cast<Record*>(GlobalLock(block)) : nullptr;
    if (records == nullptr) return {};
    return {records, GlobalSize(block) / sizeof(Record)};
}

}  // namespace

PageResultBuffers::PageResultBuffers()
    : text_(GlobalAlloc(GHND, sizeof(TextChar) * kPageBufferSlots)),
      rects_(GlobalAlloc(GHND, sizeof(TextRect) * kPageBufferSlots)) {}

PageResultBuffers::~PageResultBuffers() {
    if (text_ != nullptr) GlobalFree(text_);
    if (rects_ != nullptr) GlobalFree(rects_);
}

void PageResultBuffers::attach(RecgPageInfo& page) const {
    page.hText = text_;
    page.hRects = rects_;
    page.hConf = nullptr;
    page.nText = page.nRects = page.nConf = 0;
    page.recordTag = 0;
}

LockedPageResults::LockedPageResults(const RecgPageInfo& page)
    : page_(page), text_(lockRecords<TextChar>(page.hText)), rects_(lockRecords<TextRect>(page.hRects)) {}

LockedPageResults::~LockedPageResults() {
    if (rects_.data() != nullptr) GlobalUnlock(page_.hRects);
    if (text_.data() != nullptr) GlobalUnlock(page_.hText);
}

bool NeedsLayout(const Fld* head) {
    if (head == nullptr || head->next == nullptr) return true;
    for (const Fld* f = head->next; f != nullptr && f != head; f = f->next)
        if (f->laidOut == 0) return true;
    return false;
}

CRecognize::CRecognize(RecognitionLibrary& library) : library_(library) {}

CRecognize::~CRecognize() = default;

void CRecognize::SetRubyMarks(const std::string& targets, const std::string& startMark, const std::string& endMark) {
    rubyTargets_ = targets;
    rubyStartMark_ = startMark;
    rubyEndMark_ = endMark;
}

void CRecognize::SetCaptionMerge(bool on) { library_.setCaptionMerge(on ? 1 : 0); }

void CRecognize::SetRubyCharKind(int kind) {
    // The library takes the engines' kind flags; any other value reads both kana.
    const int kinds = kind == kRubyHiragana   ? kKindHiragana
                      : kind == kRubyKatakana ? kKindKatakana
                                              : kKindHiragana | kKindKatakana;
    library_.setRubyCharKind(kinds);
}

int CRecognize::SelectGbkLanguage(bool asianMode, int asianLanguage) {
    // The GBK engine's own numbers: 100, 200, 300 for the three languages.
    constexpr int kGbkLanguageStep = 100;
    const bool asian = asianMode && asianLanguage >= 1 && asianLanguage <= 3;
    readsAsianLanguage_ = asian;
    return library_.setGbkLanguage(asian ? asianLanguage * kGbkLanguageStep : 0);
}

void CRecognize::setEngineOptions(const RecgPageInfo& page) {
    if (page.rejectLevel > 0)
        library_.setRejectLevel(static_cast<unsigned>(page.rejectLevel));
    else
        library_.setEngineKind(page.engineLevel);
    library_.setObliqueRecog(page.slantRecog);
    library_.setLowQualityRecog(page.lowQuality);
    library_.setRejectLevel(static_cast<unsigned>(page.rejectLevel > 0 ? page.rejectLevel : 0));
}

int CRecognize::applyTemplate(RecgPageInfo& page, const PageRunOptions& options, std::int16_t& slot) {
    const char* folder = options.templateFolder.c_str();
    const int result = options.templateMode == kTemplateAutoMatch
                           ? library_.matchTemplateAuto(options.window, page.ppFields, folder, &slot)
                           : library_.readTemplate(options.window, page.ppFields, folder, options.templateIndex, &slot);
    templateResult_ = static_cast<std::int16_t>(result);
    return result;
}

int CRecognize::templateStep(RecgPageInfo& page, const PageRunOptions& options) {
    // A page that already has fields keeps them: the kept template (if one
    // was read in) names the layout's template, else none.
    if (page.ppFields != nullptr && *page.ppFields != nullptr) return templateActive_ == 1 ? templateIndex_ : -1;
    if (options.templateMode == kTemplateAutoMatch || options.templateMode == kTemplateRead) {
        // The result is kept; the layout below uses the caller's index.
        std::int16_t slot = static_cast<std::int16_t>(options.templateIndex);
        applyTemplate(page, options, slot);
        return options.templateIndex;
    }
    templateResult_ = 0;
    return -1;
}

int CRecognize::LayoutTemplateStep(RecgPageInfo& page, const PageRunOptions& options) {
    const bool hasFields = page.ppFields != nullptr && *page.ppFields != nullptr;
    if (hasFields || (options.templateMode != kTemplateAutoMatch && options.templateMode != kTemplateRead)) {
        templateResult_ = 0;
        return -1;
    }
    // The step's slot is the index the layout runs with.
    std::int16_t slot = static_cast<std::int16_t>(options.templateMode == kTemplateRead ? options.templateIndex : -1);
    applyTemplate(page, options, slot);
    return slot;
}

int CRecognize::TemplateDialog(TemplateOperation operation, HWND window, Fld** fields, std::string& templateFolder) {
    if (window == nullptr) return -1;
    const int result = library_.templateDialog(operation, window, fields, templateFolder);
    // A template read or matched onto the page gives the next layout its slot.
    if (result > 0 && fields != nullptr &&
        (operation == TemplateOperation::Read || operation == TemplateOperation::Match)) {
        templateIndex_ = static_cast<std::int16_t>(result - 1);
        templateActive_ = 1;
    }
    return result;
}

int CRecognize::EndTemplateReadIn(bool accepted, Fld** fields, std::string& templateFolder) {
    const int result = library_.endTemplateReadIn(accepted, fields, templateFolder);
    if (result > 0) {
        templateIndex_ = static_cast<std::int16_t>(result - 1);
        templateActive_ = 1;
    }
    return result;
}

int CRecognize::ExportTemplates(HWND window, const std::string& templateFolder) {
    return library_.exportTemplates(window, templateFolder);
}

int CRecognize::LayoutPage(RecgPageInfo& page, const PageRunOptions& options) {
    library_.setEngineKind(page.engineLevel);
    int index = options.templateIndex;
    if (index == -1 && templateActive_ == 1) index = templateIndex_;
    templateActive_ = 0;
    return library_.getLayout(options.window, page.pNewAreaAttr, page.ppFields, options.templateFolder.c_str(), index,
                              options.layoutOption);
}

int CRecognize::RecognizePage(RecgPageInfo& page, const PageRunOptions& options) {
    // Engine options first: the layout below already reads with them.
    setEngineOptions(page);
    const int index = templateStep(page, options);
    // Without areas the layout decides them all, and may decide them again.
    const bool layoutDecidesAreas = page.ppFields != nullptr && *page.ppFields == nullptr;
    // Layout where any field still needs it; its result is not examined, as
    // recognition of an unlaid page reads nothing rather than failing.
    if (page.ppFields != nullptr && NeedsLayout(*page.ppFields))
        library_.getLayout(options.window, page.pNewAreaAttr, page.ppFields, options.templateFolder.c_str(), index,
                           options.layoutOption);
    const RecgPageInfo before = page;
    PageRunOptions run = options;
    run.templateIndex = index;
    int result = RunRecognition(page, run);
    if (result == kRecgSuccess && layoutDecidesAreas && !readsAsianLanguage_ && mostlyVertical(*page.ppFields)) {
        if (const std::vector<std::uint8_t> ruledLines = library_.ruledLines(); !ruledLines.empty())
            result = keepCheaperReading(page, run, before, ruledLines);
    }
    switch (result) {
    case kRecgSuccess:
        return page.nText - before.nText;
    case kRecgStopped:
        return kPageRunStopped;
    case kRecgTooLarge:
        return kPageRunTooLarge;
    default:
        return kPageRunFailed;
    }
}

int CRecognize::layOutAndReadAgain(RecgPageInfo& page, const PageRunOptions& options, const RecgPageInfo& before) {
    library_.freeLayout(page.ppFields);
    library_.getLayout(options.window, page.pNewAreaAttr, page.ppFields, options.templateFolder.c_str(),
                       options.templateIndex, options.layoutOption);
    page.nText = before.nText;
    page.nRects = before.nRects;
    page.nConf = before.nConf;
    return RunRecognition(page, options);
}

int CRecognize::keepCheaperReading(RecgPageInfo& page, const PageRunOptions& options, const RecgPageInfo& before,
                                   const std::vector<std::uint8_t>& ruledLines) {
    const std::optional<double> ruledCost = readingCost(page, before.nText);
    if (!ruledCost) return kRecgSuccess;
    library_.setRuledLines({});
    const int plain = layOutAndReadAgain(page, options, before);
    // The page keeps its ruled lines (the user may have drawn some) whichever
    // layout stays: the areas are made already.
    library_.setRuledLines(ruledLines);
    if (plain == kRecgStopped) return plain;
    if (plain == kRecgSuccess) {
        const std::optional<double> plainCost = readingCost(page, before.nText);
        // A tie keeps the ruled layout, the one every other page gets.
        if (plainCost && *plainCost < *ruledCost) return kRecgSuccess;
    }
    // The reading with ruled lines stays: its layout and its records again.
    return layOutAndReadAgain(page, options, before);
}

std::optional<double> CRecognize::readingCost(const RecgPageInfo& page, int first) {
    if (!tokenizerTried_) {
        tokenizerTried_ = true;
        tokenizer_ = document::MecabTokenizer::Open();
    }
    if (!tokenizer_ || page.nText <= first) return std::nullopt;
    std::u16string text;
    {
        const LockedPageResults results(page);
        document::ConvertTextRecordsToWide(results.text().first(static_cast<std::size_t>(page.nText)), first,
                                           page.nText - 1, text, document::kCharsetJapanese, true, false);
    }
    // White space carries no word: the text is read as one run.
    std::erase_if(text, [](char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0 || c == u'\u3000'; });
    if (text.empty()) return std::nullopt;
    return static_cast<double>(tokenizer_->BestPathCost(text)) / static_cast<double>(text.size());
}

int CRecognize::RunRecognition(RecgPageInfo& page, const PageRunOptions& options) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(GetRecgParam));
    if (block == nullptr) return kOutOfMemory;
    int result = kOutOfMemory;
    {
        Locked request(block);
        Locked text(page.hText);
        Locked rects(page.hRects);
        Locked confidences(page.hConf);
        auto* p = request.as<GetRecgParam>();
        if (p != nullptr && text.as<TextChar>() != nullptr && rects.as<TextRect>() != nullptr) {
            p->mode = 0;
            p->userByte = page.recordTag;
            p->records = text.as<TextChar>();
            p->recordCount = page.nText;
            p->recordCapacity = kRecognitionCapacity;
            p->rects = rects.as<TextRect>();
            p->rectCount = page.nRects;
            p->rectCapacity = kRecognitionCapacity;
            p->confidences = confidences.as<std::uint8_t>();
            p->confidenceCount = page.nConf;
            p->englishEngineForced = static_cast<std::int16_t>(options.englishEngine);
            p->halfWidthOn = page.halfWidth;
            // The library counts the list in bytes: two per double-byte symbol.
            p->halfWidthListBytes = static_cast<std::int16_t>(page.halfWidthCount * 2);
            p->halfWidthList = page.halfWidthSymbols;
            p->cellSeparator = page.cellSeparator;
            p->fieldEndCode = page.areaEndCode;
            p->hyphenJoining = page.lineEndHyphen;
            p->statusDisplay = static_cast<std::int16_t>(options.noRepaint);
            p->rubyTargets = rubyTargets_.c_str();
            p->rubyStartMark = rubyStartMark_.c_str();
            p->rubyEndMark = rubyEndMark_.c_str();
            p->engineKind = engineKind_;
            p->dropTextInFigures = page.ignoreTextInImage;
            p->minCharSize = page.minCharSize;
            p->maxCharSize = page.maxCharSize;
            p->engineFlags = options.europeanMultiLanguage;
            p->lowQuality = page.lowQuality;
            result = library_.getRecg(options.window, page.image, options.zoomDivisor, p, options.classifyTypeface);
            if (result == kRecgSuccess) {
                page.nText = p->recordCount;
                page.nRects = p->rectCount;
                page.nConf = p->confidenceCount;
            }
        }
    }
    GlobalFree(block);
    return result;
}

}  // namespace varnel::recognition
