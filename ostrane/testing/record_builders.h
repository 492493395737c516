// Small builders for record lists in tests; each record carries an id so that
// tests can read the order back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/layout_lists.h"
#include "fld.h"
#include "fld_line.h"
#include "recg.h"

struct Box {
    int left, top, right, bottom;
};

// A field with the box and its id in `order`.
inline Fld* addFld(Fld** list, Box b, int id) {
    Fld* f = ostrane::createFld(list);
    EXPECT_NE(f, nullptr);
    f->left = b.left;
    f->top = b.top;
    f->right = b.right;
    f->bottom = b.bottom;
    f->order = id;
    return f;
}

inline FldLine* addLine(FldLine** list, Box b, int id) {
    FldLine* l = ostrane::createLine(list);
    EXPECT_NE(l, nullptr);
    l->left = b.left;
    l->top = b.top;
    l->right = b.right;
    l->bottom = b.bottom;
    l->lineValues[0] = static_cast<std::int16_t>(id);
    return l;
}

// A recognition record with the box and its id as first candidate code.
inline Recg* addRecg(Recg** list, Box b, int id) {
    Recg* r = ostrane::createRecg(list);
    EXPECT_NE(r, nullptr);
    r->left = b.left;
    r->top = b.top;
    r->right = b.right;
    r->bottom = b.bottom;
    r->codes[0] = static_cast<std::uint16_t>(id);
    return r;
}

template <class T, class Id>
std::vector<int> idsOf(const T* head, Id id) {
    std::vector<int> ids;
    if (head == nullptr) return ids;
    for (const T* r = head->next; r != head; r = r->next) ids.push_back(id(*r));
    return ids;
}

inline std::vector<int> fldIds(const Fld* head) {
    return idsOf(head, [](const Fld& f) { return f.order; });
}
inline std::vector<int> lineIds(const FldLine* head) {
    return idsOf(head, [](const FldLine& l) { return int{l.lineValues[0]}; });
}
inline std::vector<int> recgIds(const Recg* head) {
    return idsOf(head, [](const Recg& r) { return int{r.codes[0]}; });
}

// Checks the links in both directions, so that a broken relink is found.
template <class T>
void expectWellLinked(const T* head) {
    if (head == nullptr) return;
    const T* r = head;
    do {
        ASSERT_EQ(r->next->prev, r);
        r = r->next;
    } while (r != head);
}
