// The program's recognise routine: collects the pages to recognise, asks
// about pages that already have a result, runs the recognition driver page
// by page and hands each page's records to the text document; and the three
// recognise commands (selected pages, all pages, the selected area) that set
// the busy mode around it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/packed_dib.h"          // for PackedDib
#include "base/vocabulary.h"              // for kJapaneseEngineMode
#include "document/text_page_file.h"     // for ZoneRectRecord
#include "recognition/recg_page_info.h"  // for RecgPageInfo
#include "recognition/recognize.h"       // for PageRunOptions
#include "textchar.h"                    // for TextChar, TextRect
#include "windef.h"                      // for HWND

namespace varnel::document {
class CDrawListDlg;
class COcrTxDoc;
}  // namespace varnel::document

namespace varnel::recognition {

// The result of a drag's recognition as the page writers take it.
struct DragPageResult {
    std::vector<TextChar> records;
    std::vector<TextRect> rects;
    int dpi = 0, width = 0, height = 0;
    // Asked for: the page image and its figure areas after the layout.
    bool withPicture = false;
    document::PackedDib picture;
    std::vector<TextRect> figures;
};

class CTxbAPI;

// Result codes of RecognizePages.
enum RecognizeResult : int {
    kRecognizeDone = 0,
    kRecognizeFailed = -1,
    kRecognizeCancelled = 99,
};

// Answers of the re-recognition question.
enum RerecognitionChoice : int {
    kChoiceNone = 0,  // the page has no result yet: a new text page
    kChoiceOverwrite = 1,
    kChoiceAdd = 2,
    kChoiceSkip = 3,
    kChoiceCancel = -1,
};

// The settings a page run reads (the main frame's settings profile).
struct RecognitionSettings {
    int engineMode = kJapaneseEngineMode;
    int asianLanguage = 0;          // 1 simplified, 2 traditional Chinese, 3 Korean
    bool remainLayout = false;      // "RemainLayout": the page keeps its areas after a run
    int templateMode = 0;
    int templateIndex = -1;
    std::string templateFolder;
    bool halfWidth = false;         // "半角字種"
    std::string halfWidthSymbols;   // double-byte Shift-JIS symbols
    bool automation = false;
    int convertToSingleByte = 0;    // automation property "Conv2SingleByteChar"
    bool mixedEuropean = false;     // the mixed-European option
    int mixingValue = 2;            // its mode 0-3
    // "認識言語の日英自動設定": each area of a Japanese page whose letters are
    // Latin is read in the European language of layoutOption.
    bool autoLanguage = false;
    bool indentSplit = false;       // "ｲﾝﾃﾞﾝﾄ分割"
    int lineEndHyphen = 0;          // "行末ﾊｲﾌﾝ処理"
    int ignoreTextInImage = 0;
    int minCharSize = 0;
    int maxCharSize = 0;
    int lowQuality = 0;
    int slantRecog = 0;
    int engineLevel = 2;            // "JEngineLevel"
    bool colourBased = false;       // "ColorbaseRecog"
    int englishEngine = 0;          // "EngOCR"
    int europeanMultiLanguage = 0;  // "欧文マルチ言語"
    int layoutOption = 0;           // "LayoutRcgEMode"
    int classifyTypeface = 0;       // "DoRcgFont"
    int standardResolution = 400;   // "画像ﾀｲﾌﾟ": dpi of images that carry none
    bool captionMerge = true;       // "LayoutCaptionMerge"
    // The ruby marks of inserted ruby, in Shift-JIS as the library takes
    // them: the characters that count as ruby, and the text before and after.
    std::string rubyTargets;
    std::string rubyStart = "(";
    std::string rubyEnd = ")";
    int rubyCharKind = kRubyKana;   // "ルビ文字種"
};

// The page being recognised as the picture window holds it: making a page
// current, filling the request from its image and areas, and what happens to
// the areas after the run.
class RecognitionPageSource {
public:
    virtual ~RecognitionPageSource() = default;
    // Keeps the current page's image and layout state in the page store.
    virtual void storeCurrentPage() = 0;
    // Makes the page current; false when it cannot be shown.
    virtual bool showPage(int pageId) = 0;
    // Fills the image fields, the area attributes and the field list of the
    // current page (only the selected areas when selectedOnly). False when
    // there is no page to recognise.
    virtual bool prepareRequest(RecgPageInfo& page, bool selectedOnly) = 0;
    // Whether the page is in colour (colour-based recognition).
    virtual bool pageInColour() const = 0;
    // The picture fitted to its window: the zoom divisor the run draws at.
    virtual int fitZoomDivisor() = 0;
    virtual HWND window() const = 0;
    // Figure areas of the current page, handed to the text document.
    virtual std::vector<document::ZoneRectRecord> figureAreas() = 0;
    // After the run: with keepLayout the areas are read back from the page's
    // field file, else the areas are reset (the layout history is kept).
    virtual void afterRun(bool keepLayout) = 0;
    // The recognition areas the user set on the current page, and removing
    // them all.
    virtual bool hasAreas() const = 0;
    virtual void resetAreas() = 0;
    // No area stays selected, and the page is shown again at once.
    virtual void clearAreaSelection() = 0;
    // The page is being deleted: what the source holds of it goes unsaved,
    // so that a page added later under its number starts afresh.
    virtual void pageDeleted(int pageId) = 0;
};

// What the routine asks of the application and its main window.
class RecognitionHost {
public:
    virtual ~RecognitionHost() = default;
    virtual const RecognitionSettings& settings() const = 0;
    // Messages appear only while the application shows them.
    virtual bool messagesShown() const = 0;
    virtual void showMessage(const std::string& text) = 0;
    // The re-recognition question: a RerecognitionChoice (never kChoiceNone).
    virtual int askRerecognition(const std::string& text, bool allowSkip) = 0;
    // OK/Cancel question; true for OK.
    virtual bool confirm(const std::string& text) = 0;
    // 10 MB free for the page's files; false after its message when short.
    virtual bool checkDiskSpace(unsigned megabytes) = 0;
    virtual void saveRecoveryCheckpoint() = 0;
    // The pages selected in the page list (pages on hold and pages without
    // image left out), in list order.
    virtual std::vector<std::int16_t> selectedPages() = 0;
    virtual void selectPages(std::span<const std::int16_t> ids) = 0;
    // The text document, created when there is none; null when it cannot be.
    virtual document::COcrTxDoc* textDocument() = 0;
    // The page made current has a result: the text document shows it, so
    // that a new result can replace it or go behind it.
    virtual void showPageText(int pageId) = 0;
    // Before a page: the text overlay off, the picture window on top.
    virtual void beforePage(int pageId) = 0;
    // The page is done: the page list shows it.
    virtual void pageRecognised(int pageId) = 0;
    // After a page with records: the text window shown (unless no window change).
    virtual void showRecognisedText(int pageId, bool noWindowChange) = 0;
    // The page being read (from 1) of the run's pages, for the progress display.
    virtual void reportProgress(int page, int total) = 0;
    // The folder-watch log, when it is on.
    virtual void writeWatchLog(const std::string& line) = 0;
};

// One call's arguments.
struct RecognizeRequest {
    int mode = 0;               // 1: mark pages recognised in the current automatic run
    bool areaOnly = false;      // the selected areas of the current page
    int noRepaint = 1;
    bool allPages = false;      // all unprocessed pages
    const std::vector<std::int16_t>* list = nullptr;  // the caller's pages
    bool noWindowChange = false;
};

// Which pages a multilingual run reads.
enum class MultilingualPages { kCurrent, kUnrecognised, kList, kSelected };

class PageRecognition {
public:
    PageRecognition(CRecognize& driver, document::CDrawListDlg& pages, RecognitionPageSource& source,
                    RecognitionHost& host);

    // The picture window takes the place of the page store's pages.
    void setSource(RecognitionPageSource& source) { source_ = &source; }

    int RecognizePages(const RecognizeRequest& request);
    // Layout only, of the selected pages or of all unprocessed ones: true
    // when the last page handled was laid out.
    bool AnalyzeLayout(bool allPages);
    // Reads pages through the multilingual library in the European or Asian
    // engine mode: true when the last page handled was read and no image was
    // too large.
    bool RecognizeMultilingual(CTxbAPI& bridge, MultilingualPages which,
                               const std::vector<std::int16_t>* list = nullptr);
    // Reads every area of the current page for a drag of its text to another
    // program: the text (UTF-8, lines ended by CR LF), empty when the page
    // gave none or could not be read. The text document is left alone. With
    // layout, it also receives the records (their lines' rectangle ranges
    // marked), the character rectangles and the page's geometry.
    std::string RecognizeForDragDrop(DragPageResult* layout = nullptr);
    // Removes the recognition areas of every page (the engine changed): the
    // current page is shown again afterwards.
    void ClearAllRecognitionAreas();
    // Lays out the areas drawn while layout waited (template creation) on
    // every page that has areas: the pages of the page list (allPages) or
    // the unprocessed ones. True when the last page handled was laid out;
    // the current page is shown again afterwards.
    bool LayoutPendingAreas(bool allPages);

private:
    // Builds the list and the re-recognition choice; false ends the call
    // with result (cancelled, or nothing to do).
    bool collectPages(const RecognizeRequest& request, std::vector<std::int16_t>& ids, int& choice, int& result);
    void applySettings(RecgPageInfo& page, std::string& halfWidthList);
    int pageLanguage(const RecgPageInfo& page) const;
    // Lays out the page shown, as prepareRequest gives it, with the
    // settings and the template step; it keeps its areas whatever the
    // result and none stays selected.
    enum LayoutOutcome { kNoRequest = -1, kNotLaidOut = 0, kLaidOut = 1 };
    int layoutShownPage();
    // The page-run options of the settings (template, engines, layout).
    PageRunOptions runOptions() const;
    // Layout of the prepared page after the template step of the settings;
    // true when laid out.
    bool layoutPreparedPage(RecgPageInfo& page);

    CRecognize& driver_;
    document::CDrawListDlg& pages_;
    RecognitionPageSource* source_;
    RecognitionHost& host_;
};

// One end-of-area record (and the page's whole rectangle) for a page whose
// recognition gave no characters; the record count, 1.
int FillEmptyPageResult(RecgPageInfo& page);

// The texts of the routine.
inline constexpr char kTextAllPagesDone[] =
    "すべての画像が認識済みまたは認識保留状態です。\n再認識を行いますか？";
inline constexpr char kTextNoSelectedPage[] =
    "現在選択されている画像は認識保留状態か、または有効な画像ではありません。";
inline constexpr char kTextSomeRecognised[] =
    "選択された画像の中には既に認識済みの画像があります。\n再度認識し、認識結果を上書き／追加しますか？";
inline constexpr char kTextRecognitionFailed[] = "認識に失敗しました。";
inline constexpr char kTextLayoutAllDone[] =
    "すべての画像が認識済みまたは認識保留状態です。\n未レイアウト画像のレイアウト処理を行いますか？";
inline constexpr char kTextAlreadyLaidOut[] =
    "設定されている範囲はすでにレイアウト解析済みです。\n新しい範囲を設定してください。";
inline constexpr char kTextTooLargeOne[] =
    "欧米語認識できる画像のサイズはA3（297×420mm）の300dpiまでとなっています。\n"
    "この画像はサイズを超えている為認識する事ができませんでした。";
inline constexpr char kTextTooLargeSeveral[] =
    "画像サイズが制限を越えた画像がありました。\nそれらの画像は認識する事ができませんでした。\n"
    "欧米語認識できる画像のサイズはA3（297×420mm）の300dpiまでとなっています。";
inline constexpr char kTextAllRecognised[] = "全ての画像が認識済みです。";
inline constexpr char kTextClearingAreas[] = "認識エンジン切替の為、認識範囲削除を行います。";
inline constexpr char kTextLayingOutPending[] = "未レイアウト領域の処理を行っています。";
inline constexpr char kTextTooLargeLog[] = "画像サイズが制限を越えたため認識することができませんでした。";

}  // namespace varnel::recognition
