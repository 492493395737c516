// COcrTxView: the text window's view of the text document. It shows the
// current text page in plain display, wrapped at word boundaries, and lets
// the user edit it with the keyboard, the input method, the mouse, the
// clipboard and drag and drop, with one level of undo and redo. Edits change
// the document's records in memory; SavePageText writes the page back to
// its page text file, with the caret, selection and scroll state in its
// header. With the synchronised display the caret's character is marked on
// the page image, and a click on the page puts the caret on its character.
#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/page_results.h"      // for StoredCharacters
#include "document/table_file.h"        // for FltAreaRecord
#include "document/text_document.h"     // for COcrTxDoc, TextView
#include "ui/text/layout_display.h"     // for LayoutDisplay
#include "ui/text/plain_text_engine.h"  // for PlainTextEngine, EngineHost
#include "ui/text/text_search.h"        // for TextSearchState, ReplaceListEntry
#include "ui/text/text_view_host.h"     // for TextViewHost

class QCursor;
class QMimeData;
class QScrollBar;
class QTimer;

namespace varnel::document {
class CTextPage;
}
namespace varnel::recognition {
class TextAnalyser;
}

namespace varnel::text {

class RecordMeasure;

// The class label of a candidate text in the candidate menu ("全", "半英", ...).
const char* CandidateClassLabel(const std::string& sjis);
// The image of characters cut from their page (area in page pixels,
// inclusive) for the candidate menu; null when the page is not at hand or
// the area lies outside it.
QPixmap MakeCharacterBitmap(const QImage& page, const TextRect& area);

// Middle-button panning states.
enum PanState : std::int16_t {
    kPanOff = 0,
    kPanButtonDown = 1,
    kPanNeutral = 3,
    kPanUp = 4,
    kPanDown = 5,
    kPanRight = 6,
    kPanLeft = 7,
};

// The records a text analysis looks at.
enum class AnalysisRange { kWhole, kSelection, kFromCaret, kSentence };

// Display modes: the plain text, or each line in its place on the page.
enum DisplayMode : int { kPlainDisplay = 0, kLayoutDisplay = 1 };

// Result of GetCaretCharRect when the caret's record has no box.
inline constexpr int kCaretHasNoBox = 109;

// The layout display's cursor over vertical writing.
const QCursor& VerticalTextCursor();

class COcrTxView : public QAbstractScrollArea, public document::TextView, private EngineHost {
public:
    // The character set of the page's text (its code page holds the records' bytes).
    int charset() const;
    COcrTxView(document::COcrTxDoc& doc, document::CTextPage& textPages, TextViewHost& host,
               QWidget* parent = nullptr);
    ~COcrTxView() override;
    COcrTxView(const COcrTxView&) = delete;
    COcrTxView& operator=(const COcrTxView&) = delete;

    // The document's page changed (a result arrived, a page was loaded).
    void PageChanged() override;
    // The document writes the page: the editing state goes into its header.
    void StoreState() override;

    // Pages. LoadPage saves the shown page and shows text page n (1-based);
    // it returns the text page count, and changes nothing for n outside
    // 1..count. SavePageText returns the store's result.
    int LoadPage(int n);
    int SavePageText();
    void SetModified(bool modified);
    void ResetDisplay();

    // The page's display font, kept in its header; setting it lays the page
    // out again.
    DisplayFont TextFont() const;
    void SetTextFont(const DisplayFont& font);
    // The layout display's fonts of the Japanese and the Western lines
    // (face, character set and style; their sizes follow the characters),
    // kept in the page's header.
    DisplayFont LayoutFont(bool western) const;
    void SetLayoutFonts(const DisplayFont& japanese, const DisplayFont& western);

    bool HasSelection() const;
    int GetUndoKind() const;
    void NormalizeSelection();
    void SelectAll();
    void DeselectAndRepaint();
    int GetSourcePageNumber() const;

    // Edit commands.
    void Undo();
    // Takes back the last undo; nothing when the last edit was not undone.
    void Redo();
    void Cut();
    int CopyToClipboard();
    void Paste();
    void DeleteKey();
    // A typed character (Unicode); Backspace is 8, Enter 13.
    void ProcessChar(char16_t character);

    // Hand-over of the selection.
    int WriteSelectionAsHtml(const std::string& path);
    int WriteSelectionAsRtf(const std::string& path);
    int WriteSelectionAsText(const std::string& path, bool joinLines, bool hyphenJoin);
    // The selection, or the whole text without its end record when there is
    // none, as wideText gives it.
    std::u16string GetTextOrSelection() const;
    // The selection up to its first line break, or a tab after its first
    // character, as wideText gives it.
    std::u16string GetSelectionText() const;
    // The selection's record count, and its text for a web search or the
    // find dialog: as a block the selection up to its area's end (line
    // marks, tabs and line feeds left out), otherwise GetSelectionText;
    // each character in the code page of its area.
    int SelectionLength() const;
    std::u16string SelectionSearchText(bool block) const;
    // The page's text with one line per block, for its keywords (each
    // character in the code page of its area).
    std::u16string TextAsLines() const;
    // Each record's character in the code page of its area (empty for
    // control records), as the analysers and the text over the picture
    // read them.
    document::StoredCharacters recordCharacters() const;

    // Synchronised display with the picture window.
    void SetSyncDisplay() { m_bSyncDisplay = true; }
    int CancelSyncDisplay();
    bool IsSyncDisplay() const { return m_bSyncDisplay; }
    int SetTextOnPicture(bool on);
    bool IsTextOnPicture() const { return m_bTextOnPicture; }
    void SyncPictureToCaret();
    // 0 with the caret character's rectangle (page-image pixels),
    // kCaretHasNoBox, or -1 when the page has no rectangles.
    int GetCaretCharRect(TextRect& out) const;
    // Puts the caret on the character whose box holds the point (page-image
    // pixels); 1 when one was hit.
    int MoveCaretToImagePoint(int x, int y);
    // Caret (and an empty selection) at a record, scrolled into view; the
    // text over the picture sets it.
    void SetCaretIndex(int index);
    document::COcrTxDoc& document() { return m_doc; }

    // The display mode; switching keeps the caret, the selection and the
    // undo record, which both displays share.
    int displayMode() const { return m_nDisplayMode; }
    void SetDisplayMode(int mode);
    const LayoutDisplay& layoutDisplay() const { return m_layout; }
    // Screen pixels per page pixel of the layout display.
    double layoutZoom() const { return m_zoom; }
    // The layout display shown at 1/divisor from now on, also on other
    // pages; entering the layout display takes the host's reduction.
    void SetZoom(int divisor);
    int zoomDivisor() const;
    // The zoom tool of the layout display: a left click zooms in, a right
    // click out, the clicked page point brought to the window's centre.
    void SetZoomTool(bool on);
    bool IsZoomTool() const { return m_bZoomTool; }
    // One zoom step at a client point of the layout display (direction > 0
    // enlarges); the page point there goes to anchor (client point). False
    // when the zoom did not change.
    bool ZoomAtPoint(const QPoint& point, int direction, const QPoint& anchor);
    // The layout display scrolls to a scroll position of the page shown at
    // another zoom (the picture window's, in its own screen pixels).
    void SyncLayoutScroll(int x, int y, double zoom);
    // The client point of a record in the layout display.
    QPoint LayoutPointOf(int index) const;
    // The client point where a record's character starts, halfway across
    // its line, in the display shown.
    QPoint CharacterPoint(int index);
    // Candidates. The characters they are for: the selection (which may
    // end on its line's mark) or the caret's character; false on marks,
    // tabs, line feeds and the end.
    bool CandidateRange(int& start, int& length) const;
    // The caret's characters read again from their boxes on the page image
    // (kept for the bar and the menu); none without boxes.
    const std::vector<std::string>& RecognizeCandidates();
    const std::vector<std::string>& candidates() const { return m_candidates; }
    // The candidate menu at the caret: 1 when it was shown.
    int ShowCandidateMenu();
    // The same menu at a screen point (over the picture).
    int ShowCandidateMenuAt(const QPoint& screen);
    bool IsPopupOpen() const { return m_bPopupOpen; }
    // A command of the candidate menu: a candidate, learning or dividing.
    bool OnCandidateCommand(int id);
    // Candidate n (0-based) of the last reading in place of the characters;
    // while chosen candidates are learned, a refused or cancelled
    // registration replaces nothing.
    bool ChooseCandidate(int n);
    // The characters replaced by a text (Shift-JIS); a text of several
    // characters for one box divides the box into equal widths. 1 done.
    int ApplyCandidateText(const std::string& sjis);
    // The characters replaced by the given records (the pieces of a divided
    // character). 1 done.
    int ReplaceCaretCharByRecords(const std::vector<TextChar>& records);
    bool LearnCaretCharacter();
    // The chosen candidate's first character learned for the caret's
    // character when the settings ask for it; false when refused.
    bool LearnChosenCandidate(const std::string& sjis);
    bool DivideCaretCharacter();

    // Text analysis (text_view_analysis.cpp). Marks the doubtful words of
    // the range as doubtful (drawn in the analysis colour) after clearing
    // the old marks of its characters; the number of words marked, or -1
    // when the range is empty (no selection; the caret on the end record).
    // A sentence ends after one of sentenceEnds, a line feed, a tab or an
    // area's end.
    int MarkDoubtfulWords(const recognition::TextAnalyser& analyser, AnalysisRange range,
                          const std::u16string& sentenceEnds);

    // The English spelling check, word by word (text_view_analysis.cpp).
    // A misspelt word: its records [first, end) and its text.
    struct SpellingError {
        int first = 0;
        int end = 0;
        std::u16string word;
    };
    // The records [first, end) of the range, the analysis marks of its
    // characters cleared; false when the range is empty.
    bool BeginSpellingCheck(AnalysisRange range, int& first, int& end);
    // The first misspelt word of records [from, end), marked doubtful with
    // the caret on it; false when there is none.
    bool NextSpellingError(const recognition::TextAnalyser& analyser, int from, int end, SpellingError& error);
    // The misspelt word replaced by text, its characters marked corrected
    // and the line marks inside the word kept after them. The number of
    // records the text grew by (negative when it shrank); nullopt when the
    // page cannot take it or a character has no single-byte form.
    std::optional<int> ReplaceSpellingError(const SpellingError& error, std::u16string_view text);
    // Every misspelt word of the range replaced by its first suggestion, or
    // marked when there is none; the number of words found, or -1 when the
    // range is empty. One undo brings the whole page back.
    int CorrectSpelling(const recognition::TextAnalyser& analyser, AnalysisRange range);
    // Ends a check begun with before as the page's text (the end record
    // left out): when the text changed, one undo brings before back.
    void EndSpellingCheck(std::vector<TextChar> before);
    // The page's text without its end record, as a check begins on it.
    std::vector<TextChar> TextForUndo() const;

    // Finding and replacing (text_view_search.cpp). FindFrom looks from the
    // caret (passing a match or doubtful run that is selected) or, with
    // wrapStart, from the start or end of the text, and selects what it
    // finds; in list mode the found entry becomes state's search and
    // replacement text. False when nothing is found.
    bool FindFrom(TextSearchState& state, const std::vector<ReplaceListEntry>& list, bool wrapStart);
    // Replaces the selection when it is state's search text; 1 done, 0 when
    // the selection is not the search text, -1 when the edit was refused.
    int ReplaceFound(const TextSearchState& state);
    // Replaces every match of the page in one undoable step; the number of
    // replacements, or -1 when the edit was refused (the text unchanged).
    int ReplaceAll(const TextSearchState& state, const std::vector<ReplaceListEntry>& list);

    // The page as the layout display draws it, fitted to the device's
    // sheet (text_view_layout.cpp).
    // Through the PDF printer driver the page carries no marks of spaces
    // or line feeds, no page frame and no image behind its text; the table
    // borders only when asked.
    void PrintLayoutPage(QPainter& painter, const QSize& sheet, LayoutOutput output = LayoutOutput::kPrinter,
                         bool pdfTableBorders = false);

    PlainTextEngine& engine() { return *m_engine; }
    const PlainTextEngine& engine() const { return *m_engine; }
    int panState() const { return m_nPanState; }
    // Lines or columns a pan step moves (the layout display scrolls by it).
    int panStep() const { return m_nPanStep; }
    bool autoScrolling() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    // EngineHost.
    void showWarning(unsigned messageId) override { m_host.showWarning(messageId); }
    OfferedText clipboardText() override;
    int writeClipboard(int start, int end) override;
    void pageEmptied() override { m_host.endSyncDisplay(); }
    void setModified() override;
    void checkpointEdits();

    // The records' characters for a search of typed text; none for one
    // without (its cells are looked for as they stand).
    document::StoredCharacters searchCharacters(const TextSearchState& state) const;
    // Records [first, end) of an analysis range; false when it is empty.
    bool AnalysisRangeOf(AnalysisRange range, const std::u16string& sentenceEnds, int& first, int& end) const;
    // The text of records [first, end) as the analyser reads it and, for
    // each of its UTF-16 units, its record; clearMarks drops the analysis
    // marks of the range's characters on the way.
    void analysisText(int first, int end, bool clearMarks, std::u16string& text, std::vector<int>& recordAt);
    bool mouseBlocked() const;
    // After an edit or a caret move: scroll bar, repaint, the picture and the
    // candidate bar follow the caret.
    void afterEdit();
    void syncScrollBar();
    void applyFont();
    // The areas of the shown page, with the languages they were read in.
    std::vector<document::FltAreaRecord> pageAreas() const;
    // Records [start, end) as the page's text in Unicode, each character in
    // the code page of its area (line feeds as CR LF, marks left out).
    std::u16string wideText(int start, int end) const;
    // Records [start, end) as data for the clipboard or a drag: the Unicode
    // text and its Shift-JIS form.
    QMimeData* mimeDataFor(int start, int end) const;
    static OfferedText offeredText(const QMimeData* data);
    QString recordText(const TextChar& record) const;
    // The ordered selection as Shift-JIS text made from its wideText (a
    // character Shift-JIS lacks as "?"); empty without a selection.
    std::string selectionText();
    void paintLine(QPainter& painter, int line, const TextColors& colors);
    void invertRange(QPainter& painter, int a, int b);
    void startDrag(const QPoint& point);
    void clickAt(const QPoint& point);
    void autoScrollStep();
    void trackPan(const QPoint& point);
    // One timer step of the layout display: the selection's scrolling past
    // the window's edge, else the pan in its direction by the pan step.
    void layoutAutoScrollStep();
    // The layout display's cursor over a client point when neither
    // selecting nor panning.
    void setLayoutCursor(const QPoint& point);
    void endPan();
    int pointLine(const QPoint& point) const;
    // The record under a client point in the display shown, or -1.
    int recordAtPoint(const QPoint& point) const;
    // The layout display (text_view_layout.cpp).
    bool layoutShown() const { return m_nDisplayMode == kLayoutDisplay; }
    // The page's areas, cells and image, read when a page is shown; the
    // lines, rebuilt after every edit.
    void loadLayoutPage();
    void rebuildLayout();
    void syncLayoutScrollBars();
    void ensureLayoutCaretVisible();
    // The caret in sight; a caret at the start of the text shows the text
    // from its start, with the starts of its area's lines (a new page, or
    // a window that opened small and grew to its place).
    void placeLayoutView();
    void showLayoutTextStart();
    bool caretAtTextStart() const;
    int layoutHit(const QPoint& point) const;
    QPointF layoutPagePoint(const QPoint& point) const;
    void paintLayout(QPainter& painter);
    // The recognised typefaces' fonts, when the settings reproduce them.
    void setTypefaces(LayoutPaintStyle& style) const;
    bool layoutKeyPress(QKeyEvent* event);
    void layoutMousePress(QMouseEvent* event);
    void layoutMouseMove(QMouseEvent* event);
    // The wheel in the layout display: with Ctrl it zooms about the pointer,
    // with Shift it scrolls sideways, else up and down.
    void layoutWheel(QWheelEvent* event);
    void scrollLayoutStep(QScrollBar* bar, int direction);
    // A double click on a table cell of the layout: its attributes edited in
    // the cell attribute dialog and written to the page's table file; false
    // when no cell is under the point.
    bool editCellAttributesAt(const QPoint& point);
    // The union of the boxes of records [start, start + length); false when
    // one has no box.
    bool RangeArea(int start, int length, TextRect& area) const;
    int ReplaceRange(int start, int length, const std::vector<TextChar>& records);

    document::COcrTxDoc& m_doc;
    document::CTextPage& m_textPages;
    TextViewHost& m_host;
    // The view the document had before this one; it gets the document back.
    document::TextView* m_previousView = nullptr;
    std::unique_ptr<RecordMeasure> m_measure;
    std::unique_ptr<PlainTextEngine> m_engine;
    QTimer* m_autoScrollTimer = nullptr;
    // Restarted by every edit; its end writes the page's edits (checkpointEdits).
    QTimer* m_checkpointTimer = nullptr;

    bool m_bSelecting = false;
    bool m_bDragSource = false;
    bool m_dragPending = false;  // pressed inside the selection, not moved yet
    QPoint m_pressPoint;
    int m_autoScrollDirection = 0;
    // Where the layout display scrolls while a selection is dragged past the
    // window's edge: -1 left or up, 1 right or down, 0 not that way.
    int m_layoutScrollX = 0;
    int m_layoutScrollY = 0;
    QPoint m_layoutPointer;  // the last client point the mouse moved to
    bool m_bSyncDisplay = false;
    bool m_bTextOnPicture = false;
    bool m_syncingScrollBar = false;
    std::int16_t m_nPanState = kPanOff;
    QPoint m_ptPanOrigin{-1, -1};
    int m_nPanStep = 1;
    QString m_composing;  // the input method's text being composed
    int m_nDisplayMode = kPlainDisplay;
    LayoutDisplay m_layout;
    double m_zoom = 1.0;
    bool m_bZoomTool = false;
    // Wheel deltas not yet making a notch (the layout display's wheel).
    int m_wheelTotal = 0;
    // The last candidates read and the record they start at; the menu is open.
    std::vector<std::string> m_candidates;
    int m_nCandidateIndex = 0;
    bool m_bPopupOpen = false;
};

}  // namespace varnel::text
