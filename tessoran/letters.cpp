/*
 * Turns the letters the engine recognized into the server's text records, with control marks for
 * spaces, line ends and area ends between them. convertTxbLetters fetches the letters of the
 * current page; convertLetters prepares the code page and runs a Converter, which goes through
 * them once in order and carries the area and line state from letter to letter.
 * distributeTxbRecords takes records of this form and copies them area by area into the output,
 * finding an area by its end mark. Letter records hold a negated rectangle index, marks a position
 * or a row and column.
 */
#include "letters.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fld_line.h"
#include "kernel.h"
#include "language_table.h"
#include "server_state.h"

namespace tessoran {

namespace {

constexpr std::uint16_t kSpaceCode = 0x20;
constexpr std::uint16_t kHyphenCode = '-';
// Smallest mean letter size, in pixels, from which indentation counts.
constexpr int kMinIndentLetterSize = 5;
// Records kept free at the end of the caller's buffer while laying out.
constexpr int kLayoutReserve = 4;

struct CodePageRule {
    int firstLanguage, lastLanguage;
    const char* name;
};

// Code pages of the non-CJK languages by engine number; others use 1252.
constexpr CodePageRule kCodePageRules[] = {
    {15, 15, "Windows Greek"},   {30, 37, "Windows Cyrillic"}, {16, 23, "Windows Eastern"},
    {114, 114, "Windows Eastern"}, {24, 24, "Windows Turkish"}, {70, 70, "Windows Turkish"},
    {25, 27, "Windows Baltic"},
};
constexpr const char* kDefaultCodePage = "Code Page 1252";

// Both ends of a range count: 36 lies in 30..37 and gives "Windows Cyrillic", while 1 lies in no
// range and gives the default.
const char* codePageOf(int language) {
    for (const CodePageRule& rule : kCodePageRules)
        if (language >= rule.firstLanguage && language <= rule.lastLanguage) return rule.name;
    return kDefaultCodePage;
}

// The character set of CJK text in the records, as the other engines
// write it: Shift-JIS, GBK, Big5 and the Korean unified code.
const char* cjkCharset(int language) {
    switch (language) {
    case kEngineSimplifiedChinese: return "GBK";
    case kEngineTraditionalChinese: return "BIG5";
    case kEngineKorean: return "CP949";
    // Non-CJK languages land here too, since Converter builds its encoder in any case; writeLetter
    // does not use it for them.
    default: return "CP932";
    }
}

bool sameName(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Selects the named code page: the current one when it matches, else the
// first of the engine's names (or their alternative names) that does.
void selectCodePage(const char* wanted) {
    const Kernel& k = kernel();
    constexpr int kNameSize = 32;
    char name[kNameSize] = {}, alias[kNameSize] = {};
    int number = 0;
    if (k.getCurrentCodePage(name, kNameSize) == REC_OK && sameName(name, wanted)) return;
    while (k.getNextCodePage(name, kNameSize) == REC_OK) {
        // Cleared so that a failed alias call cannot leave the previous name's alias to be
        // compared.
        alias[0] = 0;
        k.getCodePageAlias(name, alias, kNameSize, &number);
        if (sameName(name, wanted) || sameName(alias, wanted)) {
            k.selectCodePage(0, name);
            return;
        }
    }
}

// Owns one iconv descriptor. Copying is disabled because two copies would close the same
// descriptor. When iconv_open fails, the object can still be used, and encode returns no bytes.
class CjkEncoder {
public:
    explicit CjkEncoder(const char* charset) : converter_(iconv_open(charset, "UTF-16LE")) {}
    ~CjkEncoder() {
        if (valid()) iconv_close(converter_);
    }
    CjkEncoder(const CjkEncoder&) = delete;
    CjkEncoder& operator=(const CjkEncoder&) = delete;

    // The code's bytes; empty when the character set has none.
    std::string encode(std::uint16_t code) {
        if (!valid()) return {};
        // Puts the converter back in its initial state, so that a code is encoded on its own
        // whatever the last call left behind.
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        // Low byte first, to match "UTF-16LE": 0x3042 becomes 0x42, 0x30.
        char in[2] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
        char out[8];
        char* inPointer = in;
        char* outPointer = out;
        std::size_t inLeft = sizeof in, outLeft = sizeof out;
        if (iconv(converter_, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1)) return {};
        return std::string(out, outPointer);
    }

private:
    bool valid() const { return converter_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t converter_;
};

// The full-width form of an ASCII character, as CJK text sets it.
std::uint16_t fullWidthOf(std::uint8_t byte) {
    if (byte == ' ') return 0x3000;
    // Printable ASCII maps as one block: 'A' (0x41) gives 0xFF01 + 0x20 = 0xFF21.
    if (byte > 0x20 && byte < 0x7F) return static_cast<std::uint16_t>(0xFF01 + (byte - 0x21));
    return 0;
}

std::uint8_t directionByte(const Fld& field) {
    if (field.attr.direction == 0) return 0;
    if (field.attr.direction == 1) return 128;
    return 255;
}

// The row goes into the low byte and the column into the high one: row 2, column 3 gives 0x0302. A
// column of 128 or more makes the result negative, so the sign alone does not tell a letter from a
// mark.
std::int16_t rowAndColumn(int row, int column) {
    return static_cast<std::int16_t>((row & 0xFF) | (column & 0xFF) << 8);
}

// Serves one run only, since written_, full_ and the area state are not reset. slots_ is a
// reference and current_ points into it, so the caller's vector must stay alive and unchanged
// during the run.
class Converter {
public:
    Converter(const std::vector<AreaSlot>& slots, const ConversionTarget& target, const ConversionOptions& options)
        : slots_(slots), target_(target), options_(options), cjk_(isCjk(options.engineLanguage)),
          // Korean separates its words with spaces; Chinese and Japanese
          // text has none, whatever the engine reports between its words.
          wordSpaces_(!cjk_ || options.engineLanguage == kEngineKorean), encoder_(cjkCharset(options.engineLanguage)) {}

    int run(const LETTER* letters, int count) {
        for (int i = 0; i < count && !full_; ++i) convert(letters, count, i);
        finish();
        return written_;
    }

private:
    void convert(const LETTER* letters, int count, int index) {
        const LETTER& letter = letters[index];
        const int zone = letter.zone + 1 + options_.zoneBase;
        const bool firstOfArea = current_ == nullptr || zone > currentZone_;
        // Only a higher zone number changes the area; a letter with a lower one is written into
        // the current area.
        if (current_ != nullptr && zone > currentZone_ && !changeArea(zone)) return;
        if (current_ == nullptr) enterArea(zone);
        if (current_ == nullptr) return;
        const Fld& field = *current_->field;
        writeSpacesBefore(letters, count, index, firstOfArea || lineStarts_);
        writeLetter(letter, field);
        lineStarts_ = false;
        if (letter.flags & (LETTER_LINE_END | LETTER_PARAGRAPH_END)) endLine(letter, field);
        // Outside layout mode the area ends with its last letter. areaEnded_ then keeps endArea
        // from writing a second end mark when the next area starts or the run finishes.
        if ((letter.flags & LETTER_ZONE_END) && !options_.layoutMode) {
            control(kTextAreaEnd, static_cast<std::int16_t>(current_->position), directionByte(field), 0);
            areaEnded_ = true;
        }
    }

    void enterArea(int zone) {
        current_ = slotOfZone(slots_, zone);
        currentZone_ = zone;
        areaEnded_ = false;
        lineStarts_ = true;
    }

    // The marks between the previous area and the one of zone. False when
    // zone has no field: its letter is dropped.
    bool changeArea(int zone) {
        const AreaSlot* next = slotOfZone(slots_, zone);
        const AreaSlot& previous = *current_;
        const Fld& before = *previous.field;
        // With current_ null, later letters of this zone go through enterArea, find no slot again
        // and are dropped too, until a zone with a field comes.
        if (next == nullptr) {
            endArea(previous);
            current_ = nullptr;
            currentZone_ = zone;
            return false;
        }
        const Fld& after = *next->field;
        const std::int16_t areaNo = static_cast<std::int16_t>(currentZone_ + options_.pageAreaTotal);
        if (isAutomaticArea(after)) {
            const Fld* following = before.next;
            // Going from column 3 back to column 1, with the next field in the chain in a later
            // row, writes a line feed; going from column 1 to 2 writes a tab. Otherwise only a
            // field at order 1, column 1 gets no separator.
            if (before.column >= after.column && following != nullptr && following->order > before.order)
                control(kTextLineFeed);
            else if (!(after.order == 1 && after.column == 1))
                control(kTextTab);
            control(kTextLineBoundary, rowAndColumn(before.order, before.column), directionByte(after), areaNo);
        } else if (isTextArea(after) && !options_.layoutMode && before.column > 0) {
            control(kTextLineFeed);
            control(kTextLineBoundary, rowAndColumn(before.order, before.column), directionByte(after), areaNo);
        }
        // Must come before enterArea, which clears areaEnded_: in the other order an area already
        // ended would get a second end mark, and the new area would start as ended.
        endArea(previous);
        enterArea(zone);
        return true;
    }

    void endArea(const AreaSlot& slot) {
        if (!areaEnded_) control(kTextAreaEnd, static_cast<std::int16_t>(slot.position), directionByte(*slot.field), 0);
        areaEnded_ = true;
    }

    // One space where the engine saw any; else, at the start of a line in a
    // user area, as many spaces as the indentation holds letters.
    void writeSpacesBefore(const LETTER* letters, int count, int index, bool startsLine) {
        const LETTER& letter = letters[index];
        if (wordSpaces_ && letter.spacesBefore > 0) {
            control(kTextSpace);
            return;
        }
        const Fld& field = *current_->field;
        if (!startsLine || isAutomaticArea(field)) return;
        const int mean = meanLetterSize(letters, count, index);
        const int indentation = isVertical(field) ? letter.top - field.top : letter.left - field.left;
        // An indentation of 40 with a mean size of 12 passes both tests and gives 40 / 12 = 3
        // spaces.
        if (mean <= kMinIndentLetterSize || indentation <= mean) return;
        // The indentation takes a rectangle index of its own, so the letter after it gets the next
        // one. If no index is left, full_ is set and the loop below writes nothing.
        addRect({field.left, field.top, letter.left, field.top + mean});
        for (int i = indentation / mean; i > 0 && !full_; --i) control(kTextSpace);
    }

    // Mean letter size of the line from index to its end; 0 for a letter
    // that ends its line.
    static int meanLetterSize(const LETTER* letters, int count, int index) {
        // The 0 fails the size test in writeSpacesBefore, so a one-letter line gets no
        // indentation.
        if (letters[index].flags & LETTER_LINE_END) return 0;
        long widths = 0, heights = 0;
        int n = 0;
        for (int i = index; i < count; ++i) {
            widths += letters[i].width;
            heights += letters[i].height;
            ++n;
            if (letters[i].flags & (LETTER_LINE_END | LETTER_PARAGRAPH_END)) break;
        }
        // The larger total decides, so that narrow letters do not make the size too small: widths
        // of 30 and heights of 36 over 3 letters give 12. n is at least 1, because index lies
        // below count.
        return static_cast<int>(std::max(widths, heights) / n);
    }

    void writeLetter(const LETTER& letter, const Fld& field) {
        // The rectangle is taken before the tests below, so a skipped space or hyphen still uses
        // an index, and the indexes found in the records can have gaps.
        const int index = addRect({letter.left, letter.top, letter.left + letter.width, letter.top + letter.height});
        if (index == 0) return;
        TextChar record{};
        record.rectIndex = static_cast<std::int16_t>(-index);
        record.userByte = options_.userByte;
        // With a confidence of 50, an uncertainty of 60 is marked and one of 40 is not; a
        // confidence of 0 turns the marks off.
        record.markByte = options_.confidence > 0 && letter.uncertainty > 0 && letter.uncertainty >= options_.confidence;
        // The engine's own space letters carry nothing the marks do not say.
        if (letter.code == kSpaceCode && (!cjk_ || letter.flags != 0)) return;
        if (cjk_) {
            std::string bytes = encoder_.encode(letter.code);
            if (bytes.size() == 1) {
                // A half-width character is set in its full-width form where
                // the character set has one.
                const std::uint16_t wide = fullWidthOf(static_cast<std::uint8_t>(bytes[0]));
                // In CP932 'A' is the single byte 0x41; its wide form 0xFF21 encodes as 0x82 0x60,
                // which become leadByte and codeByte. Half-width katakana are single bytes outside
                // ASCII, get 0 from fullWidthOf and stay as they are.
                const std::string widened = wide != 0 ? encoder_.encode(wide) : std::string();
                if (widened.size() == 2) bytes = widened;
            }
            if (bytes.empty()) bytes = "?";
            if (bytes.size() == 2) record.leadByte = static_cast<std::uint8_t>(bytes[0]);
            record.codeByte = static_cast<std::uint8_t>(bytes.back());
        } else {
            const bool endsLine = letter.flags & LETTER_LINE_END;
            // Drops the hyphen of a divided word. The flag makes endLine leave out its space as
            // well, so "exam-" and "ple" on the next line join as "example".
            if (field.attr.lineFeedMode == 0 && options_.hyphenJoining && endsLine && letter.code == kHyphenCode) {
                lastWasHyphen_ = true;
                return;
            }
            char bytes[4];
            int length = sizeof bytes;
            if (kernel().convertUnicode2CodePage(0, letter.code, bytes, &length) != REC_OK || length < 1) {
                bytes[0] = '?';
                length = 1;
            }
            record.codeByte = static_cast<std::uint8_t>(bytes[length - 1]);
        }
        // A hyphen that is kept also suppresses the space at the line end. The leadByte test keeps
        // a two-byte character whose second byte equals '-' from counting as one.
        lastWasHyphen_ = record.leadByte == 0 && record.codeByte == kHyphenCode;
        append(record);
    }

    void endLine(const LETTER& letter, const Fld& field) {
        const bool paragraphEnd = letter.flags & LETTER_PARAGRAPH_END;
        const std::int16_t areaNo = static_cast<std::int16_t>(currentZone_ + options_.pageAreaTotal);
        lineStarts_ = true;
        if (isAutomaticArea(field)) {
            if (!paragraphEnd) control(kTextLineBoundary, 0, directionByte(field), areaNo);
            return;
        }
        if (wordSpaces_ && !paragraphEnd && !lastWasHyphen_) control(kTextSpace);
        // The line feed is left out only in layout mode with lineFeedMode 0 and inside a
        // paragraph, where lines run on. The line boundary is written in either case and comes
        // last.
        if (!(options_.layoutMode && field.attr.lineFeedMode == 0) || paragraphEnd) control(kTextLineFeed);
        control(kTextLineBoundary, 0, directionByte(field), areaNo);
    }

    void finish() {
        if (current_ == nullptr) return;
        const Fld& field = *current_->field;
        // Separators between automatic areas come from changeArea, which needs a following area.
        // The last one has none, so in layout mode its line feed and boundary are written here,
        // ahead of its end mark.
        if (isAutomaticArea(field) && options_.layoutMode) {
            control(kTextLineFeed);
            control(kTextLineBoundary, 0, directionByte(field),
                    static_cast<std::int16_t>(currentZone_ + options_.pageAreaTotal));
        }
        endArea(*current_);
    }

    // The next rectangle index with rect stored; 0 when the caller has no
    // room left (the conversion then ends).
    int addRect(const TextRect& rect) {
        if (full_) return 0;
        // lastRectIndex itself may still be used: with 100 as the last index and 99 as the
        // highest, this call hands out 100 and the next one fails. The count lives with the
        // caller, so it goes on from the rectangles already stored.
        if (*target_.highestRect >= target_.lastRectIndex) {
            full_ = true;
            return 0;
        }
        const int index = ++*target_.highestRect;
        target_.rects[index] = rect;
        return index;
    }

    // Marks reuse the fields of a letter record: markByte holds the direction here, not the
    // uncertainty mark.
    void control(std::uint8_t code, std::int16_t rectIndex = 0, std::uint8_t direction = 0, std::int16_t areaNo = 0) {
        TextChar record{};
        record.codeByte = code;
        record.rectIndex = rectIndex;
        record.markByte = direction;
        record.areaNo = areaNo;
        append(record);
    }

    void append(const TextChar& record) {
        // Leaves the last record of the buffer unused: 10 free records take at most 9. Once full_
        // is set, later records are dropped too, so the text stops at one point instead of getting
        // holes.
        if (full_ || written_ >= target_.freeRecords - 1) {
            full_ = true;
            return;
        }
        target_.records[written_++] = record;
    }

    const std::vector<AreaSlot>& slots_;
    ConversionTarget target_;
    ConversionOptions options_;
    // Must stay declared before wordSpaces_, whose initializer reads it; members are initialized
    // in the order of declaration.
    bool cjk_;
    bool wordSpaces_;
    CjkEncoder encoder_;
    const AreaSlot* current_ = nullptr;
    int currentZone_ = 0;
    bool areaEnded_ = false;
    bool lineStarts_ = true;
    bool lastWasHyphen_ = false;
    bool full_ = false;
    int written_ = 0;
};

}  // namespace

int convertLetters(const LETTER* letters, int letterCount, const std::vector<AreaSlot>& slots,
                   const ConversionTarget& target, const ConversionOptions& options) {
    // CJK text goes through iconv and needs no engine code page; for other text the page must be
    // set before the first convertUnicode2CodePage call.
    if (!isCjk(options.engineLanguage)) selectCodePage(codePageOf(options.engineLanguage));
    Converter converter(slots, target, options);
    return converter.run(letters, letterCount);
}

int convertTxbLetters(const std::vector<AreaSlot>& slots, const ConversionTarget& target,
                      const ConversionOptions& options) {
    const Kernel& k = kernel();
    LETTER* letters = nullptr;
    int count = 0;
    if (k.getLetters(server().page, 1, &letters, &count) != REC_OK) return -1;
    const int written = convertLetters(letters, count, slots, target, options);
    // The letters are freed only after the conversion has read them. Both releases are tried even
    // if the first fails, and either failure gives -1 although records have been written by then.
    const bool freed = k.free(letters) == REC_OK;
    if (k.freeRecognitionData(server().page) != REC_OK || !freed) return -1;
    return written;
}

namespace {

bool isControl(const TextChar& record, std::uint8_t code) { return record.leadByte == 0 && record.codeByte == code; }

// Area marks carry row and column bytes where letters carry their
// rectangle index, which may read as negative too.
bool isLetter(const TextChar& record) {
    return record.rectIndex < 0 && !isControl(record, kTextLineBoundary) && !isControl(record, kTextAreaEnd);
}

// The end of the area at position n: one past its code-2 record from
// start on; start when there is none.
int areaEnd(const TextChar* work, int start, int count, int position) {
    for (int i = start; i < count; ++i)
        if (isControl(work[i], kTextAreaEnd) && work[i].rectIndex == position) return i + 1;
    return start;
}

void storeMeanHeight(Fld& field, int meanHeight) {
    FldLine* lines = field.lines;
    if (lines == nullptr) return;
    // The lines form a ring whose first node is only the head: the walk starts after it, stops on
    // coming back to it and leaves the head's own values alone. A ring with nothing but the head
    // changes nothing.
    for (FldLine* line = lines->next; line != lines; line = line->next)
        line->lineValues[0] = static_cast<std::int16_t>(meanHeight);
}

// For cells at (1,1), (1,2) and (2,1), the second ends its row because the order changes, and the
// third because no slot follows. A column that does not increase also counts as a new row.
bool lastOfRow(const AreaSlot& slot, const AreaSlot* next) {
    return next == nullptr || next->table != slot.table || next->field->order != slot.field->order ||
           next->field->column <= slot.field->column;
}

}  // namespace

// Goes through the slots in order while cursor moves forward through work, so the areas in work
// must come in slot order. The return value is the number of records written to output.
int distributeTxbRecords(TextChar* output, int freeRecords, const TextChar* work, int workCount,
                         const std::vector<AreaSlot>& slots, Fld*, int, const TextRect* rects,
                         std::int16_t* areaCounter) {
    std::int16_t counter = areaCounter != nullptr ? *areaCounter : 0;
    int copied = 0, cursor = 0;
    std::vector<std::int16_t> mergedGroups;
    const Fld* lastTable = nullptr;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const AreaSlot& slot = slots[s];
        const AreaSlot* next = s + 1 < slots.size() ? &slots[s + 1] : nullptr;
        if (slot.table == nullptr) {
            // A text area counts by itself, while a table counts once for its whole run of cells:
            // text, cell, cell, text starting from 0 are numbered 1, 2, 2, 3.
            ++counter;
        } else if (slot.table != lastTable) {
            ++counter;
            lastTable = slot.table;
        }
        Fld& field = *slot.field;
        if (slot.table != nullptr && field.mergeGroup > 0) {
            // Only the first cell of a merge group writes text; the later ones do not even get a
            // placeholder.
            if (std::find(mergedGroups.begin(), mergedGroups.end(), field.mergeGroup) != mergedGroups.end()) continue;
            mergedGroups.push_back(field.mergeGroup);
        }
        const int end = areaEnd(work, cursor, workCount, slot.position);
        const bool cell = slot.table != nullptr;
        const bool rowEnds = cell && lastOfRow(slot, next);
        if (end == cursor) {
            if (!cell) continue;
            // An empty cell still takes its place in the table's text.
            constexpr int kPlaceholderRecords = 3;
            // With 20 free records the limit is 16, so the three records fit while copied is 12 or
            // less.
            if (copied + kPlaceholderRecords >= freeRecords - kLayoutReserve) break;
            const std::uint8_t direction = directionByte(*slot.table);
            TextChar separator{}, boundary{}, areaEndRecord{};
            separator.codeByte = rowEnds ? kTextLineFeed : kTextTab;
            boundary.codeByte = kTextLineBoundary;
            areaEndRecord.codeByte = kTextAreaEnd;
            for (TextChar* mark : {&boundary, &areaEndRecord}) {
                mark->rectIndex = rowAndColumn(field.order, field.column);
                mark->markByte = direction;
                mark->areaNo = counter;
            }
            output[copied++] = separator;
            output[copied++] = boundary;
            output[copied++] = areaEndRecord;
            continue;
        }
        // An area is copied whole or not at all, and the first one that does not fit ends the
        // output.
        if (copied + (end - cursor) >= freeRecords - kLayoutReserve) break;
        long heights = 0;
        int letters = 0;
        for (int i = cursor; i < end; ++i) {
            if (!isLetter(work[i])) continue;
            const TextRect& r = rects[-work[i].rectIndex];
            heights += r.bottom - r.top;
            ++letters;
        }
        if (letters > 0) storeMeanHeight(field, static_cast<int>(heights / letters));
        for (int i = cursor; i < end; ++i) {
            TextChar record = work[i];
            if (isControl(record, kTextLineBoundary) || isControl(record, kTextAreaEnd)) {
                record.areaNo = counter;
                record.typeface = 0;
            }
            // The last record of the range is the end mark found by areaEnd. Its rectIndex held
            // the slot position for that search and now takes the field's row and column.
            if (i == end - 1) record.rectIndex = rowAndColumn(field.order, field.column);
            // A cell's separator follows its place in the row: line feeds turn into tabs inside
            // the row, so a cell of several lines stays in its column, and tabs turn into line
            // feeds in the row's last cell.
            if (cell && !rowEnds && isControl(record, kTextLineFeed)) record.codeByte = kTextTab;
            if (cell && rowEnds && isControl(record, kTextTab)) record.codeByte = kTextLineFeed;
            output[copied++] = record;
        }
        cursor = end;
    }
    if (areaCounter != nullptr) *areaCounter = counter;
    return copied;
}

}  // namespace tessoran
