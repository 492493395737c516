// Fixture for the tests of the history, areas and field file: each test
// starts and ends with an empty current result, history and image sets, and
// fails when it leaks a record. Dumps name every stored value of the lists
// so that two states can be compared as text.
#pragma once

#include <sstream>
#include <string>

#include "api/history.h"
#include "records/library_state.h"
#include "idrava.h"
#include "testing/leak_check.h"
#include "testing/record_builders.h"

// Runs both before and after each test, so it has to cope with a state that is already empty.
inline void releaseLibraryPage() {
    ostrane::LibraryState& state = ostrane::libraryState();
    ostrane::freeLayoutResult(state.layoutResult);
    ostrane::clearHistory();
    // These five members are arrays of kImageSetSize images, listed here by their first element.
    // cellColourImage is a single image and is therefore cleared on its own below.
    for (CPICT_INFO* set : {state.binaryImage, state.grayImage, state.colourImage, state.closedImage,
                            state.recognisedMask}) {
        for (int i = 0; i < ostrane::kImageSetSize; ++i) ClearCPictInfo(&set[i]);
    }
    ClearCPictInfo(&state.cellColourImage);
}

class HistoryStateTest : public LeakCheckedTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which records the number of live blocks. Blocks left
        // from earlier would otherwise count in that baseline, and releasing them in TearDown
        // would make the totals differ.
        releaseLibraryPage();
        LeakCheckedTest::SetUp();
    }
    void TearDown() override {
        // The base TearDown makes the same call, but only after the release below has already run.
        morvash::failAllocationAt(0);
        // Has to precede the base TearDown, which compares the live blocks with the baseline;
        // records still held by the library state would be reported as leaked.
        releaseLibraryPage();
        LeakCheckedTest::TearDown();
    }
};

// The list is circular and its head only a marker: the walk starts behind it, stops on reaching it
// again and never prints its values. A null head and an empty list both print nothing.
inline void dumpRecgs(std::ostream& out, const char* name, const Recg* head) {
    if (head == nullptr) return;
    for (const Recg* r = head->next; r != head; r = r->next) {
        out << ' ' << name << '(' << r->left << ',' << r->top << ',' << r->right << ',' << r->bottom;
        // Prints every candidate slot, also those at or beyond candCount, so a difference in an
        // unused slot shows as well. The int conversion makes a byte print as a number, not as a
        // character.
        for (int i = 0; i < Recg::kMaxCandidates; ++i) out << ',' << r->codes[i] << '/' << r->scores[i] << '/'
                                                           << int{r->candBytes[i]};
        out << ',' << r->candCount << ',' << r->segMark << ',' << r->segValue << ',' << r->charFlags << ')';
    }
}

// Calls itself for nested exclusions and cells, indenting two spaces per depth. At depth 0 a field
// starts at column 2 and its "cells:" heading at 4; the nested fields, at depth 2, start at 6.
inline void dumpFlds(std::ostream& out, const Fld* head, int depth = 0) {
    // Keeps a missing list apart from an empty one, which prints nothing after its label.
    if (head == nullptr) {
        out << "none";
        return;
    }
    for (const Fld* f = head->next; f != head; f = f->next) {
        out << '\n' << std::string(2 * depth + 2, ' ') << "fld " << f->left << ',' << f->top << ',' << f->right
            << ',' << f->bottom << " order " << f->order << " col " << f->column << " cell " << f->cellLeft << ','
            << f->cellTop << ',' << f->cellWidth << ',' << f->cellHeight << " merge " << f->mergeGroup
            << " borders " << f->borderTop << f->borderRight << f->borderBottom << f->borderLeft << " weight "
            << f->lineWeight << " size " << f->charWidth << ',' << f->charHeight << ',' << f->charGap << ','
            << f->lineHeight << " score " << f->meanScore << " laidOut " << f->laidOut << " type "
            << int{f->attr.areaType} << " class " << int{f->attr.classCode} << " lang " << f->attr.language
            << " kinds " << f->attr.charKinds[0] << " lf " << int{f->attr.lineFeedMode};
        dumpRecgs(out, "recg", f->recgs);
        if (f->lines != nullptr) {
            for (const FldLine* l = f->lines->next; l != f->lines; l = l->next) {
                out << "\n" << std::string(2 * depth + 4, ' ') << "line " << l->left << ',' << l->top << ','
                    << l->right << ',' << l->bottom << " last " << int{l->lastLine} << " flag " << int{l->flag};
                for (std::int16_t v : l->lineValues) out << ',' << v;
                dumpRecgs(out, "text", l->text);
                dumpRecgs(out, "chars", l->chars);
            }
        }
        // A null exclusions or cells pointer omits the heading altogether, so "none" appears only
        // for the lists passed in by dumpResult.
        if (f->exclusions != nullptr) {
            out << "\n" << std::string(2 * depth + 4, ' ') << "exclusions:";
            dumpFlds(out, f->exclusions, depth + 2);
        }
        if (f->cells != nullptr) {
            out << "\n" << std::string(2 * depth + 4, ' ') << "cells:";
            dumpFlds(out, f->cells, depth + 2);
        }
    }
}

// The five labels are printed even when their lists are null, so a record that moved from one list
// to another changes the text.
inline std::string dumpResult(const LayoutResult& result) {
    std::ostringstream out;
    out << "\nblock:";
    dumpFlds(out, result.blockFlds);
    out << "\nhorz:";
    dumpFlds(out, result.horzSeparators);
    out << "\nvert:";
    dumpFlds(out, result.vertSeparators);
    out << "\ninput:";
    dumpFlds(out, result.inputFlds);
    out << "\nerased:";
    dumpFlds(out, result.erasedLines);
    return out.str();
}

// The current result and the whole history.
inline std::string dumpLibraryLayout() {
    const ostrane::LibraryState& state = ostrane::libraryState();
    std::string text = "result" + dumpResult(state.layoutResult);
    text += "\nhistory count " + std::to_string(state.historyCount) + " position " +
            std::to_string(state.historyPosition);
    // Goes through all slots whatever historyCount says, so records left in a slot outside the
    // counted ones show up too.
    for (int slot = 0; slot < ostrane::kHistorySlots; ++slot) {
        text += "\nslot " + std::to_string(slot) + dumpResult(state.history[slot]);
    }
    return text;
}

// The ids (orders) of blockFlds of the current result.
inline std::vector<int> currentIds() { return fldIds(ostrane::libraryState().layoutResult.blockFlds); }

// Makes the current result's blockFlds the fields with these ids, one below
// the other.
inline void setCurrentFields(std::initializer_list<int> ids) {
    LayoutResult& result = ostrane::libraryState().layoutResult;
    // The old records go first, so that the list holds just the new ids and nothing leaks. An
    // empty set of ids leaves the list as this call left it.
    ostrane::freeFldList(&result.blockFlds);
    // The id sets the position as well as the order value: id 3 gives top 30 and bottom 38,
    // wherever it stands in the call. Ids 2, 1 thus put the first added field below the second,
    // and a repeated id gives two fields with the same box.
    for (int id : ids) addFld(&result.blockFlds, {0, 10 * id, 100, 10 * id + 8}, id);
}
