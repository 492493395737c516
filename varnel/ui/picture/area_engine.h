// What the recognition areas and the picture view ask of the layout library:
// the page's area list, the laid-out fields addressed by their number, the
// immediate layout of a drawn rectangle and the layout history. The program
// binds it to the library; tests give a recording engine.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/picture/aux_lines.h"
#include "windef.h"  // for RECT

class CDC;
struct Fld;
struct FldAttr;

namespace varnel::picture {

class AreaEngine {
public:
    virtual ~AreaEngine() = default;

    // Appends a zero-filled area to *list (made when null); null when memory is short.
    virtual Fld* createArea(Fld** list) = 0;
    // Frees one area the caller has unlinked.
    virtual void freeArea(Fld* area) = 0;
    // Frees the layout result and every area; with saveHistory the step is
    // recorded in the layout history.
    virtual void freeAllAreas(Fld** list, int saveHistory) = 0;
    // Laid-out fields by their 1-based number.
    virtual void deleteLaidOut(int number) = 0;
    virtual void exchangeLaidOut(int target, int moved) = 0;
    virtual void copyAttribute(const FldAttr& attributes, int number, int kind) = 0;
    // The ruled-line cell around an image point; false when there is none.
    virtual bool cellAround(int x, int y, RECT& cell) = 0;
    // Lays out rect at once and replaces *list: 0, -1 nothing laid out, -111 out of memory.
    virtual int immediateLayout(const FldAttr& attributes, Fld** list, const RECT& rect, int sortOrder,
                                int saveHistory, int autoProcessFlag, int extractPhoto) = 0;
    // Layout history: 1 done, 0 or -111 not.
    virtual int undoLayout(Fld** list) = 0;
    virtual int redoLayout(Fld** list) = 0;
    virtual int reorderLayout(int order, Fld** list) = 0;
    // kind 0 undo, 1 redo.
    virtual bool historyAvailable(int kind) = 0;
    virtual void clearHistory() = 0;
    // The current layout result (the library's list head) or null.
    virtual Fld* layoutFields() = 0;
    // Heads of the current separator lists (null when none).
    virtual void separators(Fld** horizontal, Fld** vertical) = 0;
    // The template being read in (the library keeps it): drawn by exclusive
    // or at the reduction and scroll origin (view pixels); moved by the
    // pointer (view pixels): a press takes the position, a move with the
    // button held takes the template along by the reduction times the way.
    virtual void drawReadInTemplate(CDC& dc, int reduction, int scrollX, int scrollY) = 0;
    virtual void trackReadInTemplate(bool press, bool buttonHeld, int x, int y, int reduction) = 0;
    // The page's ruled lines, horizontal first.
    virtual std::vector<AuxLine> ruledLines() = 0;
    // Replaces the page's ruled lines by those of lines not deleted.
    virtual void setRuledLines(const std::vector<AuxLine>& lines) = 0;
    // Lines the layout proposes in the blank gaps of rect (vertical or
    // horizontal ones), judged against the page's ruled lines; empty when
    // it finds none.
    virtual std::vector<AuxLine> proposeRuledLines(const FldAttr& attributes, const RECT& rect, bool vertical) = 0;
};

// The layout library itself.
class LibraryAreaEngine : public AreaEngine {
public:
    Fld* createArea(Fld** list) override;
    void freeArea(Fld* area) override;
    void freeAllAreas(Fld** list, int saveHistory) override;
    void deleteLaidOut(int number) override;
    void exchangeLaidOut(int target, int moved) override;
    void copyAttribute(const FldAttr& attributes, int number, int kind) override;
    bool cellAround(int x, int y, RECT& cell) override;
    int immediateLayout(const FldAttr& attributes, Fld** list, const RECT& rect, int sortOrder, int saveHistory,
                        int autoProcessFlag, int extractPhoto) override;
    int undoLayout(Fld** list) override;
    int redoLayout(Fld** list) override;
    int reorderLayout(int order, Fld** list) override;
    bool historyAvailable(int kind) override;
    void clearHistory() override;
    Fld* layoutFields() override;
    void separators(Fld** horizontal, Fld** vertical) override;
    void drawReadInTemplate(CDC& dc, int reduction, int scrollX, int scrollY) override;
    void trackReadInTemplate(bool press, bool buttonHeld, int x, int y, int reduction) override;
    std::vector<AuxLine> ruledLines() override;
    void setRuledLines(const std::vector<AuxLine>& lines) override;
    std::vector<AuxLine> proposeRuledLines(const FldAttr& attributes, const RECT& rect, bool vertical) override;
};

}  // namespace varnel::picture
