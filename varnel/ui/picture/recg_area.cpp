// The area model: queries, selection, creation, deletion, attributes and
// renumbering of the page's recognition areas.
#include "ui/picture/recg_area.h"

#include <algorithm>

#include "base/vocabulary.h"  // for kAreaLanguageMixed
#include "fld.h"
#include "ui/picture/area_engine.h"
#include "ui/picture/area_list.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/renumber_dialog.h"

namespace varnel::picture {

namespace {

// Attribute kinds of SetAreaAttribute and how each takes effect.
enum AttributeKind : int {
    // A number without an enumerator, such as 10, reaches the default branch of applyAttribute and
    // changes nothing.
    kKindAreaType = 0,
    kKindLanguage = 1,
    kKindDirection = 2,
    kKindManualRules = 3,
    kKindHorzRulesNoRows = 4,
    kKindVertRulesNoColumns = 5,
    kKindRemoveHorzDotted = 6,
    kKindRemoveVertDotted = 7,
    kKindOutputBlanks = 8,
    kKindLineBreaks = 9,
    kKindVertDottedCells = 11,
    kKindHorzDottedCells = 12,
    kKindRemoveTouching = 13,
    kKindNoCellMerge = 14,
    kKindRemoveUnderlines = 18,
    // The ruby commands hand their own command id over as the kind.
    kKindRubyDelete = kCmdRubyDelete,
    kKindRubyInsert = kCmdRubyInsert,
    kKindRubyKeep = kCmdRubyKeep,
};
// Engine kinds of the attributes copied into the laid-out field.
constexpr int kEngineOutputBlanks = 2;
constexpr int kEngineLineFeedMode = 4;
// Language codes above this one belong to the multilingual server.
constexpr int kLastSingleEngineLanguage = 1001;
// Writing directions of FldAttr::direction.
constexpr std::uint8_t kDirectionHorizontal = 0;
constexpr std::uint8_t kDirectionVertical = 1;
constexpr std::uint8_t kDirectionAutomatic = 4;
// Sort order that keeps frames in the order they were added.
constexpr int kSortOrderAdded = 3;

// Returns 0 when `kind` changes nothing, 1 when it needs a new layout and 2
// when it is copied into the laid-out field.
enum class Effect { kNone, kRelayout, kEngineCopy };

// Changes just the record it is given; the layout or engine work that follows is left to the
// caller, who reads it from the returned Effect. engineKind is written only in the two kEngineCopy
// cases, so callers set it to 0 beforehand.
Effect applyAttribute(FldAttr& a, int kind, int value, int& engineKind) {
    const auto byte = static_cast<std::uint8_t>(value);
    switch (kind) {
    case kKindAreaType: a.areaType = byte; return Effect::kRelayout;
    case kKindLanguage:
        // Mixed text is not stored under its own code but as language 0 plus the flag. Another
        // language clears the flag again, so the two fields cannot contradict each other.
        a.language = static_cast<std::int16_t>(value == kAreaLanguageMixed ? 0 : value);
        a.mixedEuropean = value == kAreaLanguageMixed ? 1 : 0;
        return Effect::kRelayout;
    // Values 1 and 3 are the single-column choices, 2 and 4 the multi-column ones, and another
    // value means automatic. Value 3, for example, stores the vertical direction with all three
    // flags 1, and value 2 stores horizontal with all three flags 0.
    case kKindDirection: {
        const bool single = value == 1 || value == 3;
        a.direction = value == 1 || value == 2   ? kDirectionHorizontal
                      : value == 3 || value == 4 ? kDirectionVertical
                                                 : kDirectionAutomatic;
        a.directionFlag = single ? 1 : 0;
        a.directionFlag2 = single ? 1 : 0;
        a.directionFlag3 = single ? 1 : 0;
        return Effect::kRelayout;
    }
    case kKindManualRules: a.layoutChoice1 = byte; return Effect::kRelayout;
    case kKindHorzRulesNoRows: a.layoutChoice2 = byte; return Effect::kRelayout;
    case kKindVertRulesNoColumns: a.layoutChoice3 = byte; return Effect::kRelayout;
    case kKindRemoveHorzDotted: a.hDottedLines = byte; return Effect::kRelayout;
    case kKindRemoveVertDotted: a.vDottedLines = byte; return Effect::kRelayout;
    // Blank output and line feed do not alter the layout, so the laid-out field merely gets the
    // new value under the engine's own kind number.
    case kKindOutputBlanks: a.outputBlanks = byte; engineKind = kEngineOutputBlanks; return Effect::kEngineCopy;
    case kKindLineBreaks: a.lineFeedMode = byte; engineKind = kEngineLineFeedMode; return Effect::kEngineCopy;
    case kKindVertDottedCells: a.vDottedCellLines = byte; return Effect::kRelayout;
    case kKindHorzDottedCells: a.hDottedCellLines = byte; return Effect::kRelayout;
    case kKindRemoveTouching: a.removeTouchingLines = byte; return Effect::kRelayout;
    case kKindNoCellMerge: a.noCellMerge = byte; return Effect::kRelayout;
    case kKindRemoveUnderlines: a.removeUnderlines = byte; return Effect::kRelayout;
    // The three ruby kinds carry their meaning in the kind and ignore value. Each writes both
    // flags, so deleting and inserting are not on together.
    case kKindRubyDelete: a.deleteRuby = 1; a.insertRuby = 0; return Effect::kRelayout;
    case kKindRubyInsert: a.deleteRuby = 0; a.insertRuby = 1; return Effect::kRelayout;
    case kKindRubyKeep: a.deleteRuby = 0; a.insertRuby = 0; return Effect::kRelayout;
    default: return Effect::kNone;
    }
}

// The character kinds belong to the single area: SetCurrentCharAttr writes them there and not into
// the shared record. Copying the record whole would put back older kinds, so they are saved around
// the assignment.
void copyKeepingCharClasses(Fld& area, const FldAttr& record) {
    const std::int16_t kinds[2] = {area.attr.charKinds[0], area.attr.charKinds[1]};
    area.attr = record;
    area.attr.charKinds[0] = kinds[0];
    area.attr.charKinds[1] = kinds[1];
}

RECT rectOf(const Fld* area) { return {area->left, area->top, area->right, area->bottom}; }

void setRect(Fld* area, const RECT& rect) {
    area->left = clampImage16(rect.left);
    area->top = clampImage16(rect.top);
    area->right = clampImage16(rect.right);
    area->bottom = clampImage16(rect.bottom);
}

// An empty target is replaced instead of extended. Starting from {0, 0, 0, 0}, the rectangle {50,
// 60, 90, 80} gives just itself; a plain union would stretch it to the origin.
void unite(RECT& into, const RECT& r) {
    if (into.left >= into.right || into.top >= into.bottom) {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

}  // namespace

// Value initialisation zeroes every field first, so option13 is the one field that differs from
// zero.
FldAttr plainDefaultAttributes() {
    FldAttr record{};
    record.option13 = 9;
    return record;
}

CRecgArea::CRecgArea(AreaView& view, AreaEngine& engine, int reduction)
    : m_view(view), m_engine(engine), m_reduction(reduction > 0 ? reduction : 1) {
    // The host's defaults serve as the current record until an area is selected.
    m_record = m_view.host().defaultAttributes();
    m_showNumbers = m_view.host().setting("ShowRecgAreaNo", 0);
}

// Writes the number display setting back through the view, so the view and its host must still
// exist when this object is destroyed.
CRecgArea::~CRecgArea() { m_view.host().writeSetting("ShowRecgAreaNo", m_showNumbers); }

// ---- Queries ----------------------------------------------------------------

bool CRecgArea::HasFields() const { return m_list != nullptr && m_list->next != m_list; }

// The areas form a ring through a head node: m_list points at the head, the first area is
// m_list->next, and a walk ends when it is back at m_list. The head is not an area itself.
int CRecgArea::GetFieldCount() const { return areaCount(m_list); }

int CRecgArea::GetFieldNumber(const Fld* area) const { return areaPosition(m_list, area); }

Fld* CRecgArea::GetFieldAt(int n) const { return areaAt(m_list, n); }

// A selection can consist of flags alone, without a current area, so callers that need m_current
// check it separately.
bool CRecgArea::HasSelection() const {
    if (m_current != nullptr) return true;
    return GetMultiSelectedCount() > 0;
}

int CRecgArea::GetMultiSelectedCount() const {
    int count = 0;
    forEachArea(m_list, [&](Fld* area) { count += area->selected == 1 ? 1 : 0; });
    return count;
}

int CRecgArea::GetCurrentFieldNumber() const {
    if (!HasSelection()) return -1;
    return GetFieldNumber(m_current);
}

// Fills rect with zeros and returns 0 when there is no current area, even if other areas carry the
// selected flag.
int CRecgArea::GetCurrentFieldRect(RECT& rect) const {
    if (!HasSelection() || m_current == nullptr) {
        rect = {0, 0, 0, 0};
        return 0;
    }
    rect = rectOf(m_current);
    return 1;
}

int CRecgArea::GetFieldViewRect(int n, RECT& rect) const {
    const Fld* area = GetFieldAt(n);
    if (area == nullptr) return 0;
    rect = viewRect(area);
    return 1;
}

int CRecgArea::GetFieldAttributes(int n, FldAttr& out) const {
    const Fld* area = GetFieldAt(n);
    if (area == nullptr) return 0;
    out = area->attr;
    return 1;
}

// The shared record does not hold the character kinds set by SetCurrentCharAttr, so these two are
// taken from the current area.
void CRecgArea::GetAreaAttributes(FldAttr& out) const {
    out = m_record;
    if (m_current != nullptr) {
        out.charKinds[0] = m_current->attr.charKinds[0];
        out.charKinds[1] = m_current->attr.charKinds[1];
    }
}

// Hands out the address of the live record, not a copy: what the caller writes there becomes the
// current attributes. Either output pointer may be null.
FldAttr* CRecgArea::GetSelectionState(Fld** list, Fld** current) {
    if (list != nullptr) *list = m_list;
    if (current != nullptr) *current = m_current;
    return &m_record;
}

bool CRecgArea::HasMultilingualFields() const {
    bool found = false;
    forEachArea(m_list, [&](Fld* area) { found = found || area->attr.language > kLastSingleEngineLanguage; });
    return found;
}

// Returns the position, counted from 1, of the first area in list order whose inner part holds the
// view point, or 0 for none. The edges are left out by two view pixels, converted to image pixels:
// at reduction 4 an area from 100 to 200 is hit from 108 to 191.
int CRecgArea::HitTestField(int x, int y) const {
    const int ix = toImageX(x);
    const int iy = toImageY(y);
    const int margin = 2 * m_reduction;
    int position = 0;
    int found = 0;
    forEachArea(m_list, [&](Fld* area) {
        ++position;
        // forEachArea visits every area, so later ones are skipped by hand once a hit is found.
        if (found != 0) return;
        if (ix >= area->left + margin && ix < area->right - margin && iy >= area->top + margin &&
            iy < area->bottom - margin) {
            found = position;
        }
    });
    return found;
}

// ---- View geometry ------------------------------------------------------------

int CRecgArea::toImageX(int x) const { return clampImage16((static_cast<long long>(x) + m_scrollX) * m_reduction); }

// The sum is formed in 64 bits so that it cannot overflow before it is clamped. View y 50 with
// scroll 30 at reduction 4 gives image y 320.
int CRecgArea::toImageY(int y) const { return clampImage16((static_cast<long long>(y) + m_scrollY) * m_reduction); }

// The inverse of toImageX and toImageY, except that the division drops the remainder: image 323 at
// reduction 4 and scroll 30 gives view 50, which converts back to 320. Rectangles sent through the
// view therefore land on multiples of the reduction.
RECT CRecgArea::viewRect(const Fld* area) const {
    return {area->left / m_reduction - m_scrollX, area->top / m_reduction - m_scrollY,
            area->right / m_reduction - m_scrollX, area->bottom / m_reduction - m_scrollY};
}

void CRecgArea::SetImageSize(int width, int height) {
    m_imageWidth = width;
    m_imageHeight = height;
    SetClientLimits(m_view.clientWidth(), m_view.clientHeight());
}

void CRecgArea::SetClientLimits(int width, int height) {
    // Without an image the previous limits stay as they are.
    if (m_imageWidth <= 0 || m_imageHeight <= 0) return;
    // The limits are view pixels, the smaller of the window and the reduced image. An image 2480
    // wide at reduction 4 reaches 620, so a client width of 800 is cut to 620.
    m_limits = {0, 0, std::min(width, m_imageWidth / m_reduction), std::min(height, m_imageHeight / m_reduction)};
}

void CRecgArea::SetReduction(int r) {
    // The reduction divides in viewRect, so zero and negative values become 1 here as in the
    // constructor.
    m_reduction = r > 0 ? r : 1;
    recomputeTrack();
}

// The drag points and the tracked rectangle are in view pixels and must stay on the same image
// spot while the view scrolls. Going from scroll 30 to 50 moves a point at 100 to 80, and both
// stand for 130 before the reduction is applied.
void CRecgArea::SetScrollX(int x) {
    const int d = m_scrollX - x;
    m_dragStart.rx() += d;
    m_last.rx() += d;
    m_track.left += d;
    m_track.right += d;
    m_scrollX = x;
}

void CRecgArea::SetScrollY(int y) {
    const int d = m_scrollY - y;
    m_dragStart.ry() += d;
    m_last.ry() += d;
    m_track.top += d;
    m_track.bottom += d;
    m_scrollY = y;
}

// The view rectangle is derived from m_tracked, so this has to run after each change of the
// tracked area or the scale; with nothing tracked it becomes empty.
void CRecgArea::recomputeTrack() {
    m_track = m_tracked != nullptr ? viewRect(m_tracked) : RECT{0, 0, 0, 0};
}

// Writes the rectangle being dragged back into the area in image coordinates, the opposite
// direction to recomputeTrack.
void CRecgArea::applyTrackRect() {
    if (m_tracked == nullptr) return;
    setRect(m_tracked, {toImageX(m_track.left), toImageY(m_track.top), toImageX(m_track.right),
                        toImageY(m_track.bottom)});
}

void CRecgArea::trackCurrent() {
    m_tracked = m_current;
    recomputeTrack();
}

// ---- Selection ----------------------------------------------------------------

void CRecgArea::clearFlags() {
    forEachArea(m_list, [](Fld* area) { area->selected = 0; });
}

void CRecgArea::loadCurrentAttributes() {
    // The record follows the current area, or the defaults when there is none, and the host is
    // told so that its attribute commands match.
    m_record = m_current != nullptr ? m_current->attr : m_view.host().defaultAttributes();
    m_view.host().updateAttributeCommands(m_record);
}

// Takes over another list without freeing the previous one. The saved pointers are cleared because
// they may refer to the old list, and ClearSelection then runs on the new list and also resets the
// flags its areas came with.
void CRecgArea::SetFieldList(Fld* list) {
    m_list = list;
    m_savedSelection = nullptr;
    m_savedInvalid = nullptr;
    ClearSelection();
}

void CRecgArea::ClearSelection() {
    m_current = nullptr;
    m_tracked = nullptr;
    m_track = {0, 0, 0, 0};
    m_currentInvalid = nullptr;
    clearFlags();
    m_record = m_view.host().defaultAttributes();
    m_view.host().updateAttributeCommands(m_record);
    m_view.host().updateAreaNumberCombo();
}

// Unlike ClearSelection, this reads no area and notifies nobody, so it can run after the old list
// has been freed.
void CRecgArea::dropPointersIntoOldList() {
    m_current = nullptr;
    m_tracked = nullptr;
    m_track = {0, 0, 0, 0};
    m_currentInvalid = nullptr;
    m_savedSelection = nullptr;
    m_savedInvalid = nullptr;
}

// With recordHistory in layout mode the engine is asked to free with its second argument 1, even
// when the list has no areas. Otherwise it gets 0, or just the head node is freed when nothing
// follows it.
void CRecgArea::FreeAllFields(int recordHistory) {
    if (recordHistory && m_view.host().isLayoutMode()) {
        m_engine.freeAllAreas(&m_list, 1);
    } else if (HasFields()) {
        m_engine.freeAllAreas(&m_list, 0);
    } else if (m_list != nullptr) {
        // A list without areas still holds its head node.
        m_engine.freeArea(m_list);
    }
    // The pointers are cleared after the freeing, and the renumbering counter returns to 0 because
    // it refers to positions in the list that is gone.
    m_list = nullptr;
    dropPointersIntoOldList();
    m_renumberCounter = 0;
    m_record = m_view.host().defaultAttributes();
}

// Makes area the one selected area. Passing the head node means no area: the flags are cleared and
// the defaults are loaded.
int CRecgArea::SelectField(Fld* area) {
    clearFlags();
    m_current = area == m_list ? nullptr : area;
    loadCurrentAttributes();
    if (m_current != nullptr) {
        m_current->selected = 1;
        trackCurrent();
    } else {
        m_tracked = nullptr;
        recomputeTrack();
    }
    m_view.repaint();
    return 1;
}

int CRecgArea::SelectFieldByNumber(int n) {
    Fld* area = GetFieldAt(n);
    if (area == nullptr) return -1;
    // The area is already current, so nothing is touched; further selected areas keep their flags.
    // A result of -1 is reserved for a number without an area.
    if (area == m_current) return 0;
    clearFlags();
    m_current = area;
    m_currentInvalid = nullptr;
    area->selected = 1;
    trackCurrent();
    m_record = area->attr;
    m_view.host().updateAttributeCommands(m_record);
    m_view.repaint();
    return 0;
}

void CRecgArea::SelectAllFields() {
    forEachArea(m_list, [](Fld* area) { area->selected = 1; });
    // A current area stays current; the first area takes that role only when there was none.
    if (m_current == nullptr && HasFields()) {
        m_current = m_list->next;
        trackCurrent();
        loadCurrentAttributes();
    }
    m_view.repaint();
}

// Selects from the current area to the clicked one in list order, both included, whichever comes
// first. With 5 current, a click on 2 selects 2 to 5, and 5 stays current. Flags set earlier
// outside the range are kept.
void CRecgArea::selectRange(Fld* clicked) {
    Fld* from = clicked;
    Fld* to = nullptr;  // null: to the end of the list
    if (m_current != nullptr) {
        const bool clickedFirst = GetFieldNumber(clicked) <= GetFieldNumber(m_current);
        from = clickedFirst ? clicked : m_current;
        to = clickedFirst ? m_current : clicked;
    } else {
        m_current = clicked;
    }
    for (Fld* area = from; area != m_list; area = area->next) {
        area->selected = 1;
        if (area == to) break;
    }
}

// The frame is in view pixels and may have been dragged up or to the left, so its edges are put in
// order first. An area must lie wholly inside to be selected; partly covered ones are left alone,
// and existing flags remain.
void CRecgArea::selectFieldsInRect(RECT frame) {
    if (frame.left > frame.right) std::swap(frame.left, frame.right);
    if (frame.top > frame.bottom) std::swap(frame.top, frame.bottom);
    Fld* first = nullptr;
    forEachArea(m_list, [&](Fld* area) {
        const RECT v = viewRect(area);
        if (v.left >= frame.left && v.right <= frame.right && v.top >= frame.top && v.bottom <= frame.bottom) {
            area->selected = 1;
            if (first == nullptr) first = area;
        }
    });
    if (m_current == nullptr && first != nullptr) {
        m_current = first;
        trackCurrent();
        loadCurrentAttributes();
    }
}

void CRecgArea::selectAtClick(Fld* area) {
    if (m_modifier == kModifierShift) {
        selectRange(area);
    } else if (m_modifier == kModifierControl) {
        // A control click only adds: an area that is already selected stays selected, and an
        // existing current area is not replaced.
        area->selected = 1;
        if (m_current == nullptr) {
            m_current = area;
            trackCurrent();
            loadCurrentAttributes();
        }
    } else {
        clearFlags();
        m_current = area;
        area->selected = 1;
        trackCurrent();
        loadCurrentAttributes();
    }
}

// ---- Finding ------------------------------------------------------------------

Fld* CRecgArea::findFieldAt(Fld* list, int x, int y) const {
    // The point is in image coordinates while the label metrics are in view pixels, so the label
    // size is multiplied by the reduction.
    const LabelMetrics metrics = labelMetrics();
    const int height = metrics.height * m_reduction;
    int k = 0;
    Fld* candidate = nullptr;
    Fld* label = nullptr;
    forEachArea(list, [&](Fld* area) {
        ++k;
        if (label != nullptr) return;
        if (x >= area->left && x < area->right && y >= area->top && y < area->bottom) {
            // The first area containing the point stays the candidate unless isRectInside makes a
            // later one replace it; the walk goes on because a later area may still do so.
            if (candidate == nullptr || isRectInside(rectOf(candidate), rectOf(area))) candidate = area;
            return;
        }
        // Labels are two digits wide below 100 and three from there on. With an average width of 8
        // and reduction 4 that is 72 image pixels, or 104 for area 100 and later.
        const int width =
            k < 100 ? (metrics.averageWidth + 1) * m_reduction * 2 : (3 * metrics.averageWidth + 2) * m_reduction;
        // Reached only for points outside the area, so it catches the part of a label that sticks
        // out of a small area. Such a hit takes precedence over an area containing the point.
        if (x >= area->left && x <= area->left + width && y >= area->top && y <= area->top + height) label = area;
    });
    return label != nullptr ? label : candidate;
}

// Counts the laid-out areas alone, because that is how the engine calls number them. With laidOut
// flags 1, 0, 1 the third area has index 2 and the second gives 0, as does an area that is not in
// the list.
int CRecgArea::laidOutIndex(const Fld* area) const {
    int n = 0;
    for (Fld* f = m_list != nullptr ? m_list->next : nullptr; f != nullptr && f != m_list; f = f->next) {
        if (f->laidOut == 1) ++n;
        if (f == area) return area->laidOut == 1 ? n : 0;
    }
    return 0;
}

// ---- Creating, moving and deleting -------------------------------------------

bool CRecgArea::intersectsCurrent(const RECT& rect) const {
    if (m_current == nullptr) return false;
    // The comparisons are strict, so rectangles that merely share an edge do not intersect.
    // createField relies on this to get a cut rectangle with some width and height.
    return std::max(rect.left, static_cast<LONG>(m_current->left)) <
               std::min(rect.right, static_cast<LONG>(m_current->right)) &&
           std::max(rect.top, static_cast<LONG>(m_current->top)) <
               std::min(rect.bottom, static_cast<LONG>(m_current->bottom));
}

// Creates either an area or, in the invalid-area mode, an exclusion inside the current area. It
// returns -1 without changing the selection when the rectangle does not fit or the engine gives no
// node; AddFieldRect handles the bookkeeping around it.
int CRecgArea::createField(const RECT& given) {
    const RECT rect = clampRect16(given);
    // A rectangle wholly beyond the 16-bit limit would collapse onto it.
    if ((given.right > given.left && rect.right <= rect.left) || (given.bottom > given.top && rect.bottom <= rect.top))
        return -1;
    if (m_drawMode == kDrawInvalidAreas) {
        if (!intersectsCurrent(rect)) return -1;
        Fld* invalid = m_engine.createArea(&m_current->exclusions);
        if (invalid == nullptr) return -1;
        m_currentInvalid = invalid;
        // The exclusion is cut to its area: with the current area spanning 100 to 300, a rectangle
        // drawn from 250 to 400 is stored as 250 to 300.
        setRect(invalid, {std::max(rect.left, static_cast<LONG>(m_current->left)),
                          std::max(rect.top, static_cast<LONG>(m_current->top)),
                          std::min(rect.right, static_cast<LONG>(m_current->right)),
                          std::min(rect.bottom, static_cast<LONG>(m_current->bottom))});
        return 0;
    }
    Fld* area = m_engine.createArea(&m_list);
    if (area == nullptr) return -1;
    m_current = area;
    setRect(area, rect);
    area->laidOut = 0;
    area->attr = m_record;
    // The position is looked up in the list, so this must come after createArea.
    area->order = GetFieldNumber(area);
    return 0;
}

// Puts back what AddFieldRect saved. The selected flag is set again only for areas, since
// AddFieldRect does not clear it when an exclusion is drawn.
void CRecgArea::restoreAfterFailedCreate() {
    if (m_drawMode == kDrawInvalidAreas) {
        m_currentInvalid = m_savedInvalid;
        m_tracked = m_currentInvalid;
    } else {
        m_current = m_savedSelection;
        if (m_current != nullptr) m_current->selected = 1;
        m_tracked = m_current;
    }
    recomputeTrack();
}

// Lays out rect with a copy of the current record, so the changed type does not leak into
// m_record. The call may replace m_list, so callers take the rectangles and numbers they still
// need beforehand and must not use old area pointers afterwards.
int CRecgArea::runLayoutWith(std::uint8_t areaType, const RECT& rect, int history, bool singleColumn) {
    FldAttr record = m_record;
    record.areaType = areaType;
    if (singleColumn) record.directionFlag = 1;
    Fld* before = m_list;
    const int result = m_view.runImmediateLayout(record, &m_list, rect, history);
    // The library builds a new list: nothing may point into the old one.
    if (m_list != before) dropPointersIntoOldList();
    return result;
}

// Type of a rectangle laid out at once: deletion ranges in drawing mode 1,
// drawn lines in drawing mode 2, else the current record's type.
std::uint8_t CRecgArea::areaTypeOfDrawMode() const {
    if (m_drawMode == kDrawInvalidAreas) return kAreaExcluded;
    if (m_drawMode == kDrawSeparators) return kAreaDrawnLine;
    return m_record.areaType;
}

// In layout mode the layout call creates what is needed and the result is 0. Otherwise the new
// area becomes current and its number is returned, or -1 with the former selection restored.
int CRecgArea::AddFieldRect(const RECT& rect) {
    if (m_view.host().isLayoutMode()) {
        const std::uint8_t type = areaTypeOfDrawMode();
        runLayoutWith(type, rect, 1, false);
        return 0;
    }
    if (m_drawMode == kDrawInvalidAreas) {
        m_savedInvalid = m_currentInvalid;
    } else {
        m_savedSelection = m_current;
        // Just the former current area loses its flag; other selected areas keep theirs.
        if (m_current != nullptr) m_current->selected = 0;
    }
    if (createField(rect) != 0) {
        restoreAfterFailedCreate();
        m_view.host().updateAreaNumberCombo();
        return -1;
    }
    if (m_drawMode == kDrawInvalidAreas) {
        m_tracked = m_currentInvalid;
    } else {
        m_current->selected = 1;
        m_tracked = m_current;
    }
    recomputeTrack();
    m_view.repaint();
    return GetCurrentFieldNumber();
}

int CRecgArea::SetCurrentFieldRect(const RECT& rect) {
    if (!HasSelection() || m_current == nullptr) return -1;
    setRect(m_current, rect);
    recomputeTrack();
    m_view.repaint();
    return 0;
}

// Clears the pointers to the area before taking it out of the ring, so none of the three is left
// dangling when the caller frees it. The freeing itself stays with the caller.
void CRecgArea::unlinkArea(Fld* area) {
    if (area == m_current) m_current = nullptr;
    if (area == m_tracked) m_tracked = nullptr;
    if (area == m_savedSelection) m_savedSelection = nullptr;
    unlinkNode(area);
}

// Deletes the current exclusion in the invalid-area mode, otherwise the selected areas, and
// reports the affected rectangle. The first remaining area becomes the current selection.
int CRecgArea::removeSelectedFields(RECT& removed) {
    removed = {0, 0, 0, 0};
    if (m_drawMode == kDrawInvalidAreas) {
        if (m_currentInvalid == nullptr || m_current == nullptr) return -1;
        // The owning area's rectangle is reported here, not that of the exclusion.
        removed = rectOf(m_current);
        Fld* head = m_current->exclusions;
        unlinkNode(m_currentInvalid);
        m_engine.freeArea(m_currentInvalid);
        m_currentInvalid = nullptr;
        // The first remaining exclusion becomes current. When none is left the head node is freed
        // as well, and a null exclusions pointer then stands for no exclusions.
        if (head != nullptr && head->next != head) {
            m_currentInvalid = head->next;
            m_tracked = m_currentInvalid;
        } else {
            if (head != nullptr) m_engine.freeArea(head);
            m_current->exclusions = nullptr;
            m_tracked = nullptr;
        }
        recomputeTrack();
        return 0;
    }
    if (m_current == nullptr && m_list == nullptr) return -1;
    const bool layoutMode = m_view.host().isLayoutMode();
    // n is the laid-out index of the area being visited. It advances past kept areas only, because
    // the later ones move up after a deletion: with A, B and C laid out and B and C selected,
    // deleteLaidOut is called with 2 twice.
    int n = 1;
    for (Fld* area = m_list != nullptr ? m_list->next : nullptr; area != nullptr && area != m_list;) {
        // Read in advance, because the area may be freed before the loop moves on.
        Fld* following = area->next;
        if (area->selected == 1) {
            if (area->laidOut == 1) {
                if (layoutMode) {
                    // The library lays the area out as a deletion range and
                    // rebuilds the list, freeing the area: its rectangle is
                    // taken first.
                    const RECT rect = rectOf(area);
                    unite(removed, rect);
                    runLayoutWith(kAreaExcluded, rect, 1, false);
                    // The list may have been rebuilt, so following can point at a freed node and
                    // the walk cannot continue.
                    break;
                }
                m_engine.deleteLaidOut(n);
            }
            unite(removed, rectOf(area));
            unlinkArea(area);
            m_engine.freeArea(area);
        } else if (area->laidOut == 1) {
            ++n;
        }
        area = following;
    }
    if (HasFields()) {
        m_current = m_list->next;
        m_current->selected = 1;
        m_currentInvalid = nullptr;
        trackCurrent();
        return 0;
    }
    // A ring with nothing but its head is freed entirely, so the next state starts from a null
    // list, with the default record and no pointers left.
    if (m_list != nullptr) m_engine.freeArea(m_list);
    m_list = nullptr;
    dropPointersIntoOldList();
    m_record = m_view.host().defaultAttributes();
    m_view.host().refreshAttributeCommands();
    return 0;
}

// The counterpart of removeSelectedFields, with the same counting: n moves past kept laid-out
// areas and stays put after a deletion. The head node remains even if no area does.
void CRecgArea::deleteUnselectedFields() {
    int n = 1;
    for (Fld* area = m_list != nullptr ? m_list->next : nullptr; area != nullptr && area != m_list;) {
        Fld* following = area->next;
        if (area->selected != 1) {
            if (area->laidOut == 1) m_engine.deleteLaidOut(n);
            unlinkArea(area);
            m_engine.freeArea(area);
        } else if (area->laidOut == 1) {
            ++n;
        }
        area = following;
    }
}

void CRecgArea::deleteSelection() {
    if (m_current == nullptr && GetMultiSelectedCount() == 0) return;
    RECT removed;
    removeSelectedFields(removed);
    loadCurrentAttributes();
    // The area under the pointer may be gone, so the hit state and cursor return to drawing a new
    // area.
    m_hit = kHitNew;
    m_view.setAreaCursor(AreaCursor::kCross);
    m_view.repaint();
}

// Needs a current area, while deleteSelection also accepts areas that are merely flagged.
int CRecgArea::DeleteSelectedFields() {
    if (m_current == nullptr) return -1;
    deleteSelection();
    return 0;
}

// ---- Layout of single areas -----------------------------------------------------

void CRecgArea::relayoutField(Fld* area, int force) {
    if (area == nullptr || area->laidOut != 1) return;
    const int n = laidOutIndex(area);
    // Outside layout mode, or when forced, only the engine's laid-out field goes. The area keeps
    // its place in the list, and its laidOut flag is left for the caller to reset.
    if (!m_view.host().isLayoutMode() || force) {
        m_engine.deleteLaidOut(n);
        return;
    }
    // In layout mode the range is laid out as excluded, which may replace the list; area must not
    // be used by the caller after that unless it is known to have survived.
    const RECT rect = rectOf(area);
    runLayoutWith(kAreaExcluded, rect, 0, false);
}

int CRecgArea::removeLayoutInRect(const RECT& rect) {
    if (!m_view.host().isLayoutMode()) return -1;
    runLayoutWith(kAreaExcluded, rect, 0, false);
    return 0;
}

void CRecgArea::ResetCurrentFieldLayout() {
    Fld* area = m_current;
    if (area == nullptr) return;
    relayoutField(area, 0);
    // The immediate layout may have replaced the list; only a kept area is marked.
    if (m_current == area) area->laidOut = 0;
}

// ---- Attributes ---------------------------------------------------------------

int CRecgArea::SetAreaAttribute(int kind, int value, const void* defer) {
    // Counted before anything changes, since it picks between two paths: several selected areas,
    // or the single current one.
    const int selectedCount = GetMultiSelectedCount();
    int engineKind = 0;
    // The shared record changes first and even without a selection, because it also supplies the
    // attributes of the next area drawn.
    const Effect effect = applyAttribute(m_record, kind, value, engineKind);
    if (effect != Effect::kNone && selectedCount >= 2) {
        forEachArea(m_list, [&](Fld* area) {
            int unused = 0;
            // Only the one attribute is applied to each area, so areas with different settings
            // keep their other differences.
            if (area->selected == 1) applyAttribute(area->attr, kind, value, unused);
        });
    }
    if (!HasSelection()) {
        if (m_view.host().isAutomation() && defer == nullptr) m_view.host().updateAttributeCommands(m_record);
        m_view.host().buildDefaultAreaAttributes();
        return 0;
    }
    if (selectedCount >= 2) {
        // A non-null defer holds back the new layout but not the engine copy, which is made at
        // once.
        if (effect == Effect::kEngineCopy || (effect == Effect::kRelayout && defer == nullptr))
            applyToLaidOutAreas(effect == Effect::kRelayout, engineKind,
                                [](const Fld* area) { return area->selected == 1; });
        return 1;
    }
    if (m_current == nullptr) return 1;
    copyKeepingCharClasses(*m_current, m_record);
    if (effect == Effect::kEngineCopy) {
        if (m_current->laidOut == 1) m_engine.copyAttribute(m_current->attr, laidOutIndex(m_current), engineKind);
        return 1;
    }
    if (effect != Effect::kRelayout || defer != nullptr) return 1;
    // Number, record and rectangle are taken now because laying out may replace the list and leave
    // area pointing at freed memory.
    const int n = GetCurrentFieldNumber();
    const FldAttr saved = m_record;
    const RECT rect = rectOf(m_current);
    Fld* area = m_current;
    relayoutField(area, 0);
    m_record = saved;
    bool reselect = true;
    if (m_view.host().isLayoutMode()) {
        // The old range was removed with history 0, and the new layout runs with history 1, so one
        // attribute change makes a single call with that argument set.
        runLayoutWith(m_record.areaType, rect, 1, false);
        // When frames keep the order they were added, the newly laid-out area need not have its
        // old number, so selecting n could pick a different area.
        reselect = m_view.host().frameSortOrder() != kSortOrderAdded;
    } else if (m_current == area) {
        area->laidOut = 0;
    }
    if (n > 0 && reselect) {
        SelectFieldByNumber(n);
        if (m_current != nullptr) SetCurrentAttributes(saved);
    }
    return 1;
}

// The shared record takes the value even when there are no areas, though the result is then 0. A
// result of 1 means that areas were changed.
int CRecgArea::SetAttributeOfAllFields(int kind, int value) {
    int engineKind = 0;
    const Effect effect = applyAttribute(m_record, kind, value, engineKind);
    if (effect == Effect::kNone || !HasFields()) return 0;
    forEachArea(m_list, [&](Fld* area) {
        int unused = 0;
        applyAttribute(area->attr, kind, value, unused);
    });
    applyToLaidOutAreas(effect == Effect::kRelayout, engineKind, [](const Fld*) { return true; });
    m_view.repaint();
    return 1;
}

// The areas that took a changed attribute: laid out again when the change
// alters their layout, or the laid-out copy told the new value.
void CRecgArea::applyToLaidOutAreas(bool relayout, int engineKind, const std::function<bool(const Fld*)>& changed) {
    if (relayout) {
        forEachArea(m_list, [&](Fld* area) {
            if (!changed(area)) return;
            // Forcing keeps relayoutField from running an immediate layout, which could replace
            // the list during this walk.
            relayoutField(area, 1);
            // Cleared at once because laidOutIndex counts these flags: with three laid-out areas
            // the first is deleted at index 1, and the second then has index 1 as well.
            area->laidOut = 0;
        });
        // One analysis after the loop lays out the reset areas together.
        m_view.host().analyzeLayout();
    } else {
        forEachArea(m_list, [&](Fld* area) {
            if (changed(area) && area->laidOut == 1) m_engine.copyAttribute(area->attr, laidOutIndex(area), engineKind);
        });
    }
}

void CRecgArea::SetCurrentCharAttr(int value1, int value2) {
    if (m_current == nullptr) return;
    m_current->attr.charKinds[0] = static_cast<std::int16_t>(value1);
    // A second value of zero or less leaves the second kind unchanged.
    if (value2 > 0) m_current->attr.charKinds[1] = static_cast<std::int16_t>(value2);
}

void CRecgArea::SetCurrentAttributes(const FldAttr& record) {
    m_record = record;
    if (m_current != nullptr) m_current->attr = record;
    m_view.host().updateAttributeCommands(m_record);
}

// Unselected areas are deleted before the addresses are handed out. The caller gets the addresses
// of the members themselves, so a new list can be stored straight into m_list.
void CRecgArea::PrepareLayoutRequest(FldAttr** record, Fld*** list, bool removeUnselected) {
    if (removeUnselected) deleteUnselectedFields();
    if (record != nullptr) *record = &m_record;
    if (list != nullptr) *list = &m_list;
}

// ---- Drawing modes and renumbering -----------------------------------------------

void CRecgArea::SetDrawMode(int mode) {
    m_drawMode = mode;
    if (mode == kDrawInvalidAreas) {
        // Exclusions belong to the current area, so entering this mode tracks its first exclusion,
        // or nothing if its ring is missing or empty. The other modes return to tracking the area
        // itself.
        m_currentInvalid = nullptr;
        m_tracked = nullptr;
        if (m_current != nullptr && m_current->exclusions != nullptr &&
            m_current->exclusions->next != m_current->exclusions) {
            m_currentInvalid = m_current->exclusions->next;
            m_tracked = m_currentInvalid;
        }
    } else {
        m_currentInvalid = nullptr;
        m_tracked = m_current;
    }
    recomputeTrack();
    m_view.repaint();
}

void CRecgArea::BeginRenumberMode() {
    // The dialog is created on first use and kept; ending the mode hides it, and the next start
    // resets its value and maximum.
    if (!m_renumberDialog) {
        m_renumberDialog = std::make_unique<RenumberDialog>(m_view.window(), [this] {
            EndRenumberMode();
        });
    }
    m_renumberDialog->show();
    m_renumberDialog->setValue(1);
    m_renumberDialog->setMaximum(GetFieldCount());
    // A counter other than 0 means that renumbering is on; it holds the number the next clicked
    // area will get.
    m_renumberCounter = 1;
}

void CRecgArea::EndRenumberMode() {
    m_renumberCounter = 0;
    if (m_renumberDialog) m_renumberDialog->hide();
    m_view.repaint();
}

// Gives the area under the view point the number in m_renumberCounter by moving it within the
// ring, then advances the counter. A click that hits no area changes nothing, so the same number
// is still to be given.
void CRecgArea::renumberAt(int x, int y) {
    const int count = GetFieldCount();
    const int target = m_renumberCounter;
    Fld* a = findFieldAt(m_list, toImageX(x), toImageY(y));
    if (a == nullptr) return;
    const int k = GetFieldNumber(a);
    Fld* atTarget = GetFieldAt(target);
    // Both indices are taken before the ring changes, as laidOutIndex depends on the order. The
    // exchange needs two different laid-out areas, so an index of 0 skips it.
    const int s = laidOutIndex(a);
    const int d = atTarget != nullptr ? laidOutIndex(atTarget) : 0;
    if (s > 0 && d > 0 && s != d) m_engine.exchangeLaidOut(d, s);
    if (target > count || atTarget == nullptr) {
        m_renumberCounter = 0;
        return;
    }
    if (a == atTarget) {
        // The last area already has its number, so there is nothing further to give and the mode's
        // counter ends at 0.
        if (a->next == m_list) {
            m_renumberCounter = 0;
            m_view.repaint();
            return;
        }
    } else {
        unlinkNode(a);
        // Moving forward needs the place before the target, moving back the place after it. Area 5
        // sent to 2 goes before the old 2, and 2 to 4 become 3 to 5; area 2 sent to 4 goes after
        // the old 4, and 3 and 4 become 2 and 3.
        if (target < k) {
            linkBefore(atTarget, a);
        } else {
            linkAfter(atTarget, a);
        }
    }
    m_renumberCounter = target == count ? 0 : target + 1;
    m_view.repaint();
    m_view.host().storeCurrentLayout();
}

// A single renumbering step for the area at the stored context point. renumberAt may advance the
// counter, so it is set to 0 afterwards to keep later clicks from renumbering.
void CRecgArea::RenumberTo(int n) {
    if (n > 0) {
        m_renumberCounter = n;
        renumberAt(m_contextPoint.x(), m_contextPoint.y());
        m_view.repaint();
    }
    m_renumberCounter = 0;
}

}  // namespace varnel::picture
