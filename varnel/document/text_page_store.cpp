/*
 * Turns text page numbers into file paths and reads, rewrites or deletes the files behind them. A
 * number goes through pageIdOf to a page id and through pagePath to a path; loading then decodes
 * the bytes into a TextPageContent, and saving encodes one back. The methods share current_ and
 * count_, and a text page's number changes when a page before it gains or loses its result, so a
 * number must not be kept across such a call. Font changes go through rewriteHeaders, which
 * patches the header inside each file. Failure is 0 in some methods and -1 in others.
 */
#include "document/text_page_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "document/document_host.h"  // for DocumentHost
#include "document/page_store.h"     // for CDrawListDlg, kPathBytes
#include "document/table_file.h"     // for WriteFltFile
#include "document/text_records.h"   // for SjisFittingLength
#include "files.h"                   // for win::joinPath

namespace varnel::document {

namespace {

constexpr char kTextFolder[] = "TEXT";
constexpr char kTableFolder[] = "FLT";
constexpr char kAreaFolder[] = "FLA";
constexpr char kTextFileStem[] = "TEXT";
// Charsets of the multilingual mode's Asian fonts.
constexpr std::int16_t kCharsetSimplifiedChinese = 134;
constexpr std::int16_t kCharsetTraditionalChinese = 136;
constexpr std::int16_t kCharsetKorean = 129;

std::string cannotCreateText(const std::string& path) { return "ファイルが作成できません。 " + path; }
constexpr char kCannotWriteText[] = "ファイルが書き込めません。";

// Computes a * b / c in 64 bits, so the product cannot overflow. For a positive c, halves round
// away from zero: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -4. A zero c gives -1.
int mulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = (product < 0) != (c < 0) ? -std::abs(c) / 2 : std::abs(c) / 2;
    return static_cast<int>((product + half) / c);
}

void applyFont(TextPageFont& font, const TextPageFontChoice& choice) {
    // The face is cut at a character boundary to fit with its terminator,
    // so that a long double-byte name never ends in half a character.
    std::memset(font.face, 0, sizeof font.face);
    // At most 31 of the 32 bytes are filled, so the memset above also supplies the terminator.
    std::memcpy(font.face, choice.face.data(), SjisFittingLength(choice.face, sizeof font.face));
    font.charset = choice.charset;
    font.weight = choice.weight;
    font.italic = choice.italic;
}

}  // namespace

// Both arguments are held by reference and must outlive this object.
CTextPage::CTextPage(CDrawListDlg& pages, DocumentHost& host) : pages_(pages), host_(host) {}

std::int16_t CTextPage::SelectTextPageOfPage(int pageId) {
    current_ = static_cast<std::int16_t>(pages_.GetResultPageNumber(pageId));
    return current_;
}

// The host is told of the result before the number is looked up, because numbers run only over
// pages that have a result.
int CTextPage::AddTextPage(int pageId) {
    ++count_;
    host_.addPageResult(pageId);
    SelectTextPageOfPage(pageId);
    return 1;
}

// Gives -1 when number is 0 or below and there is no current page either.
int CTextPage::pageIdOf(int number) const {
    if (number <= 0) number = current_;
    if (number <= 0) return -1;
    return pages_.GetResultPageIdByNumber(number);
}

// Assigns out only on success, so after a 0 the caller's string is as it was. The id is padded to
// four digits but not cut: 7 gives TEXT.0007 and 12345 gives TEXT.12345.
int CTextPage::pagePath(std::string& out, int number, const char* folder, const char* extension) const {
    const int id = pageIdOf(number);
    if (id <= 0) return 0;
    char name[64];
    std::snprintf(name, sizeof name, "%s.%04d%s", kTextFileStem, id, extension);
    std::string path = win::joinPath(pages_.workFolder(), std::string(folder) + "/" + name);
    // A path of exactly kPathBytes is refused too, which leaves room for a terminator.
    if (path.size() >= kPathBytes) return 0;
    out = std::move(path);
    return 1;
}

int CTextPage::GetTextFilePath(std::string& out, int number) const { return pagePath(out, number, kTextFolder, ""); }
int CTextPage::GetTableFilePath(std::string& out, int number) const {
    return pagePath(out, number, kTableFolder, ".flt");
}
int CTextPage::GetAreaFilePath(std::string& out, int number) const {
    return pagePath(out, number, kAreaFolder, ".fla");
}

// The message here is for a decoding error only; a file that cannot be read gives false without
// one, even with report set.
bool CTextPage::readPage(const std::string& path, TextPageContent& page, bool report) const {
    Bytes file;
    if (readWholeFile(path, file) != FileResult::kOk) return false;
    const TextPageError error = decodeTextPage(file, page);
    if (error == TextPageError::kNone) return true;
    if (report) host_.showMessage(unreadableTextPageText(path, error), MessageIcon::kError);
    return false;
}

// Without a current page nothing is written and the result is still 1. A null values stores an
// empty value list.
int CTextPage::SaveTextPage(const TextPageHeader& header, std::span<const TextChar> records,
                            std::span<const ZoneRectRecord> zones, std::span<const TextRect> rects,
                            const std::vector<std::int16_t>* values) {
    if (current_ <= 0) return 1;
    std::string path;
    if (!GetTextFilePath(path, current_)) {
        host_.showMessage(cannotCreateText(path), MessageIcon::kError);
        return 0;
    }
    // Checked before encoding because the file keeps its counts in signed 16 bits, which both
    // limits fit.
    if (zones.size() > kMaxZonesPerPage || rects.size() > kMaxTextRecords || records.size() > kMaxTextRecords ||
        (values && values->size() != rects.size())) {
        host_.showMessage(kCannotWriteText, MessageIcon::kError);
        return 0;
    }
    TextPageContent page;
    page.zones.assign(zones.begin(), zones.end());
    page.rects.assign(rects.begin(), rects.end());
    if (values) page.values = *values;
    page.header = header;
    page.records.assign(records.begin(), records.end());
    switch (saveWholeFile(path, encodeTextPage(page))) {
    case FileResult::kOk: return 1;
    case FileResult::kCannotOpen: host_.showMessage(cannotCreateText(path), MessageIcon::kError); return 0;
    default: host_.showMessage(kCannotWriteText, MessageIcon::kError); return 0;
    }
}

// The old file is decoded first, as its zones and values are not passed in and have to come from
// there. An unreadable old file therefore stops the save.
int CTextPage::SaveCurrentTextPage(const TextPageHeader& header, std::span<const TextChar> records,
                                   std::span<const TextRect> rects) {
    std::string path;
    TextPageContent page;
    Bytes old;
    if (!GetTextFilePath(path, current_) || readWholeFile(path, old) != FileResult::kOk ||
        decodeTextPage(old, page) != TextPageError::kNone || rects.size() > kMaxTextRecords ||
        records.size() > kMaxTextRecords) {
        host_.showMessage(std::string(kCannotWriteText) + " " + path, MessageIcon::kError);
        return 0;
    }
    page.rects.assign(rects.begin(), rects.end());
    page.header = header;
    page.records.assign(records.begin(), records.end());
    // If this gives 900 bytes and the old file had 1000, old bytes 900 to 999 are appended below.
    Bytes rewritten = encodeTextPage(page);
    // The file keeps its length: what lay beyond the new end stays.
    if (rewritten.size() < old.size()) rewritten.insert(rewritten.end(), old.begin() + rewritten.size(), old.end());
    if (saveWholeFile(path, rewritten) != FileResult::kOk) {
        host_.showMessage(std::string(kCannotWriteText) + " " + path, MessageIcon::kError);
        return 0;
    }
    return 1;
}

int CTextPage::LoadTextPage(TextPageHeader& header, std::vector<TextChar>& records, int number,
                            std::vector<TextRect>* rects, std::vector<std::int16_t>* values) {
    std::string path;
    TextPageContent page;
    // Decoding keeps the two buffer addresses it finds in the header, so the caller's are put in
    // first and come back with the copy below.
    page.header = header;
    if (!GetTextFilePath(path, number) || !readPage(path, page, true)) return -1;
    // For a page without rectangles the caller's list is left as it was; the returned 0 tells that
    // its contents are not this page's.
    if (rects && !page.rects.empty()) *rects = page.rects;
    if (values) *values = page.values;
    header = page.header;
    records = std::move(page.records);
    return static_cast<int>(page.rects.size());
}

int CTextPage::LoadTextPageForView(TextPageHeader& header, std::vector<TextChar>& records, int number,
                                   std::vector<TextRect>& rects, std::vector<std::int16_t>* values) {
    // Here a negative number means the last page, unlike in pageIdOf, where it means the current
    // one. If count_ is 0, the next line falls back to the current page.
    if (number < 0) number = count_;
    if (number == 0) number = current_;
    std::string path;
    TextPageContent page;
    page.header = header;
    if (!GetTextFilePath(path, number) || !readPage(path, page, true)) return 0;
    rects = std::move(page.rects);
    if (values) *values = page.values;
    header = page.header;
    records = std::move(page.records);
    // Set only after a successful read, so a failed load leaves the current page as it was.
    current_ = static_cast<std::int16_t>(number);
    return 1;
}

// Asking for the page that is already current returns 1 without reading, so edits in the caller's
// buffers survive. Otherwise the save must come before current_ moves, since SaveCurrentTextPage
// writes to the file current_ names.
int CTextPage::ChangeCurrentTextPage(TextPageHeader& header, std::vector<TextChar>& records,
                                     std::vector<TextRect>& rects, int number) {
    if (number < 1 || number > count_) return 0;
    if (number == current_) return 1;
    // Without a current page there is nothing to keep (and no file to rewrite).
    if (current_ > 0) SaveCurrentTextPage(header, records, rects);
    current_ = static_cast<std::int16_t>(number);
    LoadTextPageForView(header, records, number, rects, nullptr);
    return 1;
}

bool CTextPage::readNumbered(int number, TextPageContent& page) const {
    std::string path;
    return GetTextFilePath(path, number) && readPage(path, page, false);
}

// Counts figure and automatic zones together; 0 can also mean that the page could not be read.
int CTextPage::GetZoneCount(int number) const {
    TextPageContent page;
    if (!readNumbered(number, page)) return 0;
    return static_cast<int>(page.zones.size());
}

int CTextPage::GetFigureZones(std::vector<ZoneRectRecord>& out, int number) const {
    out.clear();
    TextPageContent page;
    if (!readNumbered(number, page)) return 0;
    out = FigureZones(page.zones);
    return static_cast<int>(out.size());
}

int CTextPage::GetAutomaticZones(std::vector<TextRect>& out, int number) const {
    out.clear();
    TextPageContent page;
    if (!readNumbered(number, page)) return 0;
    out = AutomaticZones(page.zones);
    return static_cast<int>(out.size());
}

int CTextPage::LoadZoneRecords(std::vector<ZoneRectRecord>& out, int extra) const {
    out.clear();
    std::string path;
    if (!GetTextFilePath(path, current_)) return -1;
    TextPageContent page;
    if (!readPage(path, page, false)) return 0;
    out = std::move(page.zones);
    // A negative extra must not reach the cast: with no zones, -1 would become the largest size_t
    // and reserve would throw.
    out.reserve(out.size() + static_cast<std::size_t>(std::max(extra, 0)));
    return static_cast<int>(out.size());
}

// Having no current page counts as success, as in SaveTextPage.
int CTextPage::WriteTableFile(LayoutEngine& engine, bool append, int language, int resolution) {
    if (current_ <= 0) return 1;
    std::string path;
    if (!GetTableFilePath(path, current_)) return 0;
    return WriteFltFile(path, language, append, resolution, engine, nullptr) == kFltOk ? 1 : 0;
}

// Leaves count_ and current_ alone; DeleteCurrentTextPage and DeleteTextPagesOfPages correct them
// after a success, and any new caller has to do the same.
int CTextPage::DeleteTextPage(int number) {
    std::string textPath, tablePath, areaPath;
    if (!GetTextFilePath(textPath, number)) return 0;
    GetTableFilePath(tablePath, number);
    GetAreaFilePath(areaPath, number);
    // The page store named the file, so its id is the page's; the id in the
    // file's header is not trusted, since a damaged header would take
    // another page's result away.
    const int pageId = pageIdOf(number);
    // With an error_code, remove reports failure by its result instead of throwing. Only the text
    // file decides the outcome; a page may lack a table or area file.
    std::error_code error;
    const bool deleted = std::filesystem::remove(textPath, error);
    std::filesystem::remove(tablePath, error);
    std::filesystem::remove(areaPath, error);
    if (!deleted) return 0;
    if (pageId > 0) host_.removePageResult(pageId);
    return 1;
}

int CTextPage::DeleteCurrentTextPage() {
    if (!DeleteTextPage(current_)) return -1;
    --count_;
    current_ = -1;
    return count_;
}

// Each number is looked up inside the loop, because every deletion renumbers the pages behind it.
int CTextPage::DeleteTextPagesOfPages(std::span<const std::int16_t> pageIds) {
    for (auto it = pageIds.rbegin(); it != pageIds.rend(); ++it) {
        const int number = pages_.GetResultPageNumber(*it);
        // This skip is essential: DeleteTextPage would take a number of 0 or below as the current
        // page and delete that one.
        if (number <= 0) continue;
        const bool wasCurrent = number == current_;
        if (!DeleteTextPage(number)) continue;
        --count_;
        // With page 5 current, deleting page 3 makes it page 4, and deleting page 5 leaves no
        // current page.
        if (wasCurrent) current_ = -1;
        else if (current_ > number) --current_;  // the pages behind it moved up one number
    }
    return 1;
}

// Runs change on pages 1 to count_ and saves those for which it returns true. It stops with 0 at
// the first page that fails; pages before it keep their new headers.
int CTextPage::rewriteHeaders(const std::function<bool(TextPageHeader&)>& change) {
    for (int number = 1; number <= count_; ++number) {
        std::string path;
        Bytes file;
        TextPageContent page;
        if (!GetTextFilePath(path, number) || readWholeFile(path, file) != FileResult::kOk ||
            decodeTextPage(file, page) != TextPageError::kNone)
            return 0;
        if (!change(page.header)) continue;
        // Only the header changes: write it over its place in the old bytes.
        const std::size_t headerAt = kTextPageReservedBytes + 2 + kZoneRecordBytes * page.zones.size() + 2 +
                                     16 * page.rects.size() + 2 + 2 * page.values.size();
        Bytes header;
        ByteWriter writer(header);
        writeTextPageHeader(writer, page.header);
        std::copy(header.begin(), header.end(), file.begin() + static_cast<std::ptrdiff_t>(headerAt));
        if (saveWholeFile(path, file) != FileResult::kOk) return 0;
    }
    return 1;
}

int CTextPage::ApplyFontsToAllPages(const TextPageFontChoice fonts[3], int pointSize, int verticalDpi) {
    // A height of -13 at 96 dpi gives -936 / 96, rounded to -10, and so 10 points. A zero
    // verticalDpi ends as 1 point.
    if (pointSize < 1) pointSize = -mulDiv(fonts[0].height, 72, verticalDpi);
    return rewriteHeaders([&](TextPageHeader& h) {
        for (int i = 0; i < 3; ++i) {
            if (fonts[i].face.empty()) continue;
            applyFont(h.fonts[i], fonts[i]);
            // The header has one height and one point size, both belonging to the first font; if
            // that font's face is empty, they stay as they are.
            if (i == 0) {
                h.font1Height = fonts[0].height;
                h.pointSize = pointSize;
            }
        }
        return true;
    });
}

// The charset of a page's first font chooses the new font and the second slot that receives it.
// Pages with another charset, or whose chosen font has no face, are not written.
int CTextPage::ApplyAsianFontsToAllPages(const TextPageFontChoice& simplified, const TextPageFontChoice& traditional,
                                         const TextPageFontChoice& korean, int pointSize, int verticalDpi) {
    return rewriteHeaders([&](TextPageHeader& h) {
        const TextPageFontChoice* font = nullptr;
        int second = 0;
        switch (h.fonts[0].charset) {
        case kCharsetSimplifiedChinese: font = &simplified, second = 2; break;
        case kCharsetTraditionalChinese: font = &traditional, second = 1; break;
        case kCharsetKorean: font = &korean, second = 2; break;
        default: return false;
        }
        if (font->face.empty()) return false;
        // This also replaces the charset tested above, so each choice must carry its own
        // language's charset or a later call will not recognise the page.
        applyFont(h.fonts[0], *font);
        applyFont(h.fonts[second], *font);
        h.font1Height = font->height;
        h.pointSize = pointSize < 1 ? -mulDiv(font->height, 72, verticalDpi) : pointSize;
        return true;
    });
}

}  // namespace varnel::document
