#include "records/template_field.h"

#include "records/status.h"
#include "fld.h"
#include "recg.h"

namespace ostrane {

namespace {

// Copies the rectangles of up to kMaxBoxes records of a list; returns their number.
template <class Record>
std::int16_t copyBoxes(const Record* head, TemplateFieldBox* boxes) {
    std::int16_t n = 0;
    if (head == nullptr) return n;
    for (const Record* r = head->next; r != head && n < TemplateField::kMaxBoxes; r = r->next) {
        boxes[n++] = TemplateFieldBox{r->left, r->top, r->right, r->bottom};
    }
    return n;
}

}  // namespace

int fldToTemplateField(const Fld* field, TemplateField* record) {
    *record = TemplateField{};
    record->left = field->left;
    record->top = field->top;
    record->right = field->right;
    record->bottom = field->bottom;
    if (field->attr.fixedChars == 1) record->charBoxCount = copyBoxes(field->recgs, record->charBoxes);
    record->exclusionCount = copyBoxes(field->exclusions, record->exclusions);
    record->order = static_cast<std::int16_t>(field->order);
    record->column = static_cast<std::int16_t>(field->column);
    record->attr = field->attr;
    // A template's areas are fixed: layout keeps them as registered.
    record->attr.flag = 1;
    record->attr.fixedArea = 1;
    record->attr.detectLanguage = 0;
    return kSuccess;
}

}  // namespace ostrane
