/*
 * Makes, sorts, copies and releases lists of text lines, each of which carries two lists of
 * recognition records, text and chars. Copying a list releases the target and then appends line by
 * line, each append copying both of those lists as well.
 */
#include "records/layout_lists.h"
#include "records/list_support.h"
#include "records/record_alloc.h"
#include "fld_line.h"

namespace ostrane {

namespace {

FldLine* newLineHead() {
    FldLine* head = allocLine();
    if (head != nullptr) list::makeEmpty(head);
    return head;
}

}  // namespace

FldLine* createLine(FldLine** list) { return list::append(list, newLineHead, allocLine); }

FldLine* removeLine(FldLine* record) { return list::remove(record, freeLine); }

void freeLineList(FldLine** list) { list::release(list, freeLine); }

FldLine* sortLineByY(FldLine* head) {
    list::insertionSort(head, [](const FldLine& a, const FldLine& b) { return a.top > b.top; });
    return head;
}

FldLine* sortLineByRightDesc(FldLine* head) {
    list::insertionSort(head, [](const FldLine& a, const FldLine& b) { return a.right < b.right; });
    return head;
}

int appendLineCopy(const FldLine* line, FldLine** list) {
    if (line == nullptr) return kSuccess;
    FldLine* copy = createLine(list);
    if (copy == nullptr) return kOutOfMemory;
    // Copied member by member, so the links that createLine set up in the new list stay intact.
    copy->left = line->left;
    copy->top = line->top;
    copy->right = line->right;
    copy->bottom = line->bottom;
    copy->lastLine = line->lastLine;
    copy->flag = line->flag;
    for (int i = 0; i < FldLine::kValueCount; ++i) copy->lineValues[i] = line->lineValues[i];
    // The copy is already linked, so a failure here leaves it in the list without its chars.
    if (replaceRecgList(line->text, &copy->text) != kSuccess) return kOutOfMemory;
    return replaceRecgList(line->chars, &copy->chars);
}

int copyLineList(const FldLine* source, FldLine** target) {
    // The old lines go first, so source must not be the list that target points to: it is read
    // after this release.
    freeLineList(target);
    if (source == nullptr) return kSuccess;
    for (const FldLine* line = source->next; line != source; line = line->next) {
        if (appendLineCopy(line, target) != kSuccess) return kOutOfMemory;
    }
    return kSuccess;
}

int addLineList(FldLine** source, FldLine** target) { return list::move(source, target, newLineHead, freeLine); }

}  // namespace ostrane

int ostrane::countLines(const FldLine* head) { return ostrane::list::count(head); }
