// The first sentence of a page: the first well read line of enough
// characters, in reading order.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cpict_info.h"
#include "records/layout_lists.h"  // for list primitives, freeLayoutResult
#include "records/record_alloc.h"  // for allocFld
#include "fld.h"
#include "fld_line.h"
#include "layout/driver/driver_layout.h"  // for layoutUserFlds
#include "layout_result.h"
#include "recg.h"
#include "recognition/char_measures.h"  // for getMeanRecogScoreOfRun
#include "recognition/rdriver.h"
#include "recognition/rdriver_field.h"
#include "recognition/rdriver_settings.h"  // for isFldAlreadyRecognized
#include "recognition/text_finish.h"
#include "recognition/text_finish_records.h"

namespace ostrane {

namespace {

// The direction layout decides from the area (its shape and gaps).
constexpr std::uint8_t kDirectionByShape = 4;
// A field this well read may hold the sentence; a line, when its
// characters scoring from kCountedScore on average this well.
constexpr int kReadableFieldMean = 1100;
constexpr int kReadableLineMean = 1200;
constexpr int kCountedScore = 300;

// Lays out the page as one input field whose right and bottom edges are inclusive, so a width of
// 1000 gives a right edge of 999. The result is kOutOfMemory when the field cannot be created,
// else the layout's own status.
int layOutPage(LayoutResult& layout, const FldAttr* attributes, CPICT_INFO* layoutImage, CPICT_INFO* recognitionImage,
               const RuledLineSet* rules, CPICT_INFO* closedImage) {
    Fld* area = createFld(&layout.inputFlds);
    if (area == nullptr) return kOutOfMemory;
    area->right = layoutImage->width - 1;
    area->bottom = layoutImage->height - 1;
    if (attributes != nullptr) {
        area->attr = *attributes;
    } else {
        area->attr.areaType = kAreaText;
        area->attr.classCode = kClassText;
        area->attr.direction = kDirectionByShape;
    }
    // Starts zeroed so that freeing its bits below is valid even if the layout stores nothing
    // there.
    CPICT_INFO reduced{};
    const LayoutImages images{layoutImage, recognitionImage, closedImage, &reduced};
    const int status = layoutUserFlds(layout, images, rules, kLayoutFull);
    std::free(reduced.bits);
    return status;
}

// Every line after the first becomes a field of its own, right after its field.
int splitIntoLineFields(Fld* fields) {
    // Lines are taken from the end and each new field goes directly behind the original, which
    // keeps reading order: for lines A, B, C first C is split off, then B is put before it,
    // leaving A, B, C. The outer loop then visits the new fields too, but with one line each they
    // are not split again.
    if (fields == nullptr) return 1;
    for (Fld* field = fields->next; field != fields; field = field->next) {
        if (field->attr.classCode != kClassText || field->lines == nullptr) continue;
        while (field->lines->next != field->lines && field->lines->next->next != field->lines) {
            Fld* single = allocFld();
            if (single == nullptr) return kOutOfMemory;
            *single = *field;
            // The structure copy also copied the pointers to the original's lists. They are
            // cleared so that two fields never own the same records.
            single->lines = nullptr;
            single->recgs = nullptr;
            single->cells = single->exclusions = nullptr;
            // Linked in before the line copy can fail, so on kOutOfMemory the new field is already
            // part of the list.
            single->prev = field;
            single->next = field->next;
            field->next->prev = single;
            field->next = single;
            FldLine* last = field->lines->prev;
            if (appendLineCopy(last, &single->lines) != 1) return kOutOfMemory;
            removeLine(last);
            refitFldToLines(single);
        }
        refitFldToLines(field);
    }
    return 1;
}

// Reads the field without progress marks, ruby lines or the slant retry. Since the stop box is not
// polled, the line loop cannot end with kStoppedByUser. Blanks are inserted only after a
// successful reading.
int readFieldOnce(Fld* field, CPICT_INFO* image, const LayoutResult& layout) {
    if (isFldAlreadyRecognized(field) == 1) return 1;
    FieldRunOptions options;
    options.pollStop = false;
    options.drawProgress = false;
    options.skipRubyLines = true;
    options.obliqueRetry = false;
    if (const int result = recognizeFieldLines(field, image, options); result != 1) return result;
    return insertBlancCode(field, image, &layout);
}

// Stops at the first line that is not ruby; the list may end up empty, and sentenceLine then finds
// nothing.
void dropLeadingRubyLines(Fld* field) {
    while (field->lines->next != field->lines && field->lines->next->flag == kRubyLine) removeLine(field->lines->next);
}

int characterCount(const FldLine& line) { return line.chars != nullptr ? countRecgs(line.chars) : 0; }

// Needs a line with a character list. Lower scores are better, and those below 300 are left out so
// that very good characters cannot hide poor ones: 200, 900 and 1400 average (900 + 1400) / 2 =
// 1150, which passes. A line with no counted score passes as well.
bool readWell(const FldLine& line) {
    int sum = 0, count = 0;
    for (const Recg* r = line.chars->next; r != line.chars; r = r->next)
        if (r->scores[0] >= kCountedScore) sum += r->scores[0], ++count;
    return count == 0 || sum / count <= kReadableLineMean;
}

const FldLine* sentenceLine(const Fld& field, int minChars) {
    // The null check is needed besides the count: with minChars of 0 or less, a line without a
    // character list would otherwise reach readWell.
    for (const FldLine* line = field.lines->next; line != field.lines; line = line->next)
        if (line->chars != nullptr && characterCount(*line) >= minChars && readWell(*line)) return line;
    return nullptr;
}

// Replaces the old content. Code 0x8260 is stored as 82 then 60, and the length includes the
// closing zero: three characters give 7.
void storeText(const FldLine& line, std::vector<std::uint8_t>& text, int& length) {
    text.clear();
    for (const Recg* r = line.chars->next; r != line.chars; r = r->next) {
        text.push_back(static_cast<std::uint8_t>(r->codes[0] >> 8));
        text.push_back(static_cast<std::uint8_t>(r->codes[0] & 0xFF));
    }
    text.push_back(0);
    length = static_cast<int>(text.size());
}

// Fields are read one at a time and only until a line qualifies, so the rest of the page is never
// recognised. Splitting comes first because the mean score is then judged per line for plain text
// fields.
int findFirstSentence(LayoutResult& layout, CPICT_INFO* image, int minChars, std::vector<std::uint8_t>& text,
                      int& length) {
    Fld* fields = layout.blockFlds;
    if (const int result = splitIntoLineFields(fields); result != 1) return result;
    if (fields == nullptr) return 0;
    for (Fld* field = fields->next; field != fields; field = field->next) {
        if (field->column >= 1 || !isTextField(*field) || field->lines == nullptr) continue;
        if (const int result = readFieldOnce(field, image, layout); result != 1) return result;
        dropLeadingRubyLines(field);
        getMeanRecogScoreOfRun(field, 1);
        // The field's mean is a first filter; a field that passes must still hold a line that is
        // long enough and well read.
        if (field->meanScore > kReadableFieldMean) continue;
        if (const FldLine* line = sentenceLine(*field, minChars); line != nullptr) {
            storeText(*line, text, length);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int recognizeFirstSentence(std::vector<std::uint8_t>& text, int& length, int minChars, const FldAttr* attributes,
                           CPICT_INFO* layoutImage, CPICT_INFO* recognitionImage, const RuledLineSet* rules,
                           CPICT_INFO* closedImage) {
    // Here text and length are left as the caller passed them, although the result is 1.
    if (layoutImage == nullptr || layoutImage->bits == nullptr) return 1;
    LayoutResult layout{};
    const int laidOut = layOutPage(layout, attributes, layoutImage, recognitionImage, rules, closedImage);
    // Running out of memory is reported as such; any other layout status below 1 becomes 0, the
    // same answer as when no line qualifies.
    const int result = laidOut == kOutOfMemory ? kOutOfMemory
                       : laidOut < 1           ? 0
                                               : findFirstSentence(layout, recognitionImage, minChars, text, length);
    // Reached on success and failure alike. The sentence has been copied into text by now, so
    // nothing the caller gets points into the layout.
    freeLayoutResult(layout);
    return result;
}

}  // namespace ostrane
