// The plain display's editing engine: one page of recognised text as its
// TextChar records, wrapped into display lines, with a caret, a selection,
// the key table, typing, structure-keeping deletions, the clipboard records
// and one level of undo and redo. The records are the text document's own
// buffer; the engine keeps them and its line table consistent after every
// edit. It draws nothing and knows no widget: widths come from a
// TextMeasure, messages and the clipboard go through an EngineHost.
//
// The page's structure travels in the records: code 1 ends a line, code 2
// ends an area or table cell, code 10 is a line feed, code 9 a tab and code
// 26 the end of the text (always the last record). The caret never stands
// before a code-1 or code-2 record, and deleting text that spans them keeps
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "textchar.h"  // for TextChar

namespace varnel::text {

// Message string ids of the editing operations.
enum TextMessage : unsigned {
    kMsgOutOfMemory = 51477,            // "メモリが不足しています。"
    kMsgTooManyLines = 51478,           // "行数が多すぎます。" (layout)
    kMsgCannotEdit = 51479,             // "編集できません。"
    kMsgClipboardTooLarge = 51480,      // "クリップボードのサイズが大きすぎます。"
    kMsgTooManyLinesAfterEdit = 51635,  // "行数が多すぎます。" (after an edit)
    kMsgCannotInsert = 51636,           // "挿入編集できません。"
};
// The program's text of a message id; empty for other ids.
const char* textMessageText(unsigned id);

// Kinds of the one-level undo record; the negated kind after an undo.
enum UndoKind : std::int8_t {
    kUndoNone = 0,
    kUndoCut = 1,        // also a drag moved out of the view
    kUndoPaste = 2,      // also a drop
    kUndoBackspace = 3,
    kUndoDelete = 4,
    kUndoTyping = 5,
    kUndoKeepMarks = 6,  // a deletion or replacement that kept line and area marks
    kUndoReplaceAll = 7, // the whole text, as it was before a replace-all
};

// An edit may leave a page at most this many records, its end record
// included (one fewer than a page file holds).
inline constexpr int kMaxRecordsAfterInsert = 20001;
// Clipboard and drop texts of more characters are refused.
inline constexpr int kMaxPastedChars = 20001;
// Size value of characters typed through the input method or pasted.
inline constexpr std::int16_t kInsertedCharSize = 10;
// lineCount of a page that could not be laid out.
inline constexpr std::uint16_t kLayoutFailed = 0xFFFF;
// Right margin of a display line (pixels): a line breaks when its width
// plus this reaches the client width.
inline constexpr int kWrapMarginPixels = 9;
// Scroll kinds 2 and 3 move by this many lines (Page Up and Page Down move
// by the window's visible lines).
inline constexpr int kScrollPageStep = 4;

// Widths of records in the display font (pixels); control records give the
// width of their glyph text (a tab's arrow, a line feed's "+"), line marks,
// area ends and the end record none.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual int recordWidth(const TextChar& record) = 0;
};

// Text offered by the clipboard or a drag: its Shift-JIS form when the offer
// has one (text from this program keeps every code), else its Unicode form.
struct OfferedText {
    bool present = false;
    bool sjis = false;
    std::string bytes;    // Shift-JIS, CR LF line breaks
    std::u16string wide;  // any line-break convention
};

class EngineHost {
public:
    virtual ~EngineHost() = default;
    virtual void showWarning(unsigned messageId) = 0;
    // The clipboard's text; not present when it holds none.
    virtual OfferedText clipboardText() = 0;
    // Places the Unicode and Shift-JIS forms of records [start, end); 1
    // done, 0 memory, -1 when the clipboard cannot be opened.
    virtual int writeClipboard(int start, int end) = 0;
    // The page became empty: the synchronised display with the picture ends.
    virtual void pageEmptied() = 0;
    virtual void setModified() = 0;
};

// The editing state kept in the page header (names of its fields).
struct EditState {
    std::uint16_t lineCount = 0;
    std::uint16_t caret = 0;
    std::uint16_t selStart = 0;
    std::uint16_t selEnd = 0;
    std::int32_t caretX = 0;
    std::int32_t caretLine = 0;
    std::int32_t clientWidth = 0;
    std::int32_t visibleLines = 0;
    std::int16_t topLine = 0;
    std::int16_t maxTopLine = 0;
    std::int16_t scrollMin = 0;
    std::int16_t originX = 0;
    std::int16_t wantedX = 0;
    std::int16_t lineHeight = 1;
    bool modified = false;
};

struct UndoRecord {
    std::intptr_t ownerWindow = 0;
    std::uint16_t beforeStart = 0, beforeEnd = 0;
    std::uint16_t afterStart = 0, afterEnd = 0;
    std::vector<TextChar> savedRecords;
    std::int8_t kind = kUndoNone;
};

// Keys of the key table.
enum class EditKey { kPageUp, kPageDown, kHome, kEnd, kLeft, kRight, kUp, kDown };

// A client point's display line and the records of that line before it.
struct LineHit {
    int line = -1;  // -1: no line there
    int position = 0;
};

class PlainTextEngine {
public:
    PlainTextEngine(std::vector<TextChar>& records, TextMeasure& measure, EngineHost& host, std::intptr_t window);
    PlainTextEngine(const PlainTextEngine&) = delete;
    PlainTextEngine& operator=(const PlainTextEngine&) = delete;

    // A page was loaded: the state it carried, a fresh undo record, and the
    // layout for the client size (pixels) at the line height.
    void bind(const EditState& state, int clientWidth, int clientHeight, int lineHeight);
    // After a size or font change.
    bool layoutForClientSize(int clientWidth, int clientHeight, int lineHeight);

    const EditState& state() const { return s_; }
    EditState& state() { return s_; }
    const std::vector<TextChar>& records() const { return records_; }
    int recordCount() const { return static_cast<int>(records_.size()); }
    bool layoutValid() const { return s_.lineCount != kLayoutFailed && !records_.empty(); }
    int lineStart(int line) const { return lineStarts_[static_cast<std::size_t>(line)]; }
    int lineCount() const { return layoutValid() ? s_.lineCount : 0; }
    const UndoRecord& undo() const { return undo_; }
    bool hasSelection() const { return s_.selStart != s_.selEnd; }
    int anchor() const { return anchor_; }

    // Positions (record indexes).
    int lineOf(int index) const;
    int xOf(int index);  // on its own display line
    int widthOf(int first, int end);
    int charIndexFromPoint(int x, int line);
    int selectionIndexFromPoint(int x, int line);
    LineHit hitTestLine(int x, int y);
    int skipStructureRecords(int index, int direction, bool alsoTabAndFeed) const;
    // Start of the display line of index, and the caret's place at its end:
    // before the line feed, or before the last character of a wrapped line.
    void lineBounds(int index, int& start, int& end) const;

    // Caret and selection.
    void placeCaret();
    void placeCaretAtLineEnd();
    void clearSelection();
    void collapseToCaret();
    void normalizeSelection();
    void extendSelectionTo(int x, int line);
    void setCaret(int index);  // collapses the selection there
    void select(int start, int end, int caret);
    void selectAll();
    void setAnchor(int index) { anchor_ = static_cast<std::int16_t>(index); }
    // The page's character set: pasted Unicode text is converted in its code page.
    void setCharset(int charset) { charset_ = charset; }

    // Scrolling (kind 0 one line up, 1 one down, 2 four up, 3 four down, 4 to line).
    bool scrollVertically(int kind, int line = 0);
    bool ensureCaretVisible();

    // Keys; true when the key was handled (the caret moved).
    bool keyDown(EditKey key, bool shift, bool ctrl);

    // Editing, each 1 done and 0 refused (after the message).
    int typeCharacter(const TextChar& record);
    int backspace();
    int deleteKey();
    int cut();
    int paste();
    int copy();
    // Inserts records at the caret (a drop); kind 2 undo.
    int insertText(const std::vector<TextChar>& records);
    // Replaces the selection by records that take its place in the page
    // (a chosen candidate, the pieces of a divided character); kind 6 undo.
    int replaceSelectionInPlace(const std::vector<TextChar>& records);
    // Deletes the selection (a drag moved out); kind 1 undo.
    int deleteSelectionMovedOut();
    // The whole text (without its end record) replaced by text, the caret
    // at caret; kind 7 undo restores the old text in one step. Refused
    // after the message, with the old text kept, when the new one passes
    // the record limit (51636) or the line table (51635).
    int replaceWholeText(std::vector<TextChar> text, int caret);
    int undoOrRedo();

    // Records of [start, end) copied; line marks and area ends among them.
    std::vector<TextChar> copyRange(int start, int end) const;
    // An offered text as records to insert; empty after the message when
    // there is none (51477) or it is empty or too long (51480).
    std::vector<TextChar> recordsFromOffer(const OfferedText& offer);
    int collectStructureRecords(int a, int b, std::vector<TextChar>& out) const;

private:
    bool buildLineTable(unsigned overflowMessage);
    int wrapLogicalLine(int start, std::vector<std::uint16_t>* breaks);
    int replaceSelection(const std::vector<TextChar>& incoming);  // after the undo record was opened
    void afterLayout();
    bool insertAndRelayout(int position, const std::vector<TextChar>& source);
    bool deleteAndRelayout(int position, int n);

    void clearUndo();
    void saveUndoText();
    void appendUndoText(int a, int b);
    void prependUndoText(int a, int b);
    void saveUndoRange();
    void extendUndoRange();
    void selectBeforeRange();
    void selectAfterRange();
    bool undoReinsert();
    bool undoRedelete();
    bool undoSwap();

    int insertTypedChar(const TextChar& record);
    int deleteForward();
    int deleteBackward();
    int deleteKeepingMarks(bool backspace);

    std::vector<TextChar>& records_;
    TextMeasure& measure_;
    EngineHost& host_;
    std::intptr_t window_;
    EditState s_;
    std::vector<std::uint16_t> lineStarts_;  // lineCount + 1 entries, the last recordCount
    UndoRecord undo_;
    std::vector<TextChar> structure_;  // marks collected from a deletion
    std::int16_t anchor_ = 0;
    int charset_ = 128;
};

bool isMark(const TextChar& r);  // a line mark or an area end
bool isControlCode(const TextChar& r, std::uint8_t code);

}  // namespace varnel::text
