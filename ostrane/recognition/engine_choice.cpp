#include "recognition/engine_choice.h"

#include <algorithm>
#include <vector>

#include "codepage.h"  // for win::utf8ToSjis
#include "cpict_info.h"
#include "records/layout_lists.h"     // for removeFld, freeFldList
#include "records/library_state.h"  // for libraryState: whether a stop box is open
#include "fandrel.h"                 // for recognizeEnglishAllForWin
#include "fld.h"
#include "layout_result.h"
#include "recognition/engine_choice_japanese.h"  // for recognizeJapaneseGroup
#include "recognition/gbk_language.h"           // for GetGBKLang
#include "recognition/recognition_monitor.h"  // for recognitionMonitor
#include "recognition/recog_output.h"           // for recogOutput, kBufferFull
#include "recognition/result_assembly.h"        // for assembleFldRecords
#include "textchar.h"

namespace ostrane {

namespace {

constexpr int kEngineSucceeded = 1;
constexpr int kEngineFailed = 0;

// Page limits of the multilingual server, in millimetres, and the resolution
// taken for an image without one.
constexpr int kLongestSideMm = 841;
constexpr int kShortestSideMm = 594;
constexpr double kMmPerInch = 25.4;
constexpr int kDefaultResolution = 400;


struct EngineMessage {
    int result;
    const char* text;  // UTF-8
};

constexpr EngineMessage kEngineMessages[] = {
    {kEngineFailed, "認識を失敗しました "},
    {kGrayImageMissing, "グレースケール画像が存在しません"},
    {-4, "字種ファイルに非認識対象文字が含まれています"},
    {-5, "字種ファイルに記述上の誤りがあります"},
    {-110, "メモリーが足りません"},
    {-111, "メモリーが足りません"},
    {-121, "字種ファイルが開けません"},
    {-128, "字種ファイルが壊れています"},
};

bool inside(const Fld& f, const TextRect& figure) {
    return f.left >= figure.left && f.top >= figure.top && f.right <= figure.right && f.bottom <= figure.bottom;
}

bool isFigure(const Fld& f) { return f.attr.classCode == kClassFigure; }

// Removes the fields lying wholly inside a figure and returns the figures'
// rectangles, whose characters are left out of the text.
std::vector<TextRect> dropTextInFigures(Fld* fields) {
    std::vector<TextRect> figures;
    for (Fld* f = fields->next; f != fields; f = f->next)
        if (isFigure(*f)) figures.push_back({f->left, f->top, f->right, f->bottom});
    for (Fld* f = fields->next; f != fields; f = f->next) {
        if (isFigure(*f)) continue;
        for (const TextRect& figure : figures) {
            if (inside(*f, figure)) {
                f = removeFld(f);
                break;
            }
        }
    }
    return figures;
}

struct GroupKey {
    std::uint8_t areaType, direction;
    std::int16_t language;
};

GroupKey keyOf(const Fld& f) { return {f.attr.areaType, f.attr.direction, f.attr.language}; }

// Whether f continues the group; lastRow and lastColumn follow the joined
// cells of an automatic area, which must not go back.
bool joinsGroup(const GroupKey& key, const Fld& f, int& lastRow, int& lastColumn) {
    if (f.attr.areaType != key.areaType || f.attr.language != key.language || f.attr.classCode == kClassGroup)
        return false;
    if (key.areaType != kAreaTable) return f.attr.direction == key.direction;
    if (f.order < lastRow || (f.order == lastRow && f.column < lastColumn)) return false;
    lastRow = f.order;
    lastColumn = f.column;
    return true;
}

class PageRun {
public:
    PageRun(LayoutResult* layoutResult, const CPICT_INFO* colourImage, const CPICT_INFO* layoutImage,
            const CPICT_INFO* grayImage)
        : layoutResult_(layoutResult), colourImage_(colourImage), layoutImage_(layoutImage), grayImage_(grayImage) {}
    ~PageRun() {
        if (stopBoxOpened_) recognitionMonitor().closeStopBox();
    }

    void setFigures(std::vector<TextRect> figures) { figures_ = std::move(figures); }

    int dispatch(Fld* first, int count) {
        if (isMultilingualLanguage(first->attr.language)) return englishPath(first, count);
        ensureStopBox();
        return japanesePath(first, count);
    }

private:
    void ensureStopBox() {
        if (libraryState().stopBox != nullptr) return;
        stopBoxOpened_ = recognitionMonitor().openStopBox();
    }

    int englishPath(Fld* first, int count) {
        if (libraryState().stopBox == nullptr) {
            ensureStopBox();
            if (recognitionMonitor().isStopRequested()) return kStoppedByUser;
            recognitionMonitor().showLanguage(kShownEnglish);
        }
        return finish(recognizeEnglishAllForWin(first, count, layoutImage_, layoutResult_), first, count, false);
    }

    int japanesePath(Fld* first, int count) {
        const int result = recognizeJapaneseGroup(first, layoutImage_, count, layoutResult_, recogOutput().mode,
                                                  grayImage_);
        return finish(result, first, count, true);
    }

    // Turns an engine result into the path's result: assembles the records
    // on success, warns about failures.
    int finish(int result, Fld* first, int count, bool japanese) {
        if (result == kEngineSucceeded) {
            const AssemblyInput input{&figures_, colourImage_, &areaCounter_, GetGBKLang() != 0};
            return assembleFldRecords(first, count, input) == 1 ? 0 : kBufferFull;
        }
        if (result == kStoppedByUser) {
            releaseLayoutLists();
            return kStoppedByUser;
        }
        if (result == kGrayImageMissing && !japanese) return result;
        for (const EngineMessage& message : kEngineMessages) {
            if (message.result != result) continue;
            recognitionMonitor().showWarning(win::utf8ToSjis(message.text).c_str());
            return result == kEngineFailed ? 0 : result;
        }
        return result;
    }

    // After a stop the page's layout is gone: the caller lays it out again.
    void releaseLayoutLists() {
        if (layoutResult_ == nullptr) return;
        freeFldList(&layoutResult_->inputFlds);
        freeFldList(&layoutResult_->blockFlds);
        freeFldList(&layoutResult_->horzSeparators);
        freeFldList(&layoutResult_->vertSeparators);
    }

    LayoutResult* layoutResult_;
    const CPICT_INFO* colourImage_;
    const CPICT_INFO* layoutImage_;
    const CPICT_INFO* grayImage_;
    std::vector<TextRect> figures_;
    std::int16_t areaCounter_ = 0;
    bool stopBoxOpened_ = false;
};

}  // namespace

int checkPageSizeForServer(int width, int height, int dpi) {
    if (dpi <= 0) dpi = kDefaultResolution;
    const int widthMm = static_cast<int>((width / dpi) * kMmPerInch);
    const int heightMm = static_cast<int>((height / dpi) * kMmPerInch);
    const int longer = std::max(widthMm, heightMm), shorter = std::min(widthMm, heightMm);
    return longer < kLongestSideMm && shorter < kShortestSideMm ? 0 : kPageTooLarge;
}

int recognizeFldList(Fld* fields, int, int, LayoutResult* layoutResult,
                     const CPICT_INFO* colourImage, const CPICT_INFO* layoutImage, const CPICT_INFO* grayImage) {
    if (fields == nullptr) return 0;
    PageRun run(layoutResult, colourImage, layoutImage, grayImage);
    if (recogOutput().dropTextInFigures) run.setFigures(dropTextInFigures(fields));

    int result = 0;
    for (Fld* first = fields->next; first != fields;) {
        const GroupKey key = keyOf(*first);
        int lastRow = 1, lastColumn = 1, count = 1;
        Fld* after = first->next;
        while (after != fields && joinsGroup(key, *after, lastRow, lastColumn)) {
            ++count;
            after = after->next;
        }
        result = run.dispatch(first, count);
        if (result != 0) break;
        first = after;
    }
    return result;
}

}  // namespace ostrane
