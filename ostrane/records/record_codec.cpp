/*
 * Converts layout records to and from fixed-size stored forms, one value at a time, so that
 * padding and pointer width in memory do not matter. Each writer has a reader that takes the same
 * values in the same order; a change to one needs the same change in the other and in the size
 * constant. Readers test for the whole form once and then read without further checks. Child
 * records are not handled here: the headers only carry their counts.
 */
#include "records/record_codec.h"

#include <initializer_list>

#include "records/le_bytes.h"
#include "fld.h"
#include "fld_line.h"
#include "recg.h"

namespace ostrane {

namespace {

// The place of a pointer in a stored form: 4 bytes, written as zero.
constexpr std::size_t kStoredPointerSize = 4;

// Body of the field record from its rectangle to its attribute block
// (bytes 4..137 of the field image, bytes 0..133 of a field entry).
void writeFldBody(ByteWriter& out, const Fld& f) {
    // The order in the braces is the stored order. The values must share one type for the loop to
    // compile, which keeps 32-bit and 16-bit fields in separate lists: 10 values make 40 bytes
    // here, and the 18 below make 36.
    for (std::int32_t v : {f.left, f.top, f.right, f.bottom, f.order, f.column, f.cellLeft, f.cellTop, f.cellWidth,
                           f.cellHeight}) {
        out.i32(v);
    }
    for (std::int16_t v : {f.hAlign, f.vAlign, f.mergeGroup, f.borderTop, f.borderRight, f.borderBottom,
                           f.borderLeft, f.lineWeight, f.weightTop, f.weightRight, f.weightBottom, f.weightLeft,
                           f.charWidth, f.charHeight, f.charGap, f.lineHeight, f.meanScore, f.laidOut}) {
        out.i16(v);
    }
    writeFldAttr(out, f.attr);
}

void readFldBody(ByteReader& in, Fld& f) {
    for (std::int32_t* v : {&f.left, &f.top, &f.right, &f.bottom, &f.order, &f.column, &f.cellLeft, &f.cellTop,
                            &f.cellWidth, &f.cellHeight}) {
        *v = in.i32();
    }
    for (std::int16_t* v : {&f.hAlign, &f.vAlign, &f.mergeGroup, &f.borderTop, &f.borderRight, &f.borderBottom,
                            &f.borderLeft, &f.lineWeight, &f.weightTop, &f.weightRight, &f.weightBottom,
                            &f.weightLeft, &f.charWidth, &f.charHeight, &f.charGap, &f.lineHeight, &f.meanScore,
                            &f.laidOut}) {
        *v = in.i16();
    }
    // The result can be dropped: both callers have already checked for a form that contains these
    // 58 bytes, so the check inside cannot fail.
    readFldAttr(in, f.attr);
}

}  // namespace

void writeFldAttr(ByteWriter& out, const FldAttr& a) {
    for (std::uint8_t v : {a.flag, a.fixedArea, a.areaType, a.multilingual, a.mixedEuropean, a.mixingGrade,
                           a.removeUnreadable, a.smallFieldCheck, a.reserved8[0], a.reserved8[1], a.detectLanguage}) {
        out.u8(v);
    }
    // The 11 bytes above put language at byte 11, option13 at byte 13 and option15 at byte 15.
    out.i16(a.language);
    out.i16(a.option13);
    out.i16(a.option15);
    for (std::uint8_t v :
         {a.direction, a.classCode, a.layoutOpt1, a.layoutOpt2, a.layoutOpt3, a.wholeAreaExtent, a.noCellMerge,
          a.directionFlag, a.hDottedCellLines, a.vDottedCellLines, a.hDottedLines, a.vDottedLines,
          a.splitAtIndentation, a.splitAtLineSize, a.outputBlanks, a.deleteRuby, a.insertRuby,
          a.removeTouchingLines, a.removeUnderlines, a.option36, a.fixedChars}) {
        out.u8(v);
    }
    out.i16(a.directionFlag2);
    out.i16(a.directionFlag3);
    out.u8(a.reserved42[0]);
    out.u8(a.reserved42[1]);
    out.zeros(kStoredPointerSize);  // userPatterns is the library's own table, set again on load
    out.u8(a.lineFeedMode);
    out.u8(a.reserved49);
    out.i16(a.charKinds[0]);
    out.i16(a.charKinds[1]);
    out.u8(a.layoutChoice1);
    out.u8(a.layoutChoice2);
    out.i16(a.layoutChoice3);
}

bool readFldAttr(ByteReader& in, FldAttr& a) {
    // On a short input nothing has been read yet, so a keeps its former values.
    if (!in.has(kFldAttrFormSize)) return false;
    for (std::uint8_t* v : {&a.flag, &a.fixedArea, &a.areaType, &a.multilingual, &a.mixedEuropean, &a.mixingGrade,
                            &a.removeUnreadable, &a.smallFieldCheck, &a.reserved8[0], &a.reserved8[1],
                            &a.detectLanguage}) {
        *v = in.u8();
    }
    a.language = in.i16();
    a.option13 = in.i16();
    a.option15 = in.i16();
    for (std::uint8_t* v :
         {&a.direction, &a.classCode, &a.layoutOpt1, &a.layoutOpt2, &a.layoutOpt3, &a.wholeAreaExtent,
          &a.noCellMerge, &a.directionFlag, &a.hDottedCellLines, &a.vDottedCellLines, &a.hDottedLines,
          &a.vDottedLines, &a.splitAtIndentation, &a.splitAtLineSize, &a.outputBlanks, &a.deleteRuby,
          &a.insertRuby, &a.removeTouchingLines, &a.removeUnderlines, &a.option36, &a.fixedChars}) {
        *v = in.u8();
    }
    a.directionFlag2 = in.i16();
    a.directionFlag3 = in.i16();
    a.reserved42[0] = in.u8();
    a.reserved42[1] = in.u8();
    // The stored pointer covers bytes 44 to 47. It has to be stepped over so that lineFeedMode is
    // taken from byte 48.
    in.skip(kStoredPointerSize);
    a.userPatterns = nullptr;
    a.lineFeedMode = in.u8();
    a.reserved49 = in.u8();
    a.charKinds[0] = in.i16();
    a.charKinds[1] = in.i16();
    a.layoutChoice1 = in.u8();
    a.layoutChoice2 = in.u8();
    a.layoutChoice3 = in.i16();
    return true;
}

void writeFldImage(ByteWriter& out, const Fld& field) {
    out.zeros(kStoredPointerSize);      // prev
    writeFldBody(out, field);
    // With the 4 bytes for prev and the 134 of the body, these 20 bring the image to 158.
    out.zeros(5 * kStoredPointerSize);  // recgs, lines, cells, exclusions, next
}

bool readFldImage(ByteReader& in, Fld& field) {
    if (!in.has(kFldImageSize)) return false;
    // The image opens with the place of prev, which a field entry does not have; without this skip
    // every value would be read 4 bytes early.
    in.skip(kStoredPointerSize);
    readFldBody(in, field);
    in.skip(5 * kStoredPointerSize);
    return true;
}

void writeFldEntryHeader(ByteWriter& out, const Fld& field, const FldEntryCounts& counts) {
    writeFldBody(out, field);
    // The counts follow the 134-byte body at bytes 134 to 149. Their order, lines before cells
    // before recgs, is not the order of the pointers in the field image.
    out.i32(counts.lines);
    out.i32(counts.cells);
    out.i32(counts.recgs);
    out.i32(counts.exclusions);
}

bool readFldEntryHeader(ByteReader& in, Fld& field, FldEntryCounts& counts) {
    if (!in.has(kFldEntryHeaderSize)) return false;
    readFldBody(in, field);
    counts.lines = in.i32();
    counts.cells = in.i32();
    counts.recgs = in.i32();
    counts.exclusions = in.i32();
    // By now field and counts are filled and the bytes are consumed, even when the result is
    // false. Four bytes of 0xFF read as -1, for example, and make the entry fail, so a caller must
    // not use the counts as loop limits without testing the result.
    return counts.lines >= 0 && counts.cells >= 0 && counts.recgs >= 0 && counts.exclusions >= 0;
}

void writeLineForm(ByteWriter& out, const FldLine& line, const LineFormCounts& counts) {
    for (std::int32_t v : {line.left, line.top, line.right, line.bottom, counts.text, counts.chars}) out.i32(v);
    out.u8(line.lastLine);
    out.u8(line.flag);
    // The loop follows the length of the array: the form has 42 bytes, 26 of them before this
    // point, which leaves room for exactly 8 values.
    for (std::int16_t v : line.lineValues) out.i16(v);
}

bool readLineForm(ByteReader& in, FldLine& line, LineFormCounts& counts) {
    if (!in.has(kLineFormSize)) return false;
    for (std::int32_t* v : {&line.left, &line.top, &line.right, &line.bottom, &counts.text, &counts.chars}) {
        *v = in.i32();
    }
    line.lastLine = in.u8();
    line.flag = in.u8();
    for (std::int16_t& v : line.lineValues) v = in.i16();
    // Zero is a valid count and means that no records of that sort follow the line.
    return counts.text >= 0 && counts.chars >= 0;
}

void writeRecgForm(ByteWriter& out, const Recg& r) {
    for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) out.i32(v);
    // The three arrays are written at their full length, whatever candCount says, which keeps the
    // form at a fixed size. The rectangle takes 16 bytes and the last four values 8, so the arrays
    // must fill 50 of the 74.
    for (std::uint16_t v : r.codes) out.u16(v);
    for (std::int16_t v : r.scores) out.i16(v);
    for (std::uint8_t v : r.candBytes) out.u8(v);
    for (std::int16_t v : {r.candCount, r.segMark, r.segValue, r.charFlags}) out.i16(v);
}

bool readRecgForm(ByteReader& in, Recg& r) {
    if (!in.has(kRecgFormSize)) return false;
    for (std::int32_t* v : {&r.left, &r.top, &r.right, &r.bottom}) *v = in.i32();
    for (std::uint16_t& v : r.codes) v = in.u16();
    for (std::int16_t& v : r.scores) v = in.i16();
    for (std::uint8_t& v : r.candBytes) v = in.u8();
    for (std::int16_t* v : {&r.candCount, &r.segMark, &r.segValue, &r.charFlags}) *v = in.i16();
    return true;
}

}  // namespace ostrane
