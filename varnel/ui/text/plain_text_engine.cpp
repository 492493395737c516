/*
 * Edits a text held as TextChar records and lays it out in wrapped display lines. bind takes over
 * an EditState and builds lineStarts_; caret moves, hit tests and scrolling read that table, so it
 * must be rebuilt whenever the records change. The usual edit command orders the selection with
 * normalizeSelection, saves the old records in undo_, changes the text through deleteAndRelayout
 * and insertAndRelayout, then sets the caret and the undo ranges. undo_ holds a single step, whose
 * kind changes sign between undo and redo. The last record closes the text and is kept by the
 * edits.
 */
#include "ui/text/plain_text_engine.h"

#include <algorithm>

#include "document/text_records.h"  // for WideToTextRecords

namespace varnel::text {

namespace {

constexpr std::uint8_t kSpace = 0x20;

// A single-byte character that wrapping tries to keep together with its neighbours; spaces and
// control codes are not among them.
bool isSingleWordChar(const TextChar& r) {
    return r.leadByte == 0 && r.codeByte > kSpace;
}

// A place where a wrapped line may break after: a double-byte character, a
// space, a line feed or a tab.
bool isWordBoundary(const TextChar& r) {
    return r.leadByte != 0 || r.codeByte == kSpace || r.codeByte == kTextLineFeed || r.codeByte == kTextTab;
}

// Positions are kept in 16 bits in the state and the line table, so callers clamp or limit a value
// before it gets here; a larger one would wrap round.
std::uint16_t u16(int v) { return static_cast<std::uint16_t>(v); }

}  // namespace

const char* textMessageText(unsigned id) {
    switch (id) {
    case kMsgOutOfMemory: return "メモリが不足しています。";
    case kMsgTooManyLines:
    case kMsgTooManyLinesAfterEdit: return "行数が多すぎます。";
    case kMsgCannotEdit: return "編集できません。";
    case kMsgClipboardTooLarge: return "クリップボードのサイズが大きすぎます。";
    case kMsgCannotInsert: return "挿入編集できません。";
    default: return "";
    }
}

bool isControlCode(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }
// Marks are structure, not text. The caret is moved past them where possible, and backspace,
// deleteKey and cut leave them in place when they delete the text around them.
bool isMark(const TextChar& r) { return isControlCode(r, kTextLineBoundary) || isControlCode(r, kTextAreaEnd); }

PlainTextEngine::PlainTextEngine(std::vector<TextChar>& records, TextMeasure& measure, EngineHost& host,
                                 std::intptr_t window)
    : records_(records), measure_(measure), host_(host), window_(window) {}

// The state may come from a time when the text was longer, so its positions are clamped to the
// present records before the layout uses them. selEnd alone may equal the record count, because it
// is exclusive. An earlier undo step is dropped, as its positions belong to the text before.
void PlainTextEngine::bind(const EditState& state, int clientWidth, int clientHeight, int lineHeight) {
    s_ = state;
    const int last = std::max(recordCount() - 1, 0);
    s_.caret = u16(std::min<int>(s_.caret, last));
    s_.selStart = u16(std::min<int>(s_.selStart, last));
    s_.selEnd = u16(std::min<int>(s_.selEnd, recordCount()));
    anchor_ = static_cast<std::int16_t>(s_.caret);
    undo_ = UndoRecord{};
    layoutForClientSize(clientWidth, clientHeight, lineHeight);
}

bool PlainTextEngine::layoutForClientSize(int clientWidth, int clientHeight, int lineHeight) {
    // At least 1, because the height is a divisor here and in hitTestLine.
    s_.lineHeight = static_cast<std::int16_t>(std::max(lineHeight, 1));
    s_.clientWidth = clientWidth;
    s_.visibleLines = clientHeight / s_.lineHeight;
    if (records_.empty() || !buildLineTable(kMsgTooManyLines)) return false;
    afterLayout();
    placeCaret();
    s_.wantedX = static_cast<std::int16_t>(s_.caretX);
    return true;
}

// Keeps the scroll position within the new layout. With 25 lines and 10 visible, maxTopLine is 15
// and a topLine of 20 drops to 15; a text that fits the window gives 0.
void PlainTextEngine::afterLayout() {
    s_.maxTopLine = static_cast<std::int16_t>(std::max(0, s_.lineCount - s_.visibleLines));
    s_.topLine = std::min(s_.topLine, s_.maxTopLine);
    s_.topLine = std::max<std::int16_t>(s_.topLine, 0);
}

// Breaks of the logical line from start (pixels measured from each display
// line's start); the index after the logical line's line feed.
int PlainTextEngine::wrapLogicalLine(int start, std::vector<std::uint16_t>* breaks) {
    const int n = recordCount();
    int lineBegin = start;
    int width = 0;
    int i = start;
    while (i < n && !isControlCode(records_[i], kTextLineFeed)) {
        const int w = measure_.recordWidth(records_[i]);
        // The test i > lineBegin lets a display line take at least one record, even one wider than
        // the window; without it the loop would never advance. If the client is 100 pixels wide
        // plus the margin and records are 10 wide, nine fit: the tenth makes 90 + 10 >= 100.
        if (i > lineBegin && width + w + kWrapMarginPixels >= s_.clientWidth) {
            int cut = i;
            // A word is moved whole to the next line if a boundary exists on this one. In "ab cde"
            // with the overflow at e (index 5), the search stops at the space (2) and cuts at 3.
            // Without a boundary the word is split at i.
            if (isSingleWordChar(records_[i])) {
                for (int j = i - 1; j >= lineBegin; --j) {
                    if (isWordBoundary(records_[j])) {
                        cut = j + 1;
                        break;
                    }
                }
            }
            if (breaks) breaks->push_back(u16(cut));
            lineBegin = cut;
            // The records from the cut up to i are already on the new line, so their width counts;
            // record i itself is then tested again.
            width = widthOf(cut, i);
            continue;
        }
        width += w;
        ++i;
    }
    // The line feed belongs to the line it ends and is never wrapped away from it.
    return i < n ? i + 1 : n;
}

// Collects the start of each display line in rising order: first that of a logical line, then the
// breaks wrapLogicalLine finds in it. On failure lineCount becomes kLayoutFailed while lineStarts_
// keeps the old table, so a caller that has changed the records must put them back and build
// again.
bool PlainTextEngine::buildLineTable(unsigned overflowMessage) {
    std::vector<std::uint16_t> starts;
    const int n = recordCount();
    for (int p = 0; p < n;) {
        starts.push_back(u16(p));
        p = wrapLogicalLine(p, &starts);
        // kLayoutFailed doubles as the marker in lineCount, so a real count has to stay below it.
        if (starts.size() >= kLayoutFailed) {
            s_.lineCount = kLayoutFailed;
            host_.showWarning(overflowMessage);
            return false;
        }
    }
    s_.lineCount = u16(static_cast<int>(starts.size()));
    // One entry beyond the last line, so that its end can be read as the start of the next line,
    // as for the others. lineCount does not count it.
    starts.push_back(u16(n));
    lineStarts_ = std::move(starts);
    return true;
}

// Sums the records from first up to but not including end; positions outside the text add nothing.
int PlainTextEngine::widthOf(int first, int end) {
    int w = 0;
    for (int i = std::max(first, 0); i < std::min(end, recordCount()); ++i) w += measure_.recordWidth(records_[i]);
    return w;
}

int PlainTextEngine::lineOf(int index) const {
    if (!layoutValid()) return 0;
    const auto begin = lineStarts_.begin();
    const auto end = begin + s_.lineCount;
    const auto it = std::upper_bound(begin, end, static_cast<std::uint16_t>(std::max(index, 0)));
    return std::max(0, static_cast<int>(it - begin) - 1);
}

int PlainTextEngine::xOf(int index) { return widthOf(lineStart(lineOf(index)), index); }

// The caret position nearest to x on a display line, counted from the top of the text, not of the
// window. It does not go beyond the line's last record, so a click to the right of a line keeps
// the caret on that line.
int PlainTextEngine::charIndexFromPoint(int x, int line) {
    if (!layoutValid()) return 0;
    line = std::max(line, 0);
    if (line >= s_.lineCount) return recordCount() - 1;
    const int first = lineStart(line);
    const int last = lineStart(line + 1) - 1;
    int result = last;
    if (x <= 0) {
        result = first;
    } else {
        int before = 0;
        for (int r = first; r <= last; ++r) {
            const int through = before + measure_.recordWidth(records_[r]);
            if (through >= x) {
                // The nearer edge of the record wins, the left one on a tie. For a record from 20
                // to 30, x = 25 gives r and x = 26 gives r + 1.
                if (r < last) result = through - x >= x - before ? r : r + 1;
                break;
            }
            before = through;
        }
    }
    // The caret should not rest on a mark. At the left edge it moves forward, to stay on this
    // line, unless that leads to the end of the text; elsewhere it moves back.
    if (result < recordCount() && isMark(records_[result])) {
        if (x <= 0) {
            int forward = result;
            while (forward < last && isMark(records_[forward])) ++forward;
            if (forward >= recordCount() - 1) result = skipStructureRecords(result, -1, false);
            else result = forward;
        } else {
            result = skipStructureRecords(result, -1, false);
        }
    }
    return result;
}

// Like charIndexFromPoint, but the result is the end of a range: right of the text it is the start
// of the next line, so the line's last record can be selected too. Marks are passed forward, and
// back only when nothing but the end of the text follows.
int PlainTextEngine::selectionIndexFromPoint(int x, int line) {
    if (!layoutValid()) return 0;
    line = std::max(line, 0);
    if (line >= s_.lineCount) return recordCount() - 1;
    const int first = lineStart(line);
    const int end = lineStart(line + 1);
    int result = end;
    int before = 0;
    for (int r = first; r < end; ++r) {
        const int through = before + measure_.recordWidth(records_[r]);
        if (through >= x) {
            result = through - x >= x - before ? r : r + 1;
            break;
        }
        before = through;
    }
    if (result >= recordCount()) return recordCount() - 1;
    if (isMark(records_[result])) {
        int forward = result;
        while (forward < end && forward < recordCount() - 1 && isMark(records_[forward])) ++forward;
        result = forward >= recordCount() - 1 ? skipStructureRecords(result, -1, false) : forward;
    }
    return result;
}

// Finds the record under a point in window pixels. Unlike the caret functions it does not round to
// the nearer edge: a record is passed only when x has reached its right edge. Right of the text,
// position equals the line's record count; below the last line the hit keeps its defaults.
LineHit PlainTextEngine::hitTestLine(int x, int y) {
    LineHit hit;
    if (!layoutValid()) return hit;
    const int line = y / s_.lineHeight + s_.topLine;
    if (line < 0 || line >= s_.lineCount) return hit;
    hit.line = line;
    const int first = lineStart(line);
    const int end = lineStart(line + 1);
    int width = 0;
    int r = first;
    while (r < end) {
        const int w = measure_.recordWidth(records_[r]);
        if (width + w > x) break;
        width += w;
        ++r;
    }
    hit.position = r - first;
    return hit;
}

// Stops at the first or last record even if that one is a mark too, so a caller that needs a real
// character must check the result, as backspace does.
int PlainTextEngine::skipStructureRecords(int index, int direction, bool alsoTabAndFeed) const {
    const auto skip = [&](const TextChar& r) {
        return isMark(r) || (alsoTabAndFeed && (isControlCode(r, kTextTab) || isControlCode(r, kTextLineFeed)));
    };
    if (direction > 0) {
        while (index < recordCount() - 1 && skip(records_[index])) ++index;
    } else {
        while (index > 0 && index < recordCount() && skip(records_[index])) --index;
    }
    return index;
}

// end is inclusive and lies before the marks that close the line. On a line of marks alone it
// falls back to start.
void PlainTextEngine::lineBounds(int index, int& start, int& end) const {
    const int line = lineOf(index);
    start = lineStart(line);
    end = lineStart(line + 1) - 1;
    while (end > start && isMark(records_[end])) --end;
}

void PlainTextEngine::placeCaret() {
    if (!layoutValid()) return;
    s_.caretLine = lineOf(s_.caret);
    s_.caretX = xOf(s_.caret);
}

// Used by the End key. If nothing but marks stands before the caret on its line, the caret is
// shown at the end of the line above, in front of that line's feed if it has one. Only caretLine
// and caretX differ then; the caret index stays.
void PlainTextEngine::placeCaretAtLineEnd() {
    if (!layoutValid()) return;
    const int line = lineOf(s_.caret);
    const int first = lineStart(line);
    bool onlyMarksBefore = true;
    for (int i = first; i < s_.caret; ++i) onlyMarksBefore = onlyMarksBefore && isMark(records_[i]);
    if (line > 0 && onlyMarksBefore) {
        const int previous = lineStart(line - 1);
        int end = first;
        for (int i = previous; i < first; ++i) {
            if (isControlCode(records_[i], kTextLineFeed)) {
                end = i;
                break;
            }
        }
        s_.caretLine = line - 1;
        s_.caretX = widthOf(previous, end);
        return;
    }
    placeCaret();
}

void PlainTextEngine::clearSelection() {
    s_.selStart = s_.selEnd = s_.caret;
    placeCaret();
}

// Finishes an edit. placeCaret has to run before it, because wantedX is copied from caretX.
void PlainTextEngine::collapseToCaret() {
    s_.selStart = s_.selEnd = s_.caret;
    s_.wantedX = static_cast<std::int16_t>(s_.caretX);
    anchor_ = static_cast<std::int16_t>(s_.caret);
    s_.modified = true;
    host_.setModified();
}

// Edit commands call this first, since a selection extended backwards has selStart behind selEnd.
// With nothing selected the caret is set to selStart, so code that moves the caret has to move the
// selection with it.
void PlainTextEngine::normalizeSelection() {
    if (s_.selEnd < s_.selStart) std::swap(s_.selStart, s_.selEnd);
    // The end record is never edited: a selection reaching past it stops before it.
    const int last = std::max(recordCount() - 1, 0);
    s_.selEnd = u16(std::min<int>(s_.selEnd, last));
    s_.selStart = u16(std::min<int>(s_.selStart, last));
    // The caret goes to the start, but not before a mark at the start.
    int caret = s_.selStart;
    while (caret < s_.selEnd && isMark(records_[caret])) ++caret;
    s_.caret = u16(caret);
}

void PlainTextEngine::setCaret(int index) {
    s_.caret = u16(std::clamp(index, 0, std::max(recordCount() - 1, 0)));
    s_.selStart = s_.selEnd = s_.caret;
    anchor_ = static_cast<std::int16_t>(s_.caret);
    placeCaret();
    s_.wantedX = static_cast<std::int16_t>(s_.caretX);
}

// Start and end are stored as given and only the caret is clamped. The anchor stays as it was, so
// a caller that wants Shift to extend this selection sets it afterwards, as selectAll does.
void PlainTextEngine::select(int start, int end, int caret) {
    s_.selStart = u16(start);
    s_.selEnd = u16(end);
    s_.caret = u16(std::min(caret, std::max(recordCount() - 1, 0)));
    placeCaret();
}

void PlainTextEngine::selectAll() {
    select(0, recordCount() - 1, 0);
    anchor_ = 0;
}

// The anchor tells which end stays. With anchor and selection at 5, a drag to 2 sets selEnd to 2
// and leaves selStart at 5; the ends stay in that order until normalizeSelection swaps them.
void PlainTextEngine::extendSelectionTo(int x, int line) {
    const int index = selectionIndexFromPoint(x, line);
    if (anchor_ == s_.selStart) s_.selEnd = u16(index);
    else s_.selStart = u16(index);
    s_.caret = u16(std::min(index, recordCount() - 1));
    placeCaret();
}

// Kinds 0 and 1 move one line, 2 and 3 a page step, and any other kind makes line the top line.
// The result is true only if topLine changed after clamping.
bool PlainTextEngine::scrollVertically(int kind, int line) {
    int top = s_.topLine;
    switch (kind) {
    case 0: top -= 1; break;
    case 1: top += 1; break;
    case 2: top -= kScrollPageStep; break;
    case 3: top += kScrollPageStep; break;
    default: top = line; break;
    }
    top = std::clamp(top, 0, static_cast<int>(s_.maxTopLine));
    if (top == s_.topLine) return false;
    s_.topLine = static_cast<std::int16_t>(top);
    return true;
}

bool PlainTextEngine::ensureCaretVisible() {
    const int line = lineOf(s_.caret);
    if (line < s_.topLine) return scrollVertically(4, line);
    if (line > s_.topLine + s_.visibleLines - 1) return scrollVertically(4, line - s_.visibleLines + 1);
    return false;
}

// Handles one movement key; false means it was not handled, because there is no layout or no text
// besides the end record. Without Shift the caret moves and the selection collapses to it. With
// Shift only the end away from the anchor moves, and the caret index is left alone.
bool PlainTextEngine::keyDown(EditKey key, bool shift, bool ctrl) {
    if (!layoutValid() || recordCount() < 2) return false;
    const int last = recordCount() - 1;
    // The moving end of a selection extended with Shift.
    int moving = anchor_ == s_.selStart ? s_.selEnd : s_.selStart;
    const auto extendTo = [&](int index) {
        if (anchor_ == s_.selStart) s_.selEnd = u16(index);
        else s_.selStart = u16(index);
        moving = index;
    };
    // Brings a line into view on the side the key moves to.
    const auto showLine = [&](int line, bool asTop) {
        if (line >= s_.topLine && line <= s_.topLine + s_.visibleLines - 1) return;
        scrollVertically(4, asTop ? line : line - s_.visibleLines + 1);
    };
    // keepWanted is set for vertical moves: wantedX then survives a short line, and the caret
    // returns to its column on the next long one.
    const auto moveCaret = [&](int index, bool keepWanted) {
        s_.caret = u16(index);
        s_.selStart = s_.selEnd = s_.caret;
        anchor_ = static_cast<std::int16_t>(s_.caret);
        placeCaret();
        if (!keepWanted) s_.wantedX = static_cast<std::int16_t>(s_.caretX);
    };

    switch (key) {
    case EditKey::kPageUp:
    case EditKey::kPageDown: {
        const bool up = key == EditKey::kPageUp;
        // The target is the new top line, not a line at the same height in the window. Without
        // Shift, Page Down stops at maxTopLine, while with Shift it can reach the last line.
        const int line = up ? std::max(0, s_.topLine - s_.visibleLines)
                            : std::min<int>(s_.topLine + s_.visibleLines, shift ? s_.lineCount - 1 : s_.maxTopLine);
        if (shift) {
            extendTo(selectionIndexFromPoint(s_.wantedX, line));
        } else {
            moveCaret(charIndexFromPoint(s_.wantedX, line), true);
        }
        scrollVertically(4, line);
        break;
    }
    case EditKey::kHome: {
        int target = ctrl ? 0 : lineStart(lineOf(shift ? moving : s_.caret));
        if (ctrl) scrollVertically(4, 0);
        if (shift) extendTo(target);
        else moveCaret(skipStructureRecords(target, 1, false), false);
        break;
    }
    case EditKey::kEnd: {
        if (shift) {
            const int line = lineOf(s_.caret);
            // The range runs to the start of the next line, so the line's own feed is selected.
            // With Ctrl it goes one past the end record, which normalizeSelection takes back
            // before an edit.
            extendTo(ctrl ? recordCount() : lineStart(std::min(line + 1, static_cast<int>(s_.lineCount))));
            if (ctrl) scrollVertically(4, s_.maxTopLine);
            break;
        }
        int start = 0, end = 0;
        if (ctrl) {
            end = last;
            scrollVertically(4, s_.maxTopLine);
        } else {
            lineBounds(s_.caret, start, end);
        }
        s_.caret = u16(end);
        s_.selStart = s_.selEnd = s_.caret;
        anchor_ = static_cast<std::int16_t>(s_.caret);
        placeCaretAtLineEnd();
        s_.wantedX = static_cast<std::int16_t>(s_.caretX);
        break;
    }
    case EditKey::kLeft:
        if (shift) {
            if (moving > 0) extendTo(skipStructureRecords(moving - 1, -1, false));
            showLine(lineOf(moving), true);
        } else {
            int index = s_.caret;
            // With a selection, Left goes to its lower end and does not step a further record.
            if (hasSelection()) index = std::min(s_.selStart, s_.selEnd);
            else if (index > 0) index = skipStructureRecords(index - 1, -1, false);
            moveCaret(index, false);
            showLine(s_.caretLine, true);
        }
        break;
    case EditKey::kRight:
        if (shift) {
            if (moving < last) extendTo(skipStructureRecords(moving + 1, 1, false));
            showLine(lineOf(moving), false);
        } else {
            int index = s_.caret;
            if (hasSelection()) index = std::max(s_.selStart, s_.selEnd);
            else if (index < last) index = skipStructureRecords(index + 1, 1, false);
            // A selection made with Ctrl+Shift+End ends at the record count, one past where the
            // caret may stand.
            moveCaret(std::min(index, last), false);
            showLine(s_.caretLine, false);
        }
        break;
    case EditKey::kUp:
    case EditKey::kDown: {
        const bool up = key == EditKey::kUp;
        if (shift) {
            const int line = lineOf(moving) + (up ? -1 : 1);
            if (line < 0 || line >= s_.lineCount) break;
            extendTo(selectionIndexFromPoint(s_.wantedX, line));
            showLine(line, up);
            break;
        }
        // caretLine, not lineOf(caret): after End the caret may be shown on the line above its
        // index, and the move should start from where it is seen.
        int line = s_.caretLine;
        if (hasSelection()) {
            const int end = up ? std::min(s_.selStart, s_.selEnd) : std::max(s_.selStart, s_.selEnd);
            line = lineOf(end);
            s_.wantedX = static_cast<std::int16_t>(xOf(end));
        }
        line = up ? std::max(line - 1, 0) : std::min(line + 1, s_.lineCount - 1);
        int index = charIndexFromPoint(s_.wantedX, line);
        // Going up, marks are passed backwards, except in column 0, where that would carry the
        // caret from the start of this line to the line before.
        index = skipStructureRecords(index, up && s_.wantedX != 0 ? -1 : 1, false);
        moveCaret(index, true);
        if (up && s_.caretLine < s_.topLine) scrollVertically(4, s_.caretLine);
        if (!up && s_.caretLine > s_.topLine + s_.visibleLines - 1 && s_.topLine < s_.maxTopLine)
            scrollVertically(4, s_.caretLine - s_.visibleLines + 1);
        break;
    }
    }
    return true;
}

// ---- Record primitives ----

std::vector<TextChar> PlainTextEngine::copyRange(int start, int end) const {
    // Clamped so that a range out of bounds or with its end before its start gives a shorter or
    // empty copy.
    start = std::clamp(start, 0, recordCount());
    end = std::clamp(end, start, recordCount());
    return {records_.begin() + start, records_.begin() + end};
}

// An empty range stands for the one record at a. Callers compare the count with the length of the
// range: 0 means plain text, the full length means there is nothing to delete, and anything
// between calls for deleteKeepingMarks.
int PlainTextEngine::collectStructureRecords(int a, int b, std::vector<TextChar>& out) const {
    out.clear();
    if (a == b) b = a + 1;
    for (int i = std::max(a, 0); i < std::min(b, recordCount()); ++i)
        if (isMark(records_[i])) out.push_back(records_[i]);
    return static_cast<int>(out.size());
}

// position must lie within the text. The size limit is checked before anything changes. If the
// lines become too many, the new records are taken out and the table is built again, so that a
// failed insert leaves text and layout matching.
bool PlainTextEngine::insertAndRelayout(int position, const std::vector<TextChar>& source) {
    const int n = static_cast<int>(source.size());
    if (recordCount() + n > kMaxRecordsAfterInsert) {
        host_.showWarning(kMsgCannotInsert);
        return false;
    }
    records_.insert(records_.begin() + position, source.begin(), source.end());
    if (!buildLineTable(kMsgTooManyLinesAfterEdit)) {
        records_.erase(records_.begin() + position, records_.begin() + position + n);
        buildLineTable(kMsgTooManyLinesAfterEdit);
        return false;
    }
    afterLayout();
    return true;
}

// Needs position + n within the text; nothing to delete counts as success. A false return means
// the layout failed with the records already removed.
bool PlainTextEngine::deleteAndRelayout(int position, int n) {
    if (n <= 0) return true;
    records_.erase(records_.begin() + position, records_.begin() + position + n);
    if (!buildLineTable(kMsgTooManyLinesAfterEdit)) return false;
    afterLayout();
    return true;
}

// ---- Undo bookkeeping ----

void PlainTextEngine::clearUndo() {
    // Opens a new undo step and must run before the edit, because it takes the selection as the
    // range before it. The kind stays none until the edit has succeeded, so a failed one cannot be
    // undone.
    undo_.ownerWindow = window_;
    undo_.beforeStart = s_.selStart;
    undo_.beforeEnd = s_.selEnd;
    undo_.savedRecords.clear();
    undo_.kind = kUndoNone;
}

void PlainTextEngine::saveUndoText() { undo_.savedRecords = copyRange(s_.selStart, s_.selEnd); }

void PlainTextEngine::appendUndoText(int a, int b) {
    const auto part = copyRange(a, b);
    undo_.savedRecords.insert(undo_.savedRecords.end(), part.begin(), part.end());
}

// Repeated Backspace removes records from right to left, so each goes in front: deleting c and
// then b from "abc" saves "bc".
void PlainTextEngine::prependUndoText(int a, int b) {
    const auto part = copyRange(a, b);
    undo_.savedRecords.insert(undo_.savedRecords.begin(), part.begin(), part.end());
}

// The before range is where the old records stand once undone, the after range where the new ones
// stand while the edit is applied. It runs after the edit, with the kind set and the selection
// collapsed. Pasting 4 records over 10 to 12 gives before 10 to 12 and after 10 to 14.
void PlainTextEngine::saveUndoRange() {
    undo_.afterStart = s_.selStart;
    undo_.afterEnd = s_.selEnd;
    const auto saved = static_cast<int>(undo_.savedRecords.size());
    switch (undo_.kind) {
    // Each Backspace moves the start left while the end stays: two from position 5 give 3 to 5.
    case kUndoBackspace: undo_.beforeStart = s_.selStart; break;
    case kUndoDelete: undo_.beforeEnd = u16(undo_.beforeStart + saved); break;
    case kUndoPaste:
    case kUndoTyping:
    case kUndoKeepMarks:
        undo_.afterStart = undo_.beforeStart;
        undo_.beforeEnd = u16(undo_.beforeStart + saved);
        break;
    default: break;
    }
}

// For typing that continues a step: both starts stay, and only the ends grow.
void PlainTextEngine::extendUndoRange() {
    undo_.beforeEnd = u16(undo_.beforeStart + static_cast<int>(undo_.savedRecords.size()));
    undo_.afterEnd = s_.selEnd;
}

void PlainTextEngine::selectBeforeRange() { select(undo_.beforeStart, undo_.beforeEnd, undo_.beforeStart); }
void PlainTextEngine::selectAfterRange() { select(undo_.afterStart, undo_.afterEnd, undo_.afterStart); }

bool PlainTextEngine::undoReinsert() {
    return insertAndRelayout(s_.selStart, undo_.savedRecords);
}

bool PlainTextEngine::undoRedelete() {
    return deleteAndRelayout(s_.selStart, s_.selEnd - s_.selStart);
}

// Exchanges the selected records with the saved ones. Because undo_ then holds the other version,
// the same call serves undo and redo. The old records are moved out first, since savedRecords is
// overwritten before they are inserted.
bool PlainTextEngine::undoSwap() {
    std::vector<TextChar> old = std::move(undo_.savedRecords);
    undo_.savedRecords = copyRange(s_.selStart, s_.selEnd);
    if (!deleteAndRelayout(s_.selStart, s_.selEnd - s_.selStart)) return false;
    return insertAndRelayout(s_.selStart, old);
}

// One command for both directions: a positive kind is undone, a negative one redone, and success
// flips the sign. The range on which the records are to change is selected first, because the
// helpers work on the selection.
int PlainTextEngine::undoOrRedo() {
    normalizeSelection();
    const int kind = undo_.kind;
    bool ok = true;
    if (kind > 0 && undo_.ownerWindow == window_) {
        selectAfterRange();
        // These three kinds left nothing in place of the deleted records, so putting the records
        // back is enough. The others also added records, which must come out at the same time.
        if (kind == kUndoCut || kind == kUndoBackspace || kind == kUndoDelete) ok = undoReinsert();
        else ok = undoSwap();
        if (ok) {
            undo_.kind = static_cast<std::int8_t>(-kind);
            selectBeforeRange();
        }
    } else if (kind < 0) {
        selectBeforeRange();
        if (kind == -kUndoCut || kind == -kUndoBackspace || kind == -kUndoDelete) ok = undoRedelete();
        else ok = undoSwap();
        if (ok) {
            undo_.kind = static_cast<std::int8_t>(-kind);
            selectAfterRange();
            if (undo_.kind != kUndoKeepMarks) {
                s_.caret = u16(skipStructureRecords(s_.caret, 1, false));
                s_.selStart = s_.selEnd = s_.caret;
                placeCaret();
            }
        }
    } else {
        return 0;
    }
    if (!ok) {
        // The saved records may no longer fit the text, so the step is dropped and the caret goes
        // to the start.
        s_.caret = s_.selStart = s_.selEnd = 0;
        undo_.kind = kUndoNone;
        placeCaret();
        host_.showWarning(kMsgCannotEdit);
        return 0;
    }
    s_.modified = true;
    host_.setModified();
    anchor_ = static_cast<std::int16_t>(s_.selStart);
    ensureCaretVisible();
    return 1;
}

// ---- Typing and deleting ----

int PlainTextEngine::insertTypedChar(const TextChar& record) {
    // Records replaced by the typed character join the undo text, so undo brings them back.
    appendUndoText(s_.selStart, s_.selEnd);
    if (hasSelection() && !deleteAndRelayout(s_.selStart, s_.selEnd - s_.selStart)) return 0;
    if (!insertAndRelayout(s_.selStart, {record})) return 0;
    s_.caret = u16(s_.selStart + 1);
    placeCaret();
    collapseToCaret();
    undo_.kind = kUndoTyping;
    return 1;
}

int PlainTextEngine::typeCharacter(const TextChar& record) {
    if (!layoutValid()) return 0;
    normalizeSelection();
    // A run of typing is one undo step as long as the caret stands where the last character ended.
    // Typing three characters at 10 moves afterEnd through 11, 12 and 13, and one undo removes all
    // three. A step that has been undone has a negative kind and is not continued.
    const bool continued = undo_.kind == kUndoTyping && undo_.afterEnd == s_.caret && undo_.ownerWindow == window_;
    if (!continued) clearUndo();
    if (!insertTypedChar(record)) return 0;
    if (continued) extendUndoRange();
    else saveUndoRange();
    ensureCaretVisible();
    return 1;
}

// The end record is not deleted: at the end of the text this does nothing and reports success.
// Repeated deletes remove records from left to right, so the undo text is appended to.
int PlainTextEngine::deleteForward() {
    if (!hasSelection() && s_.caret >= recordCount() - 1) return 1;
    const int start = s_.selStart;
    const int end = hasSelection() ? std::min<int>(s_.selEnd, recordCount() - 1) : start + 1;
    appendUndoText(start, end);
    if (!deleteAndRelayout(start, end - start)) return 0;
    s_.caret = u16(start);
    placeCaret();
    collapseToCaret();
    undo_.kind = kUndoDelete;
    return 1;
}

int PlainTextEngine::deleteBackward() {
    if (s_.selEnd == 0) return 1;
    const int start = hasSelection() ? s_.selStart : s_.caret - 1;
    const int end = hasSelection() ? s_.selEnd : s_.caret;
    prependUndoText(start, end);
    if (!deleteAndRelayout(start, end - start)) return 0;
    s_.caret = u16(start);
    placeCaret();
    collapseToCaret();
    undo_.kind = kUndoBackspace;
    return 1;
}

// Deletes the range, then puts back the marks the caller has collected in structure_. A range of 6
// records with 2 marks shrinks to those 2, with the caret behind them. The marks remain in the
// after range, so undo has to swap instead of just inserting.
int PlainTextEngine::deleteKeepingMarks(bool backspace) {
    saveUndoText();
    int start = s_.selStart;
    int end = std::min<int>(s_.selEnd, recordCount() - 1);
    if (backspace && !hasSelection()) start = s_.caret - 1, end = s_.caret;
    if (!deleteAndRelayout(start, end - start)) return 0;
    if (!insertAndRelayout(start, structure_)) return 0;
    s_.caret = u16(start + static_cast<int>(structure_.size()));
    placeCaret();
    collapseToCaret();
    undo_.kind = kUndoKeepMarks;
    return 1;
}

int PlainTextEngine::backspace() {
    if (!layoutValid()) return 0;
    if (s_.selEnd >= recordCount()) s_.selEnd = u16(recordCount() - 1);
    normalizeSelection();
    if (!hasSelection()) {
        if (s_.caret == 0) return 1;
        if (isMark(records_[s_.caret - 1])) {
            // With marks before the caret, the caret moves back behind the nearest real character,
            // so that this character is deleted and the marks stay.
            const int before = skipStructureRecords(s_.caret - 1, -1, false);
            if (isMark(records_[before])) return 1;  // only marks before the caret
            s_.caret = s_.selStart = s_.selEnd = u16(before + 1);
        }
    }
    const bool continued = undo_.kind == kUndoBackspace && undo_.afterEnd == s_.selEnd && undo_.ownerWindow == window_;
    if (!continued) clearUndo();
    const int a = hasSelection() ? s_.selStart : s_.caret - 1;
    const int b = hasSelection() ? s_.selEnd : s_.caret;
    const int n = collectStructureRecords(a, b, structure_);
    int ok = 1;
    if (n == 0) ok = deleteBackward();
    else if (n == b - a) return 1;
    else ok = deleteKeepingMarks(true);
    if (!ok) {
        host_.showWarning(kMsgCannotEdit);
        return 0;
    }
    // The caret may now stand on a mark; it moves on to the next character, and the selection with
    // it.
    s_.caret = u16(skipStructureRecords(s_.caret, 1, false));
    s_.selStart = s_.selEnd = s_.caret;
    placeCaret();
    saveUndoRange();
    ensureCaretVisible();
    return 1;
}

int PlainTextEngine::deleteKey() {
    if (!layoutValid()) return 0;
    normalizeSelection();
    const bool continued = undo_.kind == kUndoDelete && undo_.afterEnd == s_.caret && undo_.ownerWindow == window_;
    if (!continued) clearUndo();
    const int n = collectStructureRecords(s_.selStart, s_.selEnd, structure_);
    int ok = 1;
    if (n == 0) ok = deleteForward();
    else if (n == s_.selEnd - s_.selStart || (n == 1 && !hasSelection())) return 1;
    else ok = deleteKeepingMarks(false);
    if (!ok) {
        host_.showWarning(kMsgCannotEdit);
        return 0;
    }
    // Taken before the caret skips marks, so undo puts the records back where they were deleted.
    // If the caret does move on, it no longer equals afterEnd and the next Delete starts a new
    // step.
    saveUndoRange();
    s_.caret = u16(skipStructureRecords(s_.caret, 1, false));
    s_.selStart = s_.selEnd = s_.caret;
    placeCaret();
    // Only the end record is left.
    if (recordCount() == 1) host_.pageEmptied();
    ensureCaretVisible();
    return 1;
}

// ---- Clipboard ----

int PlainTextEngine::copy() {
    normalizeSelection();
    if (!hasSelection()) return 1;
    return host_.writeClipboard(s_.selStart, s_.selEnd);
}

int PlainTextEngine::cut() {
    if (!layoutValid()) return 0;
    normalizeSelection();
    clearUndo();
    if (!hasSelection()) return 1;
    const int n = collectStructureRecords(s_.selStart, s_.selEnd, structure_);
    // The selection holds nothing but marks, so there is no text to cut.
    if (n == s_.selEnd - s_.selStart) return 1;
    // Text that could not be placed on the clipboard is not deleted either,
    // also when the text keeps its marks.
    if (host_.writeClipboard(s_.selStart, s_.selEnd) != 1) return 1;
    int ok = 0;
    if (n == 0) {
        saveUndoText();
        const int start = s_.selStart;
        ok = deleteAndRelayout(start, std::min<int>(s_.selEnd, recordCount() - 1) - start);
        if (ok) {
            s_.caret = u16(start);
            placeCaret();
            collapseToCaret();
            undo_.kind = kUndoCut;
        }
    } else {
        ok = deleteKeepingMarks(false);
    }
    if (!ok) {
        host_.showWarning(kMsgCannotEdit);
        return 0;
    }
    saveUndoRange();
    ensureCaretVisible();
    return 1;
}

// Turns clipboard text into records ready for insertion. An empty result means the text was
// refused and the warning has already been shown, so paste shows none of its own.
std::vector<TextChar> PlainTextEngine::recordsFromOffer(const OfferedText& offer) {
    if (!offer.present) {
        host_.showWarning(kMsgOutOfMemory);
        return {};
    }
    std::vector<TextChar> records;
    if (offer.sjis) {
        document::TextToRecords(offer.bytes, records);
    } else {
        // Line breaks of any convention become one line feed record each.
        std::u16string unified;
        unified.reserve(offer.wide.size());
        for (std::size_t i = 0; i < offer.wide.size(); ++i) {
            // A carriage return with a line feed behind it uses up both, so "a\r\nb\rc" becomes
            // three lines with no empty one between.
            if (offer.wide[i] == u'\r') {
                unified += u'\n';
                if (i + 1 < offer.wide.size() && offer.wide[i + 1] == u'\n') ++i;
            } else {
                unified += offer.wide[i];
            }
        }
        document::WideToTextRecords(unified, records, charset_);
    }
    if (records.empty() || static_cast<int>(records.size()) > kMaxPastedChars) {
        host_.showWarning(kMsgClipboardTooLarge);
        return {};
    }
    // Inserted characters have no box on the page image and the size the
    // document gives every record.
    for (TextChar& r : records) {
        r.rectIndex = 0;
        r.charSize = kInsertedCharSize;
    }
    return records;
}

int PlainTextEngine::paste() {
    if (!layoutValid()) return 0;
    normalizeSelection();
    clearUndo();
    // Saved while the selection is still in the text; replaceSelection deletes it and relies on
    // its callers to have done this.
    saveUndoText();
    const std::vector<TextChar> incoming = recordsFromOffer(host_.clipboardText());
    if (incoming.empty()) return 0;
    return replaceSelection(incoming);
}

// The records go in as they are, without the box and size that recordsFromOffer sets. An empty
// list just deletes the selection.
int PlainTextEngine::insertText(const std::vector<TextChar>& incoming) {
    if (!layoutValid()) return 0;
    normalizeSelection();
    clearUndo();
    saveUndoText();
    return replaceSelection(incoming);
}

int PlainTextEngine::replaceSelectionInPlace(const std::vector<TextChar>& incoming) {
    if (insertText(incoming) == 0) return 0;
    // The undo is the same swap as for a paste, but a redo leaves the new text selected instead of
    // collapsing to a caret.
    undo_.kind = kUndoKeepMarks;
    return 1;
}

int PlainTextEngine::replaceSelection(const std::vector<TextChar>& incoming) {
    const int start = s_.selStart;
    const int end = std::min<int>(s_.selEnd, recordCount() - 1);
    // Checked before the deletion, so that a text too long to insert leaves the selection
    // untouched. With 100 records, replacing 10 by 30 is tested as 120.
    if (recordCount() - (end - start) + static_cast<int>(incoming.size()) > kMaxRecordsAfterInsert) {
        host_.showWarning(kMsgCannotInsert);
        return 0;
    }
    if (!deleteAndRelayout(start, end - start) || !insertAndRelayout(start, incoming)) {
        host_.showWarning(kMsgCannotEdit);
        return 0;
    }
    s_.caret = u16(start + static_cast<int>(incoming.size()));
    placeCaret();
    collapseToCaret();
    // The kind must be set before saveUndoRange, which chooses the ranges by it.
    undo_.kind = kUndoPaste;
    saveUndoRange();
    ensureCaretVisible();
    return 1;
}

// text comes without an end record; the present one is copied and added, hence the 1 in the limit
// test. The two record lists are swapped, so a failed layout can be taken back by swapping again.
int PlainTextEngine::replaceWholeText(std::vector<TextChar> text, int caret) {
    if (!layoutValid()) return 0;
    if (static_cast<int>(text.size()) + 1 > kMaxRecordsAfterInsert) {
        host_.showWarning(kMsgCannotInsert);
        return 0;
    }
    select(0, recordCount() - 1, 0);
    clearUndo();
    saveUndoText();
    const TextChar end = records_.back();
    const int oldCount = recordCount();
    text.push_back(end);
    records_.swap(text);
    if (!buildLineTable(kMsgTooManyLinesAfterEdit)) {
        records_.swap(text);
        buildLineTable(kMsgTooManyLinesAfterEdit);
        afterLayout();
        return 0;
    }
    afterLayout();
    undo_.kind = kUndoReplaceAll;
    // Set by hand, because the caret may go anywhere in the new text and does not mark its end.
    // The end record is outside both ranges: 50 old records give a beforeEnd of 49.
    undo_.beforeStart = 0;
    undo_.beforeEnd = u16(oldCount - 1);
    undo_.afterStart = 0;
    undo_.afterEnd = u16(recordCount() - 1);
    setCaret(std::clamp(caret, 0, recordCount() - 1));
    s_.caret = u16(skipStructureRecords(s_.caret, 1, false));
    s_.selStart = s_.selEnd = s_.caret;
    placeCaret();
    s_.modified = true;
    host_.setModified();
    ensureCaretVisible();
    return 1;
}

// Deletes the selection without touching the clipboard and records it as a cut, so undo inserts it
// again. Marks in the range go too. With nothing selected it returns 0, unlike cut.
int PlainTextEngine::deleteSelectionMovedOut() {
    normalizeSelection();
    if (!hasSelection()) return 0;
    clearUndo();
    saveUndoText();
    const int start = s_.selStart;
    if (!deleteAndRelayout(start, std::min<int>(s_.selEnd, recordCount() - 1) - start)) return 0;
    s_.caret = u16(start);
    placeCaret();
    collapseToCaret();
    undo_.kind = kUndoCut;
    saveUndoRange();
    return 1;
}

}  // namespace varnel::text
