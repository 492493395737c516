#include "document/text_document.h"

#include <algorithm>

#include "base/vocabulary.h"  // for kAsianEngineMode
#include "document/layout_engine.h"    // for LayoutEngine
#include "document/page_results.h"     // for COcrResultParserBase
#include "document/page_store.h"       // for CDrawListDlg
#include "document/table_file.h"       // for WriteFlaFile
#include "document/text_page_store.h"  // for CTextPage
#include "document/text_records.h"     // for MarkLineRectRanges

namespace varnel::document {

namespace {

constexpr char kTextFullText[] = "テキストが一杯になりました。認識結果の一部は追加できません。";
// Languages below this code are Japanese and English, whose mark bytes the
// Japanese engine run clears.
constexpr int kFirstOtherLanguage = 3;
// Character sets of a new page's display fonts until the view sets its own:
// Japanese for the plain display and the Japanese editor font, Western for
// the Western one.
constexpr std::int16_t kCharsetJapanese = 128;
constexpr std::int16_t kCharsetWestern = 0;
// charSize the document gives every record it takes.
constexpr std::int16_t kDocumentCharSize = 10;

// The display fonts of a page that has none of its own yet: the view gives
// it the settings' font (or, in a multilingual mode, the library's result
// font) when it shows the page.
void resetPageFonts(TextPageHeader& header) {
    for (TextPageFont& font : header.fonts) font = TextPageFont{};
    header.fonts[0].charset = header.fonts[1].charset = kCharsetJapanese;
    header.fonts[2].charset = kCharsetWestern;
    header.font1Height = 0;
    header.pointSize = 0;
}

TextChar endRecord() {
    TextChar end{};
    end.codeByte = kTextEnd;
    return end;
}

bool isControl(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }

}  // namespace

COcrTxDoc::COcrTxDoc(TextDocumentHost& host, CDrawListDlg& pages, CTextPage& textPages, LayoutEngine& engine)
    : host_(host), pages_(pages), textPages_(textPages), engine_(engine) {
    records_.reserve(kMaxTextRecords);
}

BOOL COcrTxDoc::OnNewDocument() {
    records_.assign(1, endRecord());
    rects_.clear();
    header_ = TextPageHeader{};
    header_.recordCount = 1;
    header_.inputMode = kInputModeJapanese;
    resetPageFonts(header_);
    modified_ = false;
    if (view_) view_->PageChanged();
    return CDocument::OnNewDocument();
}

int COcrTxDoc::SavePageText() {
    if (!view_ || textPages_.GetCurrentTextPage() <= 0) return 1;
    view_->StoreState();
    header_.recordCount = static_cast<std::int16_t>(records_.size());
    return textPages_.SaveCurrentTextPage(header_, records_, rects_);
}

int COcrTxDoc::ChangeCurrentTextPage(int number) {
    if (view_) view_->StoreState();
    header_.recordCount = static_cast<std::int16_t>(records_.size());
    return textPages_.ChangeCurrentTextPage(header_, records_, rects_, number);
}

int COcrTxDoc::InsertRecognitionResult(std::span<const TextChar> text, std::span<const TextRect> rects, int pageId,
                                       std::span<const ZoneRectRecord> zones, int language, int resolution,
                                       int mode, const std::vector<std::int16_t>* values) {
    if (!view_) return 0;
    SavePageText();
    // A page without a text page yet takes the result as a new page, so that
    // no result is reported as written while it went nowhere.
    if (mode != kInsertNewPage && pages_.GetResultPageNumber(pageId) <= 0) mode = kInsertNewPage;
    const bool appending = mode == kInsertAppend;
    const int base = appending ? static_cast<int>(rects_.size()) : 0;

    // The incoming records with the line records carrying their rectangle range.
    std::vector<TextChar> in(text.begin(), text.end());
    std::int16_t languageFlag = kInputModeJapanese;
    for (const TextChar& r : in)
        if (!isControl(r, kTextLineBoundary) && !isControl(r, kTextAreaEnd) && r.rectIndex != 0)
            languageFlag = r.rectIndex < 0 ? 0 : kInputModeJapanese;
    const bool clearMarks =
        host_.engineMode() == kJapaneseEngineMode && host_.recognitionLanguage() < kFirstOtherLanguage;
    MarkLineRectRanges(in, base, clearMarks);
    for (TextChar& r : in) r.charSize = kDocumentCharSize;

    // What fits: the page holds kMaxTextRecords records with its end record.
    // An overlong result is cut after its last area end that fits, in every
    // mode, so a page never passes its capacity.
    const int h = appending ? static_cast<int>(records_.size()) : 1;
    int n = static_cast<int>(in.size());
    if (n > kMaxTextRecords - h) {
        if (appending) message(kTextFullText, MessageIcon::kInformation);
        int cut = 0;
        for (int i = kMaxTextRecords - h - 1; i >= 0; --i) {
            if (isControl(in[static_cast<std::size_t>(i)], kTextAreaEnd)) {
                cut = i + 1;
                break;
            }
        }
        n = cut;
    }
    in.resize(static_cast<std::size_t>(n));
    in.push_back(endRecord());

    std::size_t rectCount = rects.size();
    if (appending) {
        int areaBase = -1;
        for (const TextChar& r : records_) areaBase = std::max<int>(areaBase, r.areaNo);
        for (TextChar& r : in) {
            if (isControl(r, kTextLineBoundary) || isControl(r, kTextAreaEnd)) {
                r.areaNo = static_cast<std::int16_t>(r.areaNo + areaBase);
            } else if (r.rectIndex > 0) {
                r.rectIndex = static_cast<std::int16_t>(r.rectIndex + base);
            } else if (r.rectIndex < 0) {
                r.rectIndex = static_cast<std::int16_t>(r.rectIndex - base);
            }
        }
        records_.resize(records_.empty() ? 0 : records_.size() - 1);  // over the old end record
        records_.insert(records_.end(), in.begin(), in.end());
        if (rects_.size() + rectCount > static_cast<std::size_t>(kMaxTextRecords))
            rectCount = static_cast<std::size_t>(kMaxTextRecords) - std::min(rects_.size(), std::size_t{kMaxTextRecords});
    } else {
        records_ = std::move(in);
    }
    AppendCharRects(rects.first(rectCount), mode);

    header_.recordCount = static_cast<std::int16_t>(records_.size());
    header_.pageId = static_cast<std::uint16_t>(pageId);
    // A new or replaced text is shown from its start, without the caret,
    // selection and scroll position of the page shown before it.
    if (!appending) {
        header_.caret = header_.selectionStart = header_.selectionEnd = 0;
        header_.firstVisibleLine = 0;
        // A result of the Japanese engines starts with Japanese fonts: their
        // character set decodes the page's codes, and the page shown before
        // may be of another script (a Korean page of the Asian mode). The
        // multilingual modes give the page the library's result font.
        if (host_.engineMode() == kJapaneseEngineMode) resetPageFonts(header_);
    }
    header_.inputMode = languageFlag;
    header_.engineNumber = static_cast<std::int16_t>(language);
    if (view_) view_->PageChanged();

    int result = 0;
    switch (mode) {
    case kInsertNewPage:
        textPages_.AddTextPage(pageId);
        result = textPages_.SaveTextPage(header_, records_, zones, rects_, values);
        break;
    case kInsertOverwrite:
        textPages_.SelectTextPageOfPage(pageId);
        result = textPages_.SaveTextPage(header_, records_, zones, rects_, values);
        break;
    default: {
        textPages_.SelectTextPageOfPage(pageId);
        std::vector<ZoneRectRecord> joined;
        if (textPages_.LoadZoneRecords(joined, static_cast<int>(zones.size())) < 0) return 0;
        joined.insert(joined.end(), zones.begin(), zones.end());
        result = textPages_.SaveTextPage(header_, records_, joined, rects_, values);
        break;
    }
    }

    const int tableLanguage = host_.engineMode() == kAsianEngineMode ? language : 0;
    if (!textPages_.WriteTableFile(engine_, appending, tableLanguage, resolution)) return 0;
    std::string areaPath;
    if (textPages_.GetAreaFilePath(areaPath, 0)) WriteFlaFile(areaPath, engine_.currentFields(), appending);
    modified_ = true;
    if (view_) view_->PageChanged();
    return result;
}

int COcrTxDoc::AppendCharRects(std::span<const TextRect> rects, int mode) {
    std::vector<TextRect> incoming(rects.begin(), rects.end());
    std::size_t start = 0;
    if (mode == kInsertAppend) {
        start = rects_.size();
        // A zero placeholder would end the count of rectangles in use at the seam.
        if (!incoming.empty() && incoming[0].left == 0 && incoming[0].top == 0 && incoming[0].right == 0 &&
            incoming[0].bottom == 0)
            incoming[0] = {1, 1, 1, 1};
    }
    rects_.resize(start);
    rects_.insert(rects_.end(), incoming.begin(), incoming.end());
    return 1;
}

int COcrTxDoc::AddCharRect(const TextRect& rect) {
    // Unused entries behind the ones in use are taken first; index 0 is
    // the placeholder no character points to.
    std::size_t index = static_cast<std::size_t>(std::max(CountCharRects(rects_), 1));
    if (rects_.empty()) rects_.push_back({0, 0, 0, 0});
    if (index < rects_.size()) rects_[index] = rect;
    else {
        index = rects_.size();
        rects_.push_back(rect);
    }
    return static_cast<int>(index);
}

void COcrTxDoc::OpenRestoredTextPages(int count, int current) {
    if (!view_) return;
    textPages_.SetTextPageCount(static_cast<std::int16_t>(count));
    textPages_.LoadTextPageForView(header_, records_, current, rects_, nullptr);
    view_->PageChanged();
}

int COcrTxDoc::loadPage(std::vector<TextChar>& records, std::vector<TextRect>* rects,
                        std::vector<std::int16_t>* values, int number) {
    if (!view_) return 0;
    SavePageText();
    if (number == 0) number = textPages_.GetCurrentTextPage();
    if (number <= 0 || number > textPages_.GetTextPageCount()) return -1;
    TextPageHeader header{};
    const int rectCount = textPages_.LoadTextPage(header, records, number, rects, values);
    if (rectCount < 0 || (rects && rectCount == 0)) {
        records.clear();
        if (rects) rects->clear();
        return 0;
    }
    return header.recordCount;
}

int COcrTxDoc::LoadTextPageRecords(std::vector<TextChar>& records, int number) {
    return loadPage(records, nullptr, nullptr, number);
}

int COcrTxDoc::LoadTextPageWithRects(std::vector<TextChar>& records, std::vector<TextRect>& rects,
                                     std::vector<std::int16_t>& values, int number) {
    return loadPage(records, &rects, &values, number);
}

int COcrTxDoc::FindColumnGutter(const std::string& tableFilePath) const {
    std::vector<FltAreaRecord> areas;
    if (LoadFltAreaRecords(areas, tableFilePath) <= 0) return 0;
    return FindColumnGutter(areas);
}

int COcrTxDoc::FindColumnGutter(std::span<const FltAreaRecord> areas) const {
    if (areas.empty()) return 0;
    TextRect u{areas[0].left, areas[0].top, areas[0].right, areas[0].bottom};
    for (const FltAreaRecord& a : areas) {
        u.left = std::min(u.left, a.left), u.top = std::min(u.top, a.top);
        u.right = std::max(u.right, a.right), u.bottom = std::max(u.bottom, a.bottom);
    }
    const int w = u.right - u.left;
    if (w <= 0) return 0;
    // Text height over every column of the page's extent.
    std::vector<long long> columns(static_cast<std::size_t>(w), 0);
    for (const FltAreaRecord& a : areas) {
        if (a.classLetter != 'd') continue;
        for (int x = std::max(a.left, u.left); x < std::min(a.right, u.right); ++x)
            columns[static_cast<std::size_t>(x - u.left)] += a.bottom - a.top + 1;
    }
    // The widest empty band that ends before a text column.
    int run = 0, longest = 0, end = 0;
    for (int x = 0; x < w; ++x) {
        if (columns[static_cast<std::size_t>(x)] < 1) {
            ++run;
            continue;
        }
        if (run > longest) longest = run, end = x;
        run = 0;
    }
    // Without an empty band there is no gutter: splitting would cut every line.
    if (end == 0) return 0;
    const int middle = end - longest / 2;
    return middle > w / 3 && middle < 2 * w / 3 ? u.left + middle : 0;
}

bool COcrTxDoc::GetPageTextForSpeech(std::vector<SpokenText>& out) {
    SavePageText();
    std::string path, tablePath;
    if (!textPages_.GetTextFilePath(path, 0)) return false;
    // The table file gives each area the language it was read in.
    textPages_.GetTableFilePath(tablePath, 0);
    COcrResultParserBase parser;
    if (parser.ParsePage(path, tablePath) <= 0) return false;
    constexpr int kEnglish = 1033, kJapanese = 1041;
    const auto add = [&out](const OcrResultItem& item) {
        std::u16string text = item.text;
        std::erase(text, u'\n');
        if (text.empty()) return;
        const bool latin = item.kind == kItemLatinText || item.kind == kItemLatinCell;
        out.push_back({text + u" ", latin ? kEnglish : kJapanese});
    };
    const auto& items = parser.items();
    for (std::size_t i = 0; i < items.size();) {
        const OcrResultItem& item = items[i];
        if (item.kind >= kItemCell && item.kind <= kItemVerticalCell) {
            int rows = 0, columns = 0;
            parser.GetTableSize(item.areaNumber, rows, columns);
            for (int row = 1; row <= rows; ++row)
                for (int column = 1; column <= columns; ++column) {
                    OcrResultItem cell;
                    if (parser.FindCell(cell, item.areaNumber, row, column)) add(cell);
                }
            const int table = item.areaNumber;
            while (i < items.size() && items[i].isCellOf(table)) ++i;
            continue;
        }
        if (item.kind <= kItemVerticalText) add(item);
        ++i;
    }
    return true;
}

int CountCharRects(std::span<const TextRect> rects) {
    if (rects.empty()) return 0;
    std::size_t i = 1;
    while (i < rects.size() && rects[i].bottom > 0) ++i;
    return static_cast<int>(i);
}

}  // namespace varnel::document
