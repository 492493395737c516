/*
 * Carries out what an automation client asks: it reads in pages, starts layout and recognition,
 * answers the recognised text, and reads or changes settings, areas and windows. Work on the
 * program goes through the frame context, the automation frame and the recognition workspace,
 * which can be missing. Queries about lines, character rectangles and tables read a copy of the
 * current page's records, so SetupTextLineInfo, SetupResultRect or SetupCellinfo has to run first,
 * and again after the page or its text changes. The three setups share that copy, and each
 * replaces the characters of the one before.
 */
#include "app/automation_object.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>

#include "app/automation_frame.h"
#include "app/docuworks_commands.h"   // for RefuseDocuWorksDocument
#include "app/frame_context.h"
#include "app/picture_window.h"       // for SaveShownPageImage
#include "app/recognition_workspace.h"
#include "app/vnl_ocr_app.h"
#include "base/command_ids.h"
#include "base/file_helpers.h"        // for GetFileKindByExtension
#include "base/folders.h"             // for GetAppFolderPath
#include "base/save_formats.h"        // for FileKind
#include "base/settings_profile.h"
#include "base/frame_services.h"      // for LanguageCodeToCommandId
#include "base/replace_list_file.h"   // for IsReplaceListPath
#include "document/page_results.h"    // for ReadPageTextWide
#include "document/page_store.h"
#include "document/table_file.h"      // for GetBorderSideStyle, BorderSide
#include "document/table_model.h"
#include "document/text_document.h"
#include "document/text_page_store.h"
#include "document/text_records.h"
#include "ostrane/ostrane.h"          // for ShowMessage
#include "output/save_commands.h"
#include "output/text_saves.h"
#include "recognition/attribute_commands.h"
#include "recognition/recognize.h"  // for CRecognize::templateResult
#include "recognition/user_patterns.h"
#include "tessoran/language_table.h"  // for supportOfCode
#include "ui/page_commands.h"
#include "ui/picture/picture_frame.h"
#include "ui/picture/picture_view.h"
#include "ui/picture/recg_area.h"
#include "ui/text/text_frame.h"
#include "ui/text/text_view.h"
#include "ui/text_drag.h"             // for kRtfMimeTypes

namespace varnel {
namespace {

// The client's success value is 0, while several routines called below report success as 1 or
// true. Their answers are therefore translated before they go to the client.
constexpr int kSucceeded = 0;
// OcrFileReadEx of a file whose pages are all registered already: the
// duplicate is skipped (no one is asked) and the client told so.
constexpr int kFileRegisteredAlready = -2;
// OcrFileReadEx's pass that only posts the open command.
constexpr int kPassPostOpenCommand = -99;
// End-of-text code that old result files carry at the end of a page.
constexpr char kEndOfText = 0x1A;
// Kinds of OcrFileReadEx that name an image file whatever its extension.
constexpr int kFirstImageKind = 1;
constexpr int kLastImageKind = 4;
// Languages of the Language property, in the order of the language commands.
constexpr int kLanguageJapanese = 0;
constexpr int kLanguageEnglish = 1;
constexpr int kLanguageMixed = 2;
constexpr int kLanguageEuropeanFirst = 3;
// Taken from the width of the command range, so that a value and its command differ by a fixed
// offset. The values of the further European languages start right after it.
constexpr int kLanguageEuropeanLast = kLanguageEuropeanFirst + (kCmdLangEuropeanLast - kCmdLangEuropeanFirst);
// The further European languages of the other-languages dialog, and the
// Chinese and Korean languages of the Asian-language engine mode.
constexpr int kLanguageOtherEuropeanFirst = kLanguageEuropeanLast + 1;
constexpr int kLanguageOtherEuropeanLast = 57;
constexpr int kLanguageAsianFirst = 201;
constexpr int kLanguageAsianLast = 203;
// The European values 3-57 name the field language codes 1002-1056.
constexpr int kEuropeanCodeOfFirstValue = 1002;
// UserState values that add or remove the user edit mode's menu items.
constexpr int kUserStateAddHandBackItems = -101;
constexpr int kUserStateRemoveHandBackItems = -102;
constexpr char kSettingsSection[] = "Settings";
// Values are looked up under this section name, so another spelling would no longer find those
// stored under it.
constexpr char kRecognitionSection[] = "認識条件";
// Images without a resolution are taken at one of 200 to 600 dpi.
constexpr int kLowestDefaultDpi = 200;
constexpr int kHighestDefaultDpi = 600;
// The ruby character kinds (1 kana, 2 hiragana, 3 katakana) are stored
// after the eight character classes.
constexpr int kRubyCharKindBase = 8;
constexpr int kRubyCharKindFirst = 1;
constexpr int kRubyCharKindLast = 3;
// Conv2SingleByteChar keeps 0, 1 or 2.
constexpr int kConv2SingleByteCharLast = 2;
// The noise sizes of RemoveNoise's choices 1-4 (pixels; automatic: the
// library chooses).
constexpr int kNoiseSizeAutomatic = -1;
constexpr std::array<int, 4> kNoiseSizes = {kNoiseSizeAutomatic, 12, 25, 50};
// Angles of RotateImage, clockwise.
constexpr int kQuarterTurn = 90;
constexpr int kHalfTurn = 180;
constexpr int kThreeQuarterTurn = 270;
// Kinds of CopyResult.
enum CopyKind : int { kCopyText = 1, kCopyRtf = document::kKindRtf, kCopyWorkbook = document::kKindExcel };
// The work file CopyResult writes the RTF or workbook into; it stays until the next copy.
constexpr char kCopyFileName[] = "$vnlexcel.tmp";
// The clipboard type of an Excel (BIFF8) workbook that spreadsheet programs take.
constexpr char kBiff8MimeType[] = "application/x-openoffice-biff-8;windows_formatname=\"Biff8\"";
// Marks in the text records: line boundary and end of an area or cell.
constexpr std::uint8_t kCellEndMark = kTextAreaEnd;

// The row and column bytes of an end-of-cell mark (signed: a negative
// column ends a table's walk).
int markRow(const TextChar& record) { return static_cast<std::int8_t>(record.rectIndex & 0xFF); }
// The column is the high byte and the row the low one: 0x0203 is row 3, column 2, and 0xFF01 is
// row 1, column -1. The cast to unsigned keeps the sign of rectIndex out of the shift.
int markColumn(const TextChar& record) {
    return static_cast<std::int8_t>((static_cast<std::uint16_t>(record.rectIndex) >> 8) & 0xFF);
}
bool isCellMark(const TextChar& record) { return record.leadByte == 0 && record.codeByte == kCellEndMark; }
// A record counts as a mark only when its lead byte is 0; with any other lead byte it is a
// character, even if its code byte equals a mark's. SetupResultRect and GetResultCharRect both
// rely on this test to number characters alike.
bool isMarkRecord(const TextChar& record) {
    return record.leadByte == 0 && (record.codeByte == kTextLineBoundary || record.codeByte == kCellEndMark);
}

// Keeps a value within 16 bits by stopping at the limit instead of wrapping round: 40000 becomes
// 32767, not a negative number.
short clampShort(long long value) {
    return static_cast<short>(std::clamp<long long>(value, std::numeric_limits<short>::min(),
                                                    std::numeric_limits<short>::max()));
}

}  // namespace

// The frame is held by reference and called by many members, so it must outlive this object.
AutomationObject::AutomationObject(CVnlOcrApp& app, FrameContext& context, AutomationFrame& frame)
    : m_app(app), m_context(context), m_frame(frame) {}

// Defaulted here, where the table model's type is complete, as destroying the model held by
// m_table needs it.
AutomationObject::~AutomationObject() = default;

// Answers null when no picture window is open, when the child window is of another type or when it
// has no panel, so callers test the result. The view is looked up on each call, and no pointer is
// kept while the window may close.
picture::COcrDwView* AutomationObject::pictureView() const {
    auto* window = dynamic_cast<picture::CChildFramePict*>(m_context.childWindow(ChildKind::Picture));
    return window != nullptr && window->panel() != nullptr ? &window->panel()->view() : nullptr;
}

// Does nothing after the client has set the window invisible, so that a call cannot bring a hidden
// program to the front. SetWindowVisible sets the value tested here.
void AutomationObject::bringForward() {
    if (m_windowVisible != 0) m_context.activateWindow();
}

int AutomationObject::OcrInit() {
    if (!m_app.m_bAutomation) return kMemberFailed;
    m_initialised = true;
    return kSucceeded;
}

// Drops the copied characters and rectangles. CurTextSize, GetTablelineIndex and GetResultCharRect
// then answer kMemberFailed until a setup has filled them again.
int AutomationObject::OcrTerminate() {
    if (!m_app.m_bAutomation) return kMemberFailed;
    m_chars.clear();
    m_rects.clear();
    m_initialised = false;
    return kSucceeded;
}

// Reads a file into the page list, or asks for files in the open dialog when path is empty. The
// way a named file is read depends on its extension, unless kind says that it is an image.
int AutomationObject::OcrFileReadEx(const std::string& path, int kind, int /*progress*/, int pass) {
    if (!m_app.m_bAutomation) return kMemberFailed;
    // This pass only posts the command, so success here says nothing about pages having been
    // added. It returns before the list of imported pages is cleared and leaves that list as it
    // was.
    if (pass == kPassPostOpenCommand) return PostStatusCommand(kCmdOpenImageFile);
    // Cleared before anything can fail, so that a refused file does not leave the pages of an
    // earlier import listed as its own.
    m_frame.clearImportedPages();
    if (path.empty()) {
        bringForward();
        return m_frame.openImageFiles() == 1 ? kSucceeded : kMemberFailed;
    }
    int fileKind = GetFileKindByExtension(path.c_str());
    // A kind from 1 to 4 overrides the extension: with kind 2 a file named scan.dat is taken as an
    // image. Which image kind is set here does not matter, since all of them share one branch
    // below.
    if (kind >= kFirstImageKind && kind <= kLastImageKind) fileKind = kInputBmp;
    switch (fileKind) {
        case kInputBmp:
        case kInputTiff:
        case kInputJpeg:
        case kInputPng:
        case kInputPcx:
            switch (m_frame.addImageFile(path)) {
                case ImageFileResult::Added: return kSucceeded;
                case ImageFileResult::RegisteredAlready: return kFileRegisteredAlready;
                default: return kMemberFailed;
            }
        case kInputPdf:
            // Anything but a finished import counts as failure, and the client cannot tell the
            // other results apart.
            return m_frame.loadPdfPages(path) == input::PdfImportResult::kDone ? kSucceeded : kMemberFailed;
        case kInputDocuWorks:
            RefuseDocuWorksDocument(path);
            return kMemberFailed;
        default:
            return kMemberFailed;
    }
}

int AutomationObject::OcrScanEx(int /*pass*/) {
    bringForward();
    return m_frame.scanPages() ? kSucceeded : kMemberFailed;
}

// The frame's result code goes to the client unchanged instead of being reduced to success or
// failure. Progress is shown for flag 1 alone; any other value reads without it.
int AutomationObject::ReadOCRFile(const std::string& path, int flag) {
    return m_frame.readWorkFile(path, flag == 1);
}

// Starts a command without waiting for its outcome. The client follows the work by polling
// UserState.
int AutomationObject::PostStatusCommand(unsigned command) {
    bringForward();
    // The status has to be reset before the command is posted. In the other order a status set by
    // the command could be wiped out, and the client would go on waiting.
    m_frame.setOperationStatus(0);
    m_context.postCommand(command);
    return kSucceeded;
}

// Also covers a missing workspace, so a caller that got true may use recognition() without testing
// it again.
bool AutomationObject::hasPages() const {
    return m_context.recognition() != nullptr && m_context.recognition()->pages().entryCount() > 0;
}

int AutomationObject::OcrLayout() {
    if (!hasPages()) return kMemberFailed;
    return m_context.recognition()->OnAnalyzeSelected() ? kSucceeded : kMemberFailed;
}

int AutomationObject::OcrRecognize(bool allPages) {
    // Nothing to recognise is not a recognition done.
    if (!hasPages()) return kMemberFailed;
    // hasPages has already shown that the workspace is there, so the pointer can be dereferenced.
    recognition::RecognitionWorkspace& workspace = *m_context.recognition();
    bringForward();
    // In this mode allPages means the pages not yet recognised, and without it the selected ones.
    // The boolean outcome is turned into the client's codes.
    if (m_app.m_nRecgEngineMode == kMultilingualEngineMode)
        return workspace.RecognizeMultilingual(allPages ? recognition::MultilingualPages::kUnrecognised
                                                        : recognition::MultilingualPages::kSelected)
                   ? kSucceeded
                   : kMemberFailed;
    // Outside the multilingual mode the workspace's own result code is passed on as it is.
    return allPages ? workspace.OnRecognizeAll() : workspace.OnRecognizeSelected();
}

int AutomationObject::OcrAnalize() {
    bringForward();
    return m_frame.analyseWholeText() ? kSucceeded : kMemberFailed;
}

// Answers the number under which the current page's result is stored, or 0 when there is no
// workspace or no result. Although const, it has an effect: text held in an attached view is saved
// first, so a caller that reads the stored page afterwards gets the edits too.
int AutomationObject::currentResultNumber() const {
    if (m_context.recognition() == nullptr) return 0;
    recognition::RecognitionWorkspace& workspace = *m_context.recognition();
    const int number = workspace.pages().GetResultPageNumber(workspace.pages().GetCurrentPageId());
    if (number <= 0) return 0;
    // Edits in the text window count as the page's text.
    if (workspace.textDocument().attachedView() != nullptr) workspace.textDocument().SavePageText();
    return number;
}

// Copies the records of the current page into the shared members. The old characters and areas are
// dropped before anything can fail, so a failed call leaves none of an earlier page behind. The
// answer is false as well for a page that loads but has no records.
bool AutomationObject::takePageSnapshot(bool withRects) {
    m_chars.clear();
    if (withRects) m_rects.clear();
    m_areas.clear();
    const int number = currentResultNumber();
    if (number <= 0) return false;
    document::CTextPage& textPages = m_context.recognition()->textPages();
    if (textPages.LoadTextPage(m_header, m_chars, number, withRects ? &m_rects : nullptr, nullptr) < 0) {
        // The queries take a filled m_chars as the sign of a usable copy, so nothing a failed load
        // may have put there can stay.
        m_chars.clear();
        return false;
    }
    std::string tablePath;
    // A table file is optional. Without one m_areas stays empty, and the copy of the text is still
    // valid.
    if (textPages.GetTableFilePath(tablePath, number) == 1) document::LoadFltAreaRecords(m_areas, tablePath);
    return !m_chars.empty();
}

// Reads the stored page directly and leaves the shared copy alone, so no setup call is needed
// before it. An empty answer stands for no workspace, no result, a failed read or a page without
// text, and in these cases the window is not brought forward.
std::string AutomationObject::OcrGetResult() {
    const int number = currentResultNumber();
    std::u16string text;
    if (number <= 0 || !document::ReadPageTextWide(m_context.recognition()->textPages(), number, text) ||
        text.empty())
        return {};
    bringForward();
    return QString::fromStdU16String(text).toStdString();
}

// Prepares the line queries and answers the number of lines, or a code that tells whether the
// text, the lines or their agreement was lacking.
int AutomationObject::SetupTextLineInfo() {
    // With -1 here, setCurTextLine refuses 0 and every positive line until the lines have been
    // counted again.
    m_lineCount = -1;
    m_lineStarts.clear();
    if (!takePageSnapshot(true)) return kLineSetupNoText;
    // The helpers take the index of the last record, not the count. A successful copy has at least
    // one record, so the index is not negative.
    const int last = static_cast<int>(m_chars.size()) - 1;
    const int lines = document::CountTextLines(m_chars, last);
    m_lineCount = lines;
    if (lines <= 0) return kLineSetupNoLines;
    // CurTextSize and CurTextString use line numbers up to m_lineCount as positions in
    // m_lineStarts, so the two counts have to match. After a mismatch the starts are emptied,
    // which makes both of them refuse.
    if (document::GetLineStartPositions(m_chars, last, m_lineStarts) != lines) {
        m_lineStarts.clear();
        return kLineSetupMismatch;
    }
    return lines;
}

// A line beyond the count is ignored and the earlier choice stays. Values below 1 are stored, but
// CurTextSize and CurTextString refuse them when they read the line.
void AutomationObject::setCurTextLine(int line) {
    if (line <= m_lineCount) m_curTextLine = line;
}

int AutomationObject::CurTextSize() const {
    if (m_lineStarts.empty() || m_rects.empty() || m_curTextLine < 1 || m_curTextLine > m_lineCount)
        return kMemberFailed;
    const int start = m_lineStarts[static_cast<std::size_t>(m_curTextLine - 1)];
    // The start counted from 1 must fit in 16 bits. A start of 32766 gives 32767 and passes; 32767
    // gives 32768 and is answered with kLineStartTooFar.
    if (start + 1 > std::numeric_limits<short>::max()) return kLineStartTooFar;
    return document::GetAverageCharHeightOfLine(m_chars, static_cast<int>(m_chars.size()) - 1, start, m_rects);
}

std::string AutomationObject::CurTextString() const {
    if (m_lineStarts.empty() || m_curTextLine < 1 || m_curTextLine > m_lineCount) return {};
    const int start = m_lineStarts[static_cast<std::size_t>(m_curTextLine - 1)];
    const int last = static_cast<int>(m_chars.size()) - 1;
    // A line for which no characters are counted answers an empty string before any text is built.
    if (document::CountLineChars(m_chars, last, start) <= 0) return {};
    // The line's text up to its line feed (kept) or the end record.
    std::u16string text = document::StoredTextWide(m_header, m_chars, m_rects, m_areas, start, last);
    // The text runs from the line's start to the end of the page, so it is cut at the first line
    // feed or end mark. With a line feed at position 3 the result keeps 4 characters; with an end
    // mark there it keeps 3, because the mark is not text.
    if (const std::size_t end = text.find_first_of(std::u16string{u'\n', document::kTextEndMark});
        end != std::u16string::npos)
        text.resize(text[end] == u'\n' ? end + 1 : end);
    return QString::fromStdU16String(text).toStdString();
}

// An answer beyond the 16-bit range becomes kMemberFailed, as it would turn into a different line
// if it were cut down.
int AutomationObject::GetTablelineIndex(int table) const {
    if (m_chars.empty()) return kMemberFailed;
    const int line = document::FindLineOfBlock(m_chars, table);
    return line > std::numeric_limits<short>::max() ? kMemberFailed : line;
}

// Answers how many characters GetResultCharRect can be asked for, leaving out the marks. With a
// count of 10 the valid numbers are 0 to 9.
int AutomationObject::SetupResultRect() {
    // The line starts point into the old copy of the records and would be wrong for the new one,
    // so the line queries refuse until SetupTextLineInfo runs again.
    m_lineCount = -1;
    m_lineStarts.clear();
    if (!takePageSnapshot(true)) return kMemberFailed;
    return static_cast<int>(std::count_if(m_chars.begin(), m_chars.end(),
                                          [](const TextChar& c) { return !isMarkRecord(c); }));
}

// Finds the n-th character, counted from 0, by walking the records from the beginning. Once a copy
// with rectangles is there the answer is 1 in every case, and an all-zero rectangle tells that
// none was found for n.
int AutomationObject::GetResultCharRect(int n, TextRect& rect) const {
    rect = {};
    if (m_chars.empty() || m_rects.empty()) return kMemberFailed;
    int seen = 0;
    for (const TextChar& c : m_chars) {
        if (isMarkRecord(c)) continue;
        // The counter moves on for characters only. In the records A, B, line boundary, C, the
        // character with n = 2 is C.
        if (seen++ != n) continue;
        // The sign of the index is a flag and its size the position in m_rects. Index -5 with a
        // stored left of -100 and right of -140 reads entry 5 and answers 100 and 140.
        const int index = std::abs(static_cast<int>(c.rectIndex));
        // Index 0 means that the character has no rectangle. An index past the end of the list is
        // treated the same way, so nothing outside it is read.
        if (c.rectIndex == 0 || index >= static_cast<int>(m_rects.size())) return 1;
        rect = m_rects[static_cast<std::size_t>(index)];
        // Characters of the multilingual engine carry their x values negated.
        if (c.rectIndex < 0) rect = {-rect.left, rect.top, -rect.right, rect.bottom};
        rect = {clampShort(rect.left), clampShort(rect.top), clampShort(rect.right), clampShort(rect.bottom)};
        return 1;
    }
    return 1;
}

// Prepares the table queries from two sources: the cell model comes from the page's table file and
// serves borders and spans, while the numbers of tables, rows and columns come from the
// end-of-cell marks in the text. It succeeds for a page without tables too, with a table count of
// 0.
int AutomationObject::SetupCellinfo() {
    // Made anew on each call, even without a workspace, so that no cells of an earlier page
    // remain. The other table members take a missing model as a sign that this setup has not run.
    m_table = std::make_unique<document::CTableFld>();
    m_tableNum = 0;
    m_rowNum = m_colNum = 0;
    if (m_context.recognition() != nullptr) {
        recognition::RecognitionWorkspace& workspace = *m_context.recognition();
        const int number = workspace.pages().GetResultPageNumber(workspace.pages().GetCurrentPageId());
        std::string path;
        // A missing or unreadable table file leaves the model empty.
        if (number > 0 && workspace.textPages().GetTableFilePath(path, number) > 0) m_table->LoadCells(path, true);
    }
    std::vector<TextRect> rects;
    takePageSnapshot(false);
    // Each table is counted once, by the mark of its cell in row 1, column 1.
    m_tableNum = static_cast<int>(std::count_if(m_chars.begin(), m_chars.end(), [](const TextChar& c) {
        return isCellMark(c) && markRow(c) == 1 && markColumn(c) == 1;
    }));
    return kSucceeded;
}

// Chooses the table for the cell queries and works out its size from the marks. Tables are
// numbered from 1 in the order of the text; a number that is not found leaves 0 rows and 0
// columns. Before SetupCellinfo has run the call has no effect.
void AutomationObject::setCurTable(int table) {
    if (!m_table) return;
    m_curTable = table;
    if (m_chars.empty()) return;
    m_rowNum = m_colNum = 0;
    int found = 0;
    std::size_t i = 0;
    while (i < m_chars.size()) {
        const TextChar& first = m_chars[i];
        // A table can start only at an end-of-cell mark with a column of at least 1; characters
        // and other marks are passed over.
        if (!isCellMark(first) || markColumn(first) < 1) {
            ++i;
            continue;
        }
        // A table runs while its marks go on in row-major order.
        int rows = markRow(first), columns = markColumn(first);
        // The position of the last mark is kept apart from the largest row and column, because the
        // order is tested against the former and the size is taken from the latter.
        int previousRow = rows, previousColumn = columns;
        std::size_t next = i + 1;
        for (; next < m_chars.size(); ++next) {
            const TextChar& mark = m_chars[next];
            // The text of the cells lies between their marks, so records that are no cell marks do
            // not end the table.
            if (!isCellMark(mark)) continue;
            const int row = markRow(mark), column = markColumn(mark);
            // The marks (1,1), (1,2), (2,1), (2,2) make a table of 2 rows and 2 columns. A
            // following (1,1) goes back to a smaller row and so ends it. Two tables of one cell
            // each are separated as well, since the same row needs a larger column to go on.
            if (column < 0 || row < previousRow || (row == previousRow && column <= previousColumn)) break;
            rows = std::max(rows, row);
            // The largest column of any row counts, as the last row alone may have fewer marks
            // than the others.
            columns = std::max(columns, column);
            previousRow = row;
            previousColumn = column;
        }
        if (++found == table) {
            m_rowNum = rows;
            m_colNum = columns;
            return;
        }
        // The walk goes on at the mark that ended this table, not after it, since that mark may be
        // the first cell of the next one.
        i = next;
    }
}

// Answers the line style of one side of the current cell. 0 stands for a missing model, a cell
// that cannot be found or a style outside 1 to 4. Width and height are fetched because the call
// requires them and are not used.
int AutomationObject::CellBorder(int side) const {
    if (!m_table) return 0;
    std::int32_t border = 0;
    int width = 0, height = 0;
    if (m_table->GetCellMergedSize(m_curTable, m_curRow, m_curColm, border, width, height, nullptr) !=
        document::kFltOk)
        return 0;
    const int style = document::GetBorderSideStyle(border, side);
    return style >= 1 && style <= 4 ? style : 0;
}

// Answers how many columns, or else rows, the current cell covers. A merged range of rows 2 to 3
// and columns 1 to 4 answers 4 columns or 2 rows at its cell (2,1) and 0 at its other cells. A
// cell that is not merged answers 1.
int AutomationObject::cellSpan(bool columns) const {
    document::TableCellRecord cell{};
    if (!m_table || m_table->GetCell(m_curTable, m_curRow, m_curColm, cell) != document::kFltOk) return 0;
    // Without a positive text link the cell belongs to no merged range, and the ranges need not be
    // built.
    if (cell.textLink <= 0) return 1;
    // Merged cells share a text link: the top-left one spans the range, the others none.
    m_table->BuildMergedRanges(m_curTable);
    document::MergedRangeRecord range{};
    if (m_table->FindMergedRange(cell.textLink, range) != document::kFltOk) return 1;
    if (cell.row != range.firstRow || cell.column != range.firstColumn) return 0;
    return columns ? range.lastColumn - range.firstColumn + 1 : range.lastRow - range.firstRow + 1;
}

// Saves under the given name, or asks for one in the save dialog when path is empty. In that case
// kind is not used.
int AutomationObject::OcrOutputFile(int kind, const std::string& path) {
    recognition::RecognitionWorkspace* workspace = m_context.recognition();
    if (workspace == nullptr || m_app.GetTextDoc() == nullptr) return kMemberFailed;
    writers::SaveCommands& saves = workspace->saveCommands();
    if (path.empty()) {
        bringForward();
        return workspace->saveRecognisedTextAs() ? kSucceeded : kMemberFailed;
    }
    // A result above 0 counts as saved. The third argument is false here and true in
    // OcrOutputFileAll; the two calls are otherwise the same.
    return saves.SavePagesByFormat(kind, path, false, m_showCancel == 1) > 0 ? kSucceeded : kMemberFailed;
}

// There is no dialog to fall back on here, so an empty path is refused.
int AutomationObject::OcrOutputFileAll(int kind, const std::string& path) {
    recognition::RecognitionWorkspace* workspace = m_context.recognition();
    if (workspace == nullptr || m_app.GetTextDoc() == nullptr || path.empty()) return kMemberFailed;
    return workspace->saveCommands().SavePagesByFormat(kind, path, true, m_showCancel == 1) > 0
               ? kSucceeded
               : kMemberFailed;
}

// Answers the text window only while it is the active child window. An open text window behind
// another one gives null, and then ReplaceText fails and TWndNum answers 0.
text::CChildFrameText* AutomationObject::activeTextWindow() const {
    CMDIChildWnd* text = m_context.childWindow(ChildKind::Text);
    if (text == nullptr || m_context.activeChildWindow() != text) return nullptr;
    return dynamic_cast<text::CChildFrameText*>(text);
}

// Puts the current page on the clipboard as text, RTF or a workbook. Text is copied by the text
// view itself. The other two kinds are written to a work file by the save routines and read back
// from there. All three need an open text window, which does not have to be the active one.
int AutomationObject::CopyResult(int kind) {
    if (m_context.recognition() == nullptr) return kMemberFailed;
    bringForward();
    auto* window = dynamic_cast<text::CChildFrameText*>(m_context.childWindow(ChildKind::Text));
    text::COcrTxView* view = window != nullptr ? window->view() : nullptr;
    if (kind == kCopyText) {
        if (view == nullptr) return kMemberFailed;
        // The view copies its selection, so the whole text is selected first. This replaces the
        // selection the user had.
        view->SelectAll();
        return view->CopyToClipboard() != 0 ? kSucceeded : kMemberFailed;
    }
    if (kind != kCopyRtf && kind != kCopyWorkbook) return kMemberFailed;
    const std::string path = (std::filesystem::path(m_context.workFolder()) / kCopyFileName).string();
    std::error_code ignored;
    // The earlier work file goes before the next steps can fail, so that its content cannot be
    // taken for the new page. With the error code passed in, a file that is not there raises no
    // exception.
    std::filesystem::remove(path, ignored);
    if (view == nullptr) return kMemberFailed;
    // The save routines read the stored page, so edits in the view have to be written back before
    // they run.
    view->SavePageText();
    recognition::RecognitionWorkspace& workspace = *m_context.recognition();
    document::PageSelection list;
    workspace.pages().GetAllPageNameList(list);
    const int current = workspace.pages().GetCurrentPageId();
    // Every entry is set, not just the current one, because the list may come with pages already
    // selected and exactly one page is to be copied.
    for (document::PageSelectItem& item : list) item.selected = item.pageId == current ? 1 : 0;
    writers::TextSaveDispatcher& saves = workspace.textSaves();
    saves.LoadTransferOptions();
    // A copy of the options, so that the layout mode set for this transfer does not change the
    // ones the dispatcher keeps for other saves.
    document::OutputOptions options = saves.options();
    // The RTF keeps the page layout.
    if (kind == kCopyRtf) options.rtfMode = document::kRtfLayoutPriority;
    if (workspace.saveCommands().SaveForTransfer(path, kind, list, options) != 1) return kMemberFailed;
    QFile file(QString::fromStdString(path));
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // With nothing to offer, the call ends before the clipboard is touched, and its former content
    // stays.
    if (content.isEmpty()) return kMemberFailed;
    auto* data = new QMimeData;
    if (kind == kCopyRtf) {
        // The same bytes are offered under each RTF type name, since receiving programs may ask
        // for different ones.
        for (const char* type : kRtfMimeTypes) data->setData(QString::fromLatin1(type), content);
    } else {
        data->setData(QString::fromLatin1(kBiff8MimeType), content);
    }
    // The clipboard takes ownership of data, so it must not be deleted here. No return lies
    // between its creation and this call, as it would leak otherwise.
    QGuiApplication::clipboard()->setMimeData(data);
    return kSucceeded;
}

// Works on the active text window alone, and fails when another child window is in front or the
// window has no panel or view.
int AutomationObject::ReplaceText() {
    text::CChildFrameText* window = activeTextWindow();
    if (window == nullptr || window->panel() == nullptr || window->view() == nullptr) return kMemberFailed;
    window->view()->DeselectAndRepaint();
    // The list as the client last named it.
    window->panel()->LoadReplaceList();
    window->panel()->ReplaceAllByList();
    return kSucceeded;
}

namespace {

// Copies the current page's entry for the size and resolution queries. False means that there is
// no workspace, no current page or no entry for it, and then the caller's entry must not be used.
bool currentEntry(recognition::RecognitionWorkspace* workspace, document::PageEntry& entry) {
    if (workspace == nullptr) return false;
    const document::CDrawListDlg& pages = workspace->pages();
    const int id = pages.GetCurrentPageId();
    return id > 0 && pages.CopyPageEntry(id, entry) != 0;
}

}  // namespace

int AutomationObject::DrawWidth() const {
    document::PageEntry entry{};
    return currentEntry(m_context.recognition(), entry) ? entry.width : 0;
}

int AutomationObject::DrawHeight() const {
    document::PageEntry entry{};
    return currentEntry(m_context.recognition(), entry) ? entry.height : 0;
}

// Without a page this answers kMemberFailed, while DrawWidth and DrawHeight answer 0 in the same
// case.
int AutomationObject::DrawDpi() const {
    document::PageEntry entry{};
    return currentEntry(m_context.recognition(), entry) ? entry.resolution : kMemberFailed;
}

int AutomationObject::TextPageNum() const {
    if (m_context.recognition() == nullptr) return kMemberFailed;
    return m_context.recognition()->pages().entryCount();
}

// Answers the page's number, which is not its id; DrawActiveId answers the id. The false passed
// here is passed by SetCurTextPage too, so that both count pages in the same way.
int AutomationObject::CurTextPage() const {
    if (m_context.recognition() == nullptr) return kMemberFailed;
    const document::CDrawListDlg& pages = m_context.recognition()->pages();
    return pages.GetPageNumber(pages.GetCurrentPageId(), false);
}

// The number is turned into a page id first. A number without a page changes nothing, and the
// client is not told.
void AutomationObject::SetCurTextPage(int number) {
    if (m_context.recognition() == nullptr) return;
    const int id = m_context.recognition()->pages().GetPageIdByNumber(number, false);
    if (id > 0) m_frame.selectPage(id);
}

int AutomationObject::DrawActiveId() const {
    if (m_context.recognition() == nullptr) return kMemberFailed;
    return m_context.recognition()->pages().GetCurrentPageId();
}

// Takes a page id, not a page number. Nothing but its sign is checked before the frame is asked to
// select it.
void AutomationObject::SetDrawActiveId(int pageId) {
    if (pageId > 0) m_frame.selectPage(pageId);
}

int AutomationObject::TWndNum() const { return activeTextWindow() != nullptr ? 1 : 0; }

// Remembers the choice for bringForward and ModifyField, then shows or hides the main window at
// once. Any value other than 0 means visible.
void AutomationObject::SetWindowVisible(int visible) {
    m_windowVisible = visible;
    if (visible != 0) {
        m_context.activateWindow();
        // The current page is selected again so that both windows stand on it when the program is
        // shown.
        if (m_context.recognition() != nullptr) m_frame.selectPage(m_context.recognition()->pages().GetCurrentPageId());
    } else if (QWidget* window = m_context.parentWidget()) {
        window->hide();
    }
}

// Disabling the menu is done by putting the frame into its automatic busy mode, and enabling it by
// going back to idle. A value other than 0 or 1 is refused and nothing changes.
bool AutomationObject::SetEnableMenu(int enable) {
    if (enable != 0 && enable != 1) return false;
    m_enableMenu = enable;
    m_context.setBusyMode(enable == 0 ? kBusyAutomatic : kBusyIdle);
    return true;
}

int AutomationObject::UserState() const {
    return m_frame.operationStatus();
}

// Two values are orders instead of states: -101 adds the user edit items and -102 removes them,
// cancel items included. Neither is passed on as a status; every other value is.
void AutomationObject::SetUserState(int state) {
    if (state == kUserStateAddHandBackItems)
        m_frame.appendHandBackItems();
    else if (state == kUserStateRemoveHandBackItems)
        m_frame.removeHandBackItems(true);
    else
        m_frame.setOperationStatus(state);
}

int AutomationObject::BeginUserEditMode() {
    if (!m_app.m_bAutomation) return kMemberFailed;
    // A status left over from an earlier operation must be gone before the user gets the items, or
    // the client could take it for the outcome of this edit.
    m_frame.setOperationStatus(0);
    m_frame.appendHandBackItems();
    return kSucceeded;
}

bool AutomationObject::UserEditDone() const { return m_frame.handedBack(); }

void AutomationObject::EndUserEditMode() {
    // With false the cancel items stay in place, unlike the removal through SetUserState.
    m_frame.removeHandBackItems(false);
}

// Answers 1 for any value other than 0, although SetShowMessage stores the value just as the
// client gave it.
int AutomationObject::ShowMessage() const { return m_app.m_bShowMessage != 0 ? 1 : 0; }

// The setting is kept in the application and in the message routine, and both are set here so that
// they agree. The free function needs the leading colons because the member of the same name hides
// it.
void AutomationObject::SetShowMessage(int show) {
    m_app.m_bShowMessage = show;
    ::ShowMessage(show);
}

// Turns the language command in force into the client's value. The European and Asian commands are
// consecutive, so a fixed offset is enough: the fifth European command, at offset 4, answers 3 + 4
// = 7.
int AutomationObject::Language() const {
    if (m_context.recognition() == nullptr) return kMemberFailed;
    const int command = m_context.recognition()->attributes().state().language;
    if (command == kCmdLangJapanese) return kLanguageJapanese;
    if (command == kCmdLangEnglish) return kLanguageEnglish;
    if (command == kCmdLangJapaneseMixed) return kLanguageMixed;
    if (command >= kCmdLangEuropeanFirst && command <= kCmdLangEuropeanLast)
        return kLanguageEuropeanFirst + (command - kCmdLangEuropeanFirst);
    // The further European languages all answer the first of them.
    if (command > kCmdLangEuropeanLast && command <= kCmdLangEuropeanDialogLast) return kLanguageOtherEuropeanFirst;
    if (command >= kCmdLangChineseSimplified && command <= kCmdLangHangul)
        return kLanguageAsianFirst + (command - kCmdLangChineseSimplified);
    return kMemberFailed;
}

// Turns the client's value into a language command and runs it through the frame. Everything that
// can be checked is checked before the change, so a refused value leaves the present language in
// force. The answer tells the reasons apart and, for a lacking model, carries the names needed for
// a message.
AutomationObject::LanguageChange AutomationObject::SetLanguage(int value) {
    unsigned command = 0;
    // Stays 0 for Japanese, English and the mixed language, which therefore pass without the check
    // for a model.
    int code = 0;  // the field language code of a language the multilingual library reads
    if (value == kLanguageJapanese) {
        command = kCmdLangJapanese;
    } else if (value == kLanguageEnglish) {
        command = kCmdLangEnglish;
    } else if (value == kLanguageMixed) {
        command = kCmdLangJapaneseMixed;
    } else if (value >= kLanguageEuropeanFirst && value <= kLanguageOtherEuropeanLast) {
        // Values and codes run in step: value 3 gives 1002, value 10 gives 1002 + 7 = 1009 and
        // value 57 gives 1056.
        code = kEuropeanCodeOfFirstValue + (value - kLanguageEuropeanFirst);
        command = static_cast<unsigned>(LanguageCodeToCommandId(code));
    } else if (value >= kLanguageAsianFirst && value <= kLanguageAsianLast) {
        // Value 201 gives the base plus 1 and 203 the base plus 3. The commands in the next line
        // follow the same order, so both have to be kept alike when a language is added.
        code = recognition::kLanguageAsianBase + 1 + (value - kLanguageAsianFirst);
        command = kCmdLangChineseSimplified + static_cast<unsigned>(value - kLanguageAsianFirst);
    } else {
        return {LanguageChange::kNotListed, {}, {}};
    }
    if (code != 0) {
        // Only a language whose model is there can be read.
        const tessoran::LanguageSupport support = tessoran::supportOfCode(static_cast<std::int16_t>(code));
        // No model at all and a model that is not installed are reported separately, because
        // installing something helps in the second case alone.
        if (support.model == nullptr) return {LanguageChange::kNoEngine, support.name, {}};
        if (!support.installed) return {LanguageChange::kNotInstalled, support.name, support.model};
    }
    if (!m_frame.setRecognitionLanguage(command)) return {LanguageChange::kRefused, {}, {}};
    return {LanguageChange::kChanged, {}, {}};
}

int AutomationObject::SetLayoutTemplate(int mode, const std::string& name) {
    return m_frame.setLayoutTemplate(mode, name);
}

// An answer of 0 can also mean that there is no workspace to ask.
int AutomationObject::GetLayoutTemplateLastError() const {
    recognition::RecognitionWorkspace* workspace = m_context.recognition();
    return workspace != nullptr ? workspace->driver().templateResult() : 0;
}

// Fills the list that GetTemplateName reads and answers how many names it has, so it has to be
// called first and again after the templates change.
int AutomationObject::InitTemplateNameList() {
    // A store that cannot be read lists no templates.
    return std::max(recognition::ReadTemplateNames(GetAppFolderPath(kFolderTemplate), m_templateNames), 0);
}

// The index is the position in the list, from 0, and not the template's own number, which comes
// back in number. The two can differ, and SetLayoutTemplate takes the name.
std::string AutomationObject::GetTemplateName(int index, int& number) const {
    // The negative case is tested before the cast, which would turn -1 into a huge unsigned value.
    if (index < 0 || static_cast<std::size_t>(index) >= m_templateNames.size()) {
        number = kMemberFailed;
        return {};
    }
    number = m_templateNames[static_cast<std::size_t>(index)].number;
    return m_templateNames[static_cast<std::size_t>(index)].name;
}

int AutomationObject::Switch(const char* key) const { return m_context.settings().intValue(kSettingsSection, key); }

bool AutomationObject::SetSwitch(const char* key, int value) {
    // Other values are refused instead of being read as on, so the old setting stays and the
    // caller can report the error.
    if (value != 0 && value != 1) return false;
    m_context.settings().setIntValue(kSettingsSection, key, value);
    return true;
}

// Section and key are the client's own choice and go to the application's profile, not through the
// settings object that the switches use.
int AutomationObject::SaveUserSetting(const std::string& section, const std::string& key, const std::string& value) {
    return m_app.WriteProfileString(section.c_str(), key.c_str(), value.c_str()) ? kSucceeded : kMemberFailed;
}

std::string AutomationObject::LoadUserSetting(const std::string& section, const std::string& key,
                                              const std::string& fallback) {
    return m_app.GetProfileString(section.c_str(), key.c_str(), fallback.c_str());
}

std::string AutomationObject::GetWorkFolder() const { return m_context.workFolder(); }

std::string AutomationObject::TemplateDir() const { return GetAppFolderPath(kFolderTemplate); }

int AutomationObject::ProcessOption(int position) const {
    return m_context.settings().processOptions.at(static_cast<std::size_t>(position));
}

// Both limits are allowed values. They come from the caller because each option has a range of its
// own, and a refused value leaves the option as it was.
bool AutomationObject::SetProcessOption(int position, int value, int lowest, int highest) {
    if (value < lowest || value > highest) return false;
    m_context.settings().processOptions.at(static_cast<std::size_t>(position)) = value;
    return true;
}

int AutomationObject::RecognitionSetting(const char* key) const {
    return m_context.settings().intValue(kRecognitionSection, key);
}

// The same rule as for the process options, but the value is stored by its key in the recognition
// section.
bool AutomationObject::SetRecognitionSetting(const char* key, int value, int lowest, int highest) {
    if (value < lowest || value > highest) return false;
    m_context.settings().setIntValue(kRecognitionSection, key, value);
    return true;
}

int AutomationObject::RtfOption(bool ruledLines) const {
    const SettingsProfile& settings = m_context.settings();
    return ruledLines ? settings.ruledLineOutput : settings.pictureOutputMode;
}

// The value goes into this object's own member and into the settings. RtfOption reads it back from
// the settings, so a change made there by other means shows as well.
bool AutomationObject::SetRtfOption(bool ruledLines, int value) {
    if (value != 0 && value != 1) return false;
    (ruledLines ? m_rtfRuledLines : m_rtfImages) = value;
    SettingsProfile& settings = m_context.settings();
    (ruledLines ? settings.ruledLineOutput : settings.pictureOutputMode) = static_cast<short>(value);
    return true;
}

int AutomationObject::DefaultDpi() const { return m_context.settings().standardDpi; }

bool AutomationObject::SetDefaultDpi(int dpi) {
    // 200 and 600 are accepted, 199 and 601 are refused. Within these limits the value fits the
    // short it is stored in.
    if (dpi < kLowestDefaultDpi || dpi > kHighestDefaultDpi) return false;
    m_context.settings().standardDpi = static_cast<short>(dpi);
    return true;
}

// Takes off the offset that SetRubyCharKind adds: kind 3 is stored as 11, and a stored 9 answers
// 1.
int AutomationObject::RubyCharKind() const { return m_context.settings().rubyCharKind - kRubyCharKindBase; }

bool AutomationObject::SetRubyCharKind(int kind) {
    if (kind < kRubyCharKindFirst || kind > kRubyCharKindLast) return false;
    m_context.settings().rubyCharKind = static_cast<short>(kind + kRubyCharKindBase);
    return true;
}

bool AutomationObject::setConv2SingleByteChar(int value) {
    if (value < 0 || value > kConv2SingleByteCharLast) return false;
    m_conv2SingleByteChar = value;
    return true;
}

std::string AutomationObject::ReplaceListFile() const { return m_context.settings().replaceListFile; }

// A refused path is not reported. The client can read ReplaceListFile afterwards to see which list
// is in use.
void AutomationObject::SetReplaceListFile(const std::string& path) {
    // A client's path gets the checks of a list file (a device, a pipe or a
    // huge file is no list); another keeps the list in use.
    if (!IsReplaceListPath(path)) return;
    m_context.settings().replaceListFile = path;
}

// Answers the file the workspace has open, not the one named in the settings.
std::string AutomationObject::UserPatternFile() const {
    recognition::RecognitionWorkspace* workspace = m_context.recognition();
    return workspace != nullptr ? workspace->userPatterns().path() : std::string();
}

void AutomationObject::SetUserPatternFile(const std::string& path) {
    recognition::RecognitionWorkspace* workspace = m_context.recognition();
    if (workspace == nullptr || path.empty()) return;
    workspace->OpenUserPatterns(path);
    // The path is taken back from the open patterns instead of from the argument, so the settings
    // name the file that is in use, even if opening ended with another one.
    m_context.settings().userPatternFile = workspace->userPatterns().path();
    m_context.showLearningDictionaryName();
}

void AutomationObject::SetTemplateDir(const std::string& folder) { SetAppFolderPath(kFolderTemplate, folder); }

int AutomationObject::DispScale() const { return m_app.GetPictureZoomDivisor(); }

// Accepts only divisors for which a zoom command exists, and remembers the command even when no
// picture window is open to run it.
bool AutomationObject::SetDispScale(int divisor) {
    const int command = picture::COcrDwView::GetZoomCommandId(divisor);
    // Turning the command back into a divisor shows whether it was an exact match. A divisor
    // without a command of its own comes back as something else and is refused.
    if (picture::COcrDwView::ZoomCommandToReduction(command) != divisor) return false;
    m_app.m_nPictureZoomCmd = command;
    // The zoom command as its menu item runs it, when a picture window takes it.
    if (pictureView() != nullptr) m_context.runCommand(static_cast<unsigned>(command));
    return true;
}

namespace {

// The commands of an attribute group in the order of the property's values.
struct AttributeGroupCommands {
    // The position in this list is the client's value, so the order is part of the interface and a
    // new command belongs at the end.
    std::vector<unsigned> commands;
    // Names the field of the command state that holds the group's checked command, so that one
    // routine can read every group.
    int recognition::RecgAttrCommandState::*checked;
};

// Keeps each group's commands and its state field together, so that reading and setting cannot
// drift apart. In the columns group, value 3 is the single vertical column.
AttributeGroupCommands groupCommands(AreaAttributeGroup group) {
    using State = recognition::RecgAttrCommandState;
    switch (group) {
        case AreaAttributeGroup::kAreaType:
            return {{kCmdAreaAuto, kCmdAreaTable, kCmdAreaText, kCmdAreaFigure, kCmdAreaTextWithFigures},
                    &State::areaType};
        case AreaAttributeGroup::kColumns:
            return {{kCmdColumnsAuto, kCmdColumnsHorizontalSingle, kCmdColumnsHorizontalMulti,
                     kCmdColumnsVerticalSingle, kCmdColumnsVerticalMulti},
                    &State::columns};
        case AreaAttributeGroup::kLineFeed:
            return {{kCmdLineFeedBlock, kCmdLineFeedEveryLine, kCmdLineFeedNatural}, &State::lineBreak};
        case AreaAttributeGroup::kBlanks:
            return {{kCmdBlankNone, kCmdBlankOutput}, &State::blank};
        case AreaAttributeGroup::kRuby:
            return {{kCmdRubyKeep, kCmdRubyDelete, kCmdRubyInsert}, &State::ruby};
    }
    return {};
}

}  // namespace

int AutomationObject::AreaAttribute(AreaAttributeGroup group) const {
    if (m_context.recognition() == nullptr) return kMemberFailed;
    const AttributeGroupCommands g = groupCommands(group);
    const int checked = m_context.recognition()->attributes().state().*g.checked;
    // The answer is the position of the checked command: with kCmdBlankOutput checked, the blanks
    // group answers 1. A checked command outside the group's list answers kMemberFailed.
    const auto at = std::find(g.commands.begin(), g.commands.end(), static_cast<unsigned>(checked));
    return at == g.commands.end() ? kMemberFailed : static_cast<int>(at - g.commands.begin());
}

// The range is checked before the list is indexed. True means that the value was valid and the
// command was run, not that the command had an effect.
bool AutomationObject::SetAreaAttribute(AreaAttributeGroup group, int value) {
    const AttributeGroupCommands g = groupCommands(group);
    if (value < 0 || static_cast<std::size_t>(value) >= g.commands.size()) return false;
    // The group's command as its menu item runs it.
    m_context.runCommand(g.commands[static_cast<std::size_t>(value)]);
    return true;
}

int AutomationObject::DelimitingFlag(int flag) const {
    if (m_context.recognition() == nullptr) return kMemberFailed;
    return m_context.recognition()->attributes().state().delimiting.at(static_cast<std::size_t>(flag)) != 0 ? 1 : 0;
}

// The answer concerns the value alone: a valid one gives true without a workspace as well, though
// nothing is changed then.
bool AutomationObject::SetDelimitingFlag(int flag, int value) {
    if (value != 0 && value != 1) return false;
    if (recognition::RecognitionWorkspace* workspace = m_context.recognition())
        workspace->attributes().SetDelimitingFlag(static_cast<recognition::DelimitingFlag>(flag), value == 1);
    return true;
}

// With a picture window open the mask comes from its areas, otherwise from the defaults.
// SetCharAttr makes the same choice, so a value is read from the place where it was written.
int AutomationObject::CharAttr() const {
    if (m_context.recognition() == nullptr) return kMemberFailed;
    if (picture::COcrDwView* view = pictureView()) {
        FldAttr attributes{};
        view->areas().GetAreaAttributes(attributes);
        return attributes.charKinds[0];
    }
    return m_context.recognition()->attributes().defaults().charKinds[0];
}

void AutomationObject::SetCharAttr(int value) {
    if (m_context.recognition() == nullptr) return;
    if (picture::COcrDwView* view = pictureView()) {
        // The selected area's mask only; its catalogue table stays.
        view->areas().SetCurrentCharAttr(value, -1);
        return;
    }
    recognition::RecgAttributeCommands& attributes = m_context.recognition()->attributes();
    // The call sets both entries, so the second one is passed back as it stands and only the mask
    // changes.
    attributes.SetDefaultCharKinds(value, attributes.defaults().charKinds[1]);
}

int AutomationObject::RcgNum() const {
    picture::COcrDwView* view = pictureView();
    return view != nullptr ? view->areas().GetFieldCount() : kMemberFailed;
}

int AutomationObject::RcgActiveId() const {
    picture::COcrDwView* view = pictureView();
    return view != nullptr ? view->areas().GetCurrentFieldNumber() : kMemberFailed;
}

// A negative number is refused. Any other is accepted even without a picture window, where it has
// no effect.
bool AutomationObject::SetRcgActiveId(int number) {
    if (number < 0) return false;
    if (picture::COcrDwView* view = pictureView()) view->SetActiveAreaNumber(number);
    return true;
}

int AutomationObject::RcgEdge(int edge) const {
    picture::COcrDwView* view = pictureView();
    RECT rect{};
    if (view == nullptr || view->areas().GetCurrentFieldRect(rect) == 0) return kMemberFailed;
    const std::array<LONG, 4> edges = {rect.left, rect.top, rect.right, rect.bottom};
    // The edges are numbered 0 left, 1 top, 2 right, 3 bottom. Any other number makes at throw
    // std::out_of_range, so callers have to pass one of these four.
    return static_cast<int>(edges.at(static_cast<std::size_t>(edge)));
}

// Moves one edge of the current area. The whole rectangle is read, changed in one place and
// written back, so the other three edges keep their values. Without a view or a current area
// nothing happens.
void AutomationObject::SetRcgEdge(int edge, int value) {
    picture::COcrDwView* view = pictureView();
    RECT rect{};
    if (view == nullptr || view->areas().GetCurrentFieldRect(rect) == 0) return;
    // The array holds pointers into rect, so the assignment through it changes the rectangle that
    // is passed on below.
    const std::array<LONG*, 4> edges = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    *edges.at(static_cast<std::size_t>(edge)) = value;
    view->SetSelectedAreaRect(rect);
}

namespace {

// An empty rectangle as the areas count one: no width or no height.
bool isEmptyRect(const TextRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }
RECT toRect(const TextRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

int AutomationObject::AddField(const TextRect& rect) {
    picture::COcrDwView* view = pictureView();
    if (view == nullptr || isEmptyRect(rect)) return kMemberFailed;
    const int result = view->AddAreaRect(toRect(rect));
    // Negative codes from the view reach the client unchanged, and every other result is reduced
    // to success.
    return result < 0 ? result : kSucceeded;
}

// Replaces the rectangle of the selected area and answers the view's own code. An empty rectangle
// is refused before the view sees it.
int AutomationObject::ModifyField(const TextRect& rect) {
    picture::COcrDwView* view = pictureView();
    if (view == nullptr || isEmptyRect(rect)) return kMemberFailed;
    const int result = view->SetSelectedAreaRect(toRect(rect));
    // Asks for a repaint, which a window hidden by the client does not need.
    if (m_windowVisible != 0) view->viewport()->update();
    return result;
}

int AutomationObject::DeleteField() {
    picture::COcrDwView* view = pictureView();
    return view != nullptr ? view->DeleteSelectedAreas() : kMemberFailed;
}

int AutomationObject::DeleteAllField() {
    picture::COcrDwView* view = pictureView();
    if (view == nullptr) return kMemberFailed;
    view->ResetAreas(0);
    return kSucceeded;
}

// Angle 0 stands for automatic rotation and is the one case that answers the view's own result.
// Besides it 90, 180 and 270 are accepted; an angle such as 45 is refused before the page is
// touched.
int AutomationObject::RotateImage(int angle) {
    picture::COcrDwView* view = pictureView();
    int operation = 0;
    switch (angle) {
        case 0: return view != nullptr ? view->AutoRotatePage() : kMemberFailed;
        case kQuarterTurn: operation = picture::kOpTurnLeft; break;
        case kHalfTurn: operation = picture::kOpTurnHalf; break;
        case kThreeQuarterTurn: operation = picture::kOpTurnRight; break;
        default: return kMemberFailed;
    }
    // Without picture window nothing turns, and the answer is still 0.
    if (view != nullptr) view->ApplyImageOperation(operation);
    return kSucceeded;
}

int AutomationObject::SkewImage() {
    picture::COcrDwView* view = pictureView();
    // A missing picture window is a failure here, unlike in RotateImage with a fixed angle.
    if (view == nullptr) return kMemberFailed;
    view->ApplyImageOperation(picture::kOpStraighten);
    return kSucceeded;
}

int AutomationObject::RemoveNoise(int sizeChoice) {
    picture::COcrDwView* view = pictureView();
    // The choices count from 1 and the sizes from 0: choice 2 removes noise of size 12, and choice
    // 5 is refused.
    if (view == nullptr || sizeChoice < 1 || sizeChoice > static_cast<int>(kNoiseSizes.size())) return kMemberFailed;
    view->RemoveNoise(kNoiseSizes[static_cast<std::size_t>(sizeChoice - 1)]);
    return kSucceeded;
}

int AutomationObject::OcrSaveImage(int formatCode, const std::string& path) {
    // No dialog asks for a name here, so an empty path is a failure.
    if (path.empty()) return kMemberFailed;
    return SaveShownPageImage(m_context, path, formatCode) == 1 ? kSucceeded : kMemberFailed;
}

int AutomationObject::OcrSaveLayoutImage(int formatCode, const std::string& path) {
    if (path.empty()) return kMemberFailed;
    return SaveShownPageLayoutImage(m_context, path, formatCode) == 1 ? kSucceeded : kMemberFailed;
}

// With confirm the user is asked first, and a deletion the user declines answers kMemberFailed
// just like one that failed.
int AutomationObject::DeleteImage(bool confirm) {
    return m_frame.deleteCurrentImage(confirm) == 1 ? kSucceeded : kMemberFailed;
}

// Discards all pages without a question and answers success even when there were none.
int AutomationObject::DeleteAllImage() {
    m_frame.discardAllPages();
    return kSucceeded;
}

int AutomationObject::DeleteTextWnd() {
    recognition::RecognitionWorkspace* workspace = m_context.recognition();
    if (workspace == nullptr) return kMemberFailed;
    // Pages without results have nothing to delete.
    const document::CDrawListDlg& pages = workspace->pages();
    bool anyResult = false;
    // The search stops at the first page with a result, since one is enough to make the deletion
    // worthwhile.
    for (int i = 0; i < pages.entryCount() && !anyResult; ++i)
        anyResult = pages.GetResultPageNumber(pages.entryAt(i).pageId) > 0;
    return anyResult ? workspace->pageCommands().DeleteAllResults() : kMemberFailed;
}

void AutomationObject::OcrExitApp() {
    // Ending the program without a question is allowed in automation mode alone; otherwise the
    // call is ignored and the client gets no sign of it.
    if (!m_app.m_bAutomation) return;
    m_frame.closeForClient();
}

}  // namespace varnel
