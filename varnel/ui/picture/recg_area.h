// CRecgArea: the recognition areas of the page in the picture view. The
// areas are Fld records of the layout library in a circular list with a head
// node; this class selects, draws, moves, resizes, numbers and deletes them,
// driven by the view's mouse, keyboard and commands. Areas hold image
// pixels; the view shows the image reduced by r and scrolled by (sx, sy):
// view = image / r - scroll, image = (view + scroll) x r, truncating.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QPoint>

#include "base/command_ids.h"
#include "fld_attr.h"          // for FldAttr, held by value
#include "windef.h"            // for RECT

class QMenu;
class QPainter;
class QWidget;
struct Fld;

namespace varnel::picture {

class AreaEngine;
class PictureViewHost;
class RenumberDialog;

// Hit codes: what a drag does.
enum AreaHit : int {
    kHitMove = 0,
    kHitBottom = 1,
    kHitTop = 2,
    kHitRight = 4,
    kHitBottomRight = 5,
    kHitTopRight = 6,
    kHitLeft = 8,
    kHitBottomLeft = 9,
    kHitTopLeft = 10,
    kHitNew = 16,
    kHitOutside = 32,
};

enum AreaDrawMode : int { kDrawAreas = 0, kDrawInvalidAreas = 1, kDrawSeparators = 2 };

// Modifiers kept at the press (template creation only) and key flags.
enum AreaModifier : int { kModifierNone = 0, kModifierShift = 4, kModifierControl = 8 };
inline constexpr int kKeyShift = 4;    // MK_SHIFT
inline constexpr int kKeyControl = 8;  // MK_CONTROL

enum class AreaCursor { kCross, kSizeNwse, kSizeNesw, kSizeWe, kSizeNs, kSizeAll, kArrow, kInvalidArea };

// The area context menu's renumbering items; its other items are main
// window commands (base/command_ids.h).
enum AreaCommand : int {
    kCmdRenumberFirst = 19000,
    kCmdRenumberLast = 19999,
};

inline constexpr int kVirtualKeyDelete = 46;

// What the areas ask of the picture view.
class AreaView {
public:
    virtual ~AreaView() = default;
    virtual PictureViewHost& host() = 0;
    // Lays out an image rectangle at once with the record (the view's immediate layout).
    virtual int runImmediateLayout(const FldAttr& record, Fld** list, const RECT& rect, int saveHistory) = 0;
    virtual void trackAreaHover(int x, int y) = 0;
    virtual void closePropBar() = 0;
    // The whole view is painted again from state.
    virtual void repaint() = 0;
    virtual void setAreaCursor(AreaCursor cursor) = 0;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    // Parent of the menus and dialogs of the areas.
    virtual QWidget* window() = 0;
    // Shows the area menu at a view point and carries out the chosen command.
    virtual void runContextMenu(QMenu& menu, int x, int y) = 0;
};

class CRecgArea {
public:
    CRecgArea(AreaView& view, AreaEngine& engine, int reduction);
    ~CRecgArea();
    CRecgArea(const CRecgArea&) = delete;
    CRecgArea& operator=(const CRecgArea&) = delete;

    // Queries.
    Fld* GetFieldList() const { return m_list; }
    Fld* GetCurrentField() const { return m_current; }
    bool HasFields() const;
    int GetFieldCount() const;
    int GetFieldNumber(const Fld* area) const;
    Fld* GetFieldAt(int n) const;
    bool HasSelection() const;
    int GetMultiSelectedCount() const;
    int GetCurrentFieldNumber() const;
    int GetCurrentFieldRect(RECT& rect) const;
    int GetFieldViewRect(int n, RECT& rect) const;
    int GetFieldAttributes(int n, FldAttr& out) const;
    void GetDefaultAttributes(FldAttr& out) const { out = m_record; }
    void GetAreaAttributes(FldAttr& out) const;
    FldAttr* GetSelectionState(Fld** list, Fld** current);
    bool HasMultilingualFields() const;
    bool CanDeleteSubField() const { return HasSelection() && m_currentInvalid != nullptr; }
    bool IsRenumberMode() const { return m_renumberCounter > 0; }
    int HitTestField(int x, int y) const;
    Fld** fieldListAddress() { return &m_list; }

    // View geometry.
    void SetImageSize(int width, int height);
    void SetClientLimits(int width, int height);
    void OnViewSize(int width, int height) { SetClientLimits(width, height); }
    void SetReduction(int r);
    void SetScrollX(int x);
    void SetScrollY(int y);
    int reduction() const { return m_reduction; }
    int scrollX() const { return m_scrollX; }
    int scrollY() const { return m_scrollY; }

    // Editing.
    void SetFieldList(Fld* list);
    void FreeAllFields(int recordHistory);
    void ClearSelection();
    int SelectField(Fld* area);
    int SelectFieldByNumber(int n);
    void SelectAllFields();
    int SetCurrentFieldRect(const RECT& rect);
    int AddFieldRect(const RECT& rect);
    int DeleteSelectedFields();
    int SetAreaAttribute(int kind, int value, const void* defer);
    // The attribute given to every area of the page and to new ones; the
    // laid-out areas are laid out again. 0 when the page has no area.
    int SetAttributeOfAllFields(int kind, int value);
    void SetCurrentCharAttr(int value1, int value2);
    void SetCurrentAttributes(const FldAttr& record);
    void ResetCurrentFieldLayout();
    // The areas' part of a layout request: the record and the list address;
    // with removeUnselected every unselected area goes first.
    void PrepareLayoutRequest(FldAttr** record, Fld*** list, bool removeUnselected);
    void SetDrawMode(int mode);
    int drawMode() const { return m_drawMode; }
    void ToggleAreaNumbers() { m_showNumbers = m_showNumbers ? 0 : 1; }
    bool numbersShown() const { return m_showNumbers != 0; }
    void BeginRenumberMode();
    void EndRenumberMode();
    void RenumberTo(int n);
    RenumberDialog* renumberDialog() const { return m_renumberDialog.get(); }

    // Mouse and keyboard (view pixels).
    void OnLButtonDown(int keys, int x, int y);
    void OnMouseMove(int keys, int x, int y);
    void OnLButtonUp(int keys, int x, int y);
    void OnRButtonUp(int keys, int x, int y);
    void OnKeyDown(int key);
    // The menu of the right click (built, not shown); owned by the caller.
    QMenu* BuildContextMenu(Fld* underPointer);
    // A renumber command of that menu chose number n.
    int hitCode() const { return m_hit; }
    bool isDragging() const { return m_dragging != 0; }
    const RECT& trackFrame() const { return m_track; }

    // Drawing (the view's paint, view coordinates at the client origin).
    void Draw(QPainter& painter) const;

    // Label metrics at the current reduction.
    struct LabelMetrics {
        int height;       // tmHeight + tmExternalLeading + 2
        int averageWidth; // tmAveCharWidth
    };
    LabelMetrics labelMetrics() const;

private:
    friend class AreaPainter;

    // The changed areas laid out again (relayout) or their laid-out copies
    // given the engine attribute's new value.
    void applyToLaidOutAreas(bool relayout, int engineKind, const std::function<bool(const Fld*)>& changed);
    int toImageX(int x) const;
    int toImageY(int y) const;
    RECT viewRect(const Fld* area) const;
    void loadCurrentAttributes();
    void trackCurrent();
    void recomputeTrack();
    void applyTrackRect();
    Fld* findFieldAt(Fld* list, int x, int y) const;
    int laidOutIndex(const Fld* area) const;
    void relayoutField(Fld* area, int force);
    int removeLayoutInRect(const RECT& rect);
    int createField(const RECT& rect);
    int removeSelectedFields(RECT& removed);
    void deleteUnselectedFields();
    void deleteSelection();
    void clearFlags();
    void selectRange(Fld* clicked);
    void selectFieldsInRect(RECT frame);
    void selectAtClick(Fld* area);
    void clipSubAreas(Fld* area);
    void offsetSubAreas(Fld* area, int dx, int dy);
    bool intersectsCurrent(const RECT& rect) const;
    void renumberAt(int x, int y);
    void unlinkArea(Fld* area);
    void freeList();
    void setCursorForHit();
    void updateHitCode(int x, int y);
    void clickToRenumber(int x, int y);
    void finishDrag(int x, int y);
    void restoreAfterFailedCreate();
    void dropPointersIntoOldList();
    std::uint8_t areaTypeOfDrawMode() const;
    int runLayoutWith(std::uint8_t areaType, const RECT& rect, int history, bool singleColumn);

    AreaView& m_view;
    AreaEngine& m_engine;

    Fld* m_list = nullptr;
    Fld* m_current = nullptr;
    FldAttr m_record{};
    Fld* m_savedSelection = nullptr;
    Fld* m_currentInvalid = nullptr;
    Fld* m_savedInvalid = nullptr;
    Fld* m_tracked = nullptr;       // the area or invalid area the tracking frame follows
    QPoint m_contextPoint{0, 0};
    int m_renumberCounter = 0;
    int m_firstMove = 0;
    int m_moved = 0;
    RECT m_limits{0, 0, 0, 0};      // view coordinates
    RECT m_track{0, 0, 0, 0};       // tracking frame in view coordinates, or the rectangle being drawn
    int m_modifier = kModifierNone;
    int m_hit = kHitNew;
    QPoint m_dragStart{0, 0};
    QPoint m_last{0, 0};
    int m_dragging = 0;
    int m_reduction = 1;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_drawMode = kDrawAreas;
    RECT m_savedRect{0, 0, 0, 0};
    int m_showNumbers = 0;
    std::unique_ptr<RenumberDialog> m_renumberDialog;
};

}  // namespace varnel::picture
