/*
 * Reads a page's fields by choosing an engine for each run of neighbouring fields that belong
 * together. recognizeFldList drops text inside figures if asked, opens a server document if the
 * page needs one, then walks the list group by group through PageRun::dispatch. A group goes to
 * the multilingual server, the English engine or the Japanese engine; results of the last two pass
 * through finish, which has the records assembled. PageRun holds what the groups share and
 * releases it at the end. A path result of 0 lets the walk go on, and any other ends it.
 */
#include "recognition/engine_choice.h"

#include <algorithm>
#include <vector>

#include "codepage.h"  // for win::utf8ToSjis
#include "cpict_info.h"
#include "records/layout_lists.h"     // for removeFld, freeFldList
#include "records/library_state.h"  // for libraryState: whether a stop box is open
#include "fandrel.h"                 // for recognizeEnglishAllForWin, setEnglishSourcePage
#include "kerravin.h"                // for Rcg_SetSourcePage
#include "fld.h"
#include "globalmem.h"  // for the server's request block
#include "layout_result.h"
#include "recognition/engine_choice_japanese.h"  // for recognizeJapaneseGroup
#include "recognition/gbk_language.h"           // for GetGBKLang
#include "recognition/recognition_monitor.h"  // for recognitionMonitor
#include "recognition/recog_output.h"           // for recogOutput, kBufferFull
#include "recognition/result_assembly.h"        // for assembleFldRecords
#include "recognition/multilingual_server.h"            // the multilingual server
#include "textchar.h"
#include "txb_request.h"

namespace ostrane {

namespace {

// The engines answer 1 for success and 0 for failure, while the paths of PageRun return 0 to go
// on; finish translates between the two.
constexpr int kEngineSucceeded = 1;
constexpr int kEngineFailed = 0;

// Page limits of the multilingual server, in millimetres, and the resolution
// taken for an image without one.
constexpr int kLongestSideMm = 841;
constexpr int kShortestSideMm = 594;
constexpr double kMmPerInch = 25.4;
constexpr int kDefaultResolution = 400;


bool hasMultilingualField(Fld* fields) {
    for (Fld* f = fields->next; f != fields; f = f->next)
        if (isMultilingualLanguage(f->attr.language)) return true;
    return false;
}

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

// Touching edges count as inside, so a field with the same rectangle as the figure is dropped too.
bool inside(const Fld& f, const TextRect& figure) {
    return f.left >= figure.left && f.top >= figure.top && f.right <= figure.right && f.bottom <= figure.bottom;
}

bool isFigure(const Fld& f) { return f.attr.classCode == kClassFigure; }

// Removes the fields lying wholly inside a figure and returns the figures'
// rectangles, whose characters are left out of the text.
std::vector<TextRect> dropTextInFigures(Fld* fields) {
    std::vector<TextRect> figures;
    // All figures are collected before the first removal, so a field is dropped whether it stands
    // before or after its figure in the list.
    for (Fld* f = fields->next; f != fields; f = f->next)
        if (isFigure(*f)) figures.push_back({f->left, f->top, f->right, f->bottom});
    for (Fld* f = fields->next; f != fields; f = f->next) {
        if (isFigure(*f)) continue;
        for (const TextRect& figure : figures) {
            if (inside(*f, figure)) {
                // The loop step reads f->next, so f has to become a record that is still linked.
                // The break is needed because f is now another record, which must not be tested
                // against the remaining figures.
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
    // A field of class group never joins the fields before it; it starts a group of its own, which
    // later fields may join.
    if (f.attr.areaType != key.areaType || f.attr.language != key.language || f.attr.classCode == kClassGroup)
        return false;
    if (key.areaType != kAreaTable) return f.attr.direction == key.direction;
    // Table cells may differ in direction but must come in reading order: after row 2 column 3,
    // row 3 column 1 joins, while row 2 column 1 starts a new group.
    if (f.order < lastRow || (f.order == lastRow && f.column < lastColumn)) return false;
    lastRow = f.order;
    lastColumn = f.column;
    return true;
}

// State of one recognizeFldList call. It lives as a single local there, so that its destructor
// releases the stop box, the server document and the request block on each way out.
class PageRun {
public:
    PageRun(LayoutResult* layoutResult, const CPICT_INFO* colourImage, const CPICT_INFO* layoutImage,
            const CPICT_INFO* grayImage)
        : layoutResult_(layoutResult), colourImage_(colourImage), layoutImage_(layoutImage), grayImage_(grayImage) {}
    ~PageRun() {
        if (stopBoxOpened_) recognitionMonitor().closeStopBox();
        if (serverDocument_) txbEndDoc();
        if (request_ != nullptr) GlobalFree(request_);
    }

    void setFigures(std::vector<TextRect> figures) { figures_ = std::move(figures); }

    // Starts the multilingual server's page: its options, its document and
    // the page image. 0, or the server's negative result.
    int startServerPage(int pageWidth, int pageHeight) {
        const LibraryState& state = libraryState();
        initMultilingualServerOnce(state.callerWindow, "Layout", state.keptPath, state.workDataFolder);
        txbStartDoc(state.callerWindow);
        // Set before the image is handed over, so that the destructor ends the document even when
        // the server refuses the image.
        serverDocument_ = true;
        dpi_ = layoutImage_ != nullptr ? layoutImage_->xDpi : 0;
        const int result = txbSetImage(layoutImage_ != nullptr ? layoutImage_->bits : nullptr, pageWidth, pageHeight,
                                       dpi_);
        pageWidth_ = pageWidth;
        pageHeight_ = pageHeight;
        return result < 0 ? result : 0;
    }

    int dispatch(Fld* first, int count) {
        if (isMultilingualLanguage(first->attr.language)) {
            // The document is opened before the first group or not at all, so the multilingual
            // groups of a page all take the same path.
            if (serverDocument_) return serverPath(first, count);
            return englishPath(first, count);
        }
        ensureStopBox();
        return japanesePath(first, count);
    }

private:
    void ensureStopBox() {
        // A box that is already open is left alone and stopBoxOpened_ is not set for it, so this
        // run closes only a box it opened itself.
        if (libraryState().stopBox != nullptr) return;
        stopBoxOpened_ = recognitionMonitor().openStopBox();
    }

    int englishPath(Fld* first, int count) {
        // Only a group that finds no box open asks for a stop and shows the language here; with a
        // box open, reading starts at once.
        if (libraryState().stopBox == nullptr) {
            ensureStopBox();
            if (recognitionMonitor().isStopRequested()) return kStoppedByUser;
            recognitionMonitor().showLanguage(kShownEnglish);
        }
        return finish(recognizeEnglishAllForWin(first, count, layoutImage_, layoutResult_), first, count, false);
    }

    // The multilingual server writes its records straight into the output
    // and shows its own status box.
    int serverPath(Fld* first, int count) {
        if (stopBoxOpened_) {
            recognitionMonitor().closeStopBox();
            // Cleared so that the destructor does not close the box a second time; a later
            // Japanese group can open a new one.
            stopBoxOpened_ = false;
        }
        // The block is allocated for the first server group and filled again for each further one;
        // the destructor frees it.
        if (request_ == nullptr) request_ = GlobalAlloc(GHND, sizeof(TxbRequest));
        if (request_ == nullptr || fillTxbRequest(request_, pageWidth_, pageHeight_, dpi_) != 0) return kBufferFull;
        const int result = txbRecognize(libraryState().callerWindow, first, count, request_, &areaCounter_,
                                        first->attr.language, recogOutput().engineFlags);
        takeTxbCounts(request_);
        return result;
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
            const AssemblyInput input{&figures_, colourImage_, layoutImage_, &areaCounter_, GetGBKLang() != 0};
            return assembleFldRecords(first, count, input) == 1 ? 0 : kBufferFull;
        }
        if (result == kStoppedByUser) {
            releaseLayoutLists();
            return kStoppedByUser;
        }
        // On the English path a missing gray image goes back to the caller without a warning; on
        // the Japanese path it is looked up in the table like the other codes.
        if (result == kGrayImageMissing && !japanese) return result;
        for (const EngineMessage& message : kEngineMessages) {
            if (message.result != result) continue;
            recognitionMonitor().showWarning(win::utf8ToSjis(message.text).c_str());
            // A plain failure is shown to the user but returned as 0, so the page goes on with the
            // next group. The other listed codes, such as -110, are shown and end the page.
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
    // One counter for the whole page: the server and the record assembly both receive its address,
    // so it carries over from group to group on either path.
    std::int16_t areaCounter_ = 0;
    bool stopBoxOpened_ = false;
    bool serverDocument_ = false;
    HGLOBAL request_ = nullptr;
    int pageWidth_ = 0, pageHeight_ = 0, dpi_ = 0;
};

}  // namespace

// Gives both engines the same gray page and enlargement for the lifetime of the object. Objects
// must not be nested, because the end of the inner one sets both engines to no page instead of
// restoring the outer page.
EngineSourcePage::EngineSourcePage(const CPICT_INFO* gray, double enlargement) {
    Rcg_SetSourcePage(gray, enlargement);
    setEnglishSourcePage(gray, enlargement);
}

EngineSourcePage::~EngineSourcePage() {
    Rcg_SetSourcePage(nullptr, 1.0);
    setEnglishSourcePage(nullptr, 1.0);
}

int checkPageSizeForServer(int width, int height, int dpi) {
    if (dpi <= 0) dpi = kDefaultResolution;
    // Only whole inches count, and the limits themselves are too large. At 400 dpi a page of 13599
    // by 9599 pixels is 33 by 23 inches, 838 by 584 mm, and passes; a side of 13600 pixels is 34
    // inches, 863 mm, and does not.
    const int widthMm = static_cast<int>((width / dpi) * kMmPerInch);
    const int heightMm = static_cast<int>((height / dpi) * kMmPerInch);
    const int longer = std::max(widthMm, heightMm), shorter = std::min(widthMm, heightMm);
    return longer < kLongestSideMm && shorter < kShortestSideMm ? 0 : kPageTooLarge;
}

int recognizeFldList(Fld* fields, int pageWidth, int pageHeight, LayoutResult* layoutResult,
                     const CPICT_INFO* colourImage, const CPICT_INFO* layoutImage, const CPICT_INFO* grayImage) {
    if (fields == nullptr) return 0;
    PageRun run(layoutResult, colourImage, layoutImage, grayImage);
    // This changes the caller's list, and it happens before the size check, so the fields stay
    // removed even when the page is then refused as too large.
    if (recogOutput().dropTextInFigures) run.setFigures(dropTextInFigures(fields));

    // Languages 1..2000 go to the multilingual server when it is there;
    // without it the English engine reads them.
    if (multilingualServerModule() == nullptr) bindMultilingualServer();
    if (multilingualServerModule() != nullptr && !recogOutput().englishForced && hasMultilingualField(fields)) {
        const int dpi = layoutImage != nullptr ? layoutImage->xDpi : 0;
        if (checkPageSizeForServer(pageWidth, pageHeight, dpi) != 0) return kPageTooLarge;
        if (const int started = run.startServerPage(pageWidth, pageHeight); started < 0) return started;
    }

    int result = 0;
    for (Fld* first = fields->next; first != fields;) {
        const GroupKey key = keyOf(*first);
        // The first field counts as a member without being tested, so each group holds at least
        // one field and the walk always moves on.
        int lastRow = 1, lastColumn = 1, count = 1;
        Fld* after = first->next;
        while (after != fields && joinsGroup(key, *after, lastRow, lastColumn)) {
            ++count;
            after = after->next;
        }
        result = run.dispatch(first, count);
        // Leaves before after is used again: when a stop was requested, finish has freed the
        // layout lists, and the records of this walk may be among them.
        if (result != 0) break;
        first = after;
    }
    return result;
}

}  // namespace ostrane
