/*
 * Writes and reads the fixed-size stored form of a template field. Writer and reader go through
 * the same sequence of rectangle, boxes, counts, numbers, attributes and tail, and the form has no
 * tags, so a change in one needs the same change in the other. The reader checks the whole length
 * once, before its first read.
 */
#include "records/le_bytes.h"
#include "records/record_codec.h"
#include "records/template_field.h"

namespace ostrane {

namespace {

// Bytes after the attribute block: a zero byte and 47 bytes no reader uses,
// written as zeros.
constexpr std::size_t kTemplateFieldTailSize = 48;

// All 50 slots are written whatever the count says, which keeps later offsets fixed: 50 boxes of
// 16 bytes take 800, so a count after boxes at 16 lands at 816.
void writeBoxes(ByteWriter& out, const TemplateFieldBox (&boxes)[TemplateField::kMaxBoxes]) {
    for (const TemplateFieldBox& b : boxes) {
        for (std::int32_t v : {b.left, b.top, b.right, b.bottom}) out.i32(v);
    }
}

void readBoxes(ByteReader& in, TemplateFieldBox (&boxes)[TemplateField::kMaxBoxes]) {
    for (TemplateFieldBox& b : boxes) {
        for (std::int32_t* v : {&b.left, &b.top, &b.right, &b.bottom}) *v = in.i32();
    }
}

}  // namespace

void writeTemplateFieldForm(ByteWriter& out, const TemplateField& r) {
    for (std::int32_t v : {r.left, r.top, r.right, r.bottom}) out.i32(v);
    writeBoxes(out, r.charBoxes);
    out.i16(r.charBoxCount);
    writeBoxes(out, r.exclusions);
    out.i16(r.exclusionCount);
    out.i16(r.order);
    out.i16(r.column);
    writeFldAttr(out, r.attr);
    out.zeros(kTemplateFieldTailSize);
}

bool readTemplateFieldForm(ByteReader& in, TemplateField& r) {
    // Checked before anything is stored, so a refused form leaves the record as it was.
    if (!in.has(kTemplateFieldFormSize)) return false;
    for (std::int32_t* v : {&r.left, &r.top, &r.right, &r.bottom}) *v = in.i32();
    readBoxes(in, r.charBoxes);
    r.charBoxCount = in.i16();
    readBoxes(in, r.exclusions);
    r.exclusionCount = in.i16();
    r.order = in.i16();
    r.column = in.i16();
    readFldAttr(in, r.attr);
    // Skipping the tail leaves the reader at the byte after this form, ready for the next record.
    in.skip(kTemplateFieldTailSize);
    return true;
}

}  // namespace ostrane
