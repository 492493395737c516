/*
 * Runs two modal template dialogs, one for picking, registering and editing templates and one for
 * exporting them, and draws the template preview. The caller's form is the shared state: controls
 * are read into it, the form's callbacks store or load the data, and the form is then written back
 * into the controls. The preview reads the same form, so a click changes the selected field there
 * and the dialog reloads the attribute controls. Messages of the preview window arrive through a
 * free procedure that passes them to the preview of the dialog opened last. The reduction outlives
 * the dialogs, and a dialog registers its preview before it creates the preview window.
 */
#include "api/screen/screen_templates.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "afxmsgmap.h"
#include "afxwin.h"
#include "controls.h"  // for CEdit, CComboBox, CListBox
#include "dc.h"
#include "fld.h"
#include "records/ruled_line.h"
#include "folderbrowser.h"
#include "res/ostrane_resources.h"

namespace ostrane::onscreen {

namespace {

// Titles of the folder browser of the template dialog and of the export dialog.
constexpr char kTemplateFolderTitle[] = "Directory";
constexpr char kExportFolderTitle[] = "テンプレートフォルダ選択:";

// The folder the user chooses in the folder browser, starting at start;
// empty when cancelled.
std::string browseFolder(HWND owner, const char* title, const std::string& start) {
    char chosen[4096] = {};
    // Any result other than kFolderChosen counts as no choice, so callers need only test for an
    // empty string.
    if (AfxBrowseForFolder(owner, title, nullptr, start.c_str(), chosen, sizeof chosen) != kFolderChosen) return {};
    return chosen;
}

// The reductions the preview offers ("1/4" .. "1/32"); the one chosen last
// is kept for the next dialog.
constexpr int kPreviewReductions[] = {4, 8, 16, 32};
// Serves as a divisor in the preview's arithmetic and is looked up in kPreviewReductions when a
// dialog opens, so it must stay one of the values listed there.
int previewReduction = 8;

struct AreaColour {
    std::uint8_t areaType;
    COLORREF colour;
};
// Both kinds of text area share one colour. A type without a row here, such as kAreaAuto, gets
// kOtherAreaColour.
constexpr AreaColour kAreaColours[] = {
    {kAreaText, RGB(127, 191, 127)},
    {kAreaTextWithFigures, RGB(127, 191, 127)},
    {kAreaFigure, RGB(191, 127, 127)},
    {kAreaTable, RGB(127, 127, 191)},
};
constexpr COLORREF kOtherAreaColour = RGB(127, 127, 127);
constexpr COLORREF kExclusionColour = RGB(191, 191, 191);
constexpr COLORREF kSelectedColour = RGB(255, 0, 0);
constexpr COLORREF kNumberColour = RGB(255, 255, 255);
constexpr COLORREF kLineColour = RGB(0, 0, 0);
constexpr int kSelectedPenWidth = 2;
constexpr int kNumberInset = 2;

COLORREF areaColour(std::uint8_t areaType) {
    for (const AreaColour& c : kAreaColours)
        if (c.areaType == areaType) return c.colour;
    return kOtherAreaColour;
}

// Points on the edges do not count: with left 100 and right 200, x hits from 101 to 199.
bool strictlyInside(const Fld& f, const CPoint& p) {
    return p.x > f.left && p.x < f.right && p.y > f.top && p.y < f.bottom;
}

// The virtual page the preview scrolls over, in image pixels, and the
// scroll steps in window pixels.
constexpr int kVirtualPageSize = 11000;
// The steps do not change with the reduction, so a line step covers 20 * 8 = 160 image pixels at
// 1/8 and 640 at 1/32.
constexpr int kScrollLine = 20;
constexpr int kScrollPage = 200;

// The A4 page at 400 dpi in image pixels; a marker shows where it ends when
// the template's fields fit inside it.
constexpr int kA4Long = 4752;
constexpr int kA4Short = 3360;
constexpr COLORREF kMarkerColour = RGB(0, 0, 0);
constexpr int kMarkerPoints10 = 80;  // 8-point text, in tenths of a point
constexpr char kMarkerFace[] = "ＭＳ　ゴシック";
constexpr char kLandscapeMarker[] = "A4横 400 DPI";
constexpr char kPortraitMarker[] = "A4縦 400 DPI";

// A scroll bar's action as the scroll request the window procedure takes.
struct ScrollAction {
    int action;
    WORD code;
};
// Actions without a row are ignored by the handler that OnCreate connects to the bars.
constexpr ScrollAction kScrollActions[] = {
    {QAbstractSlider::SliderSingleStepSub, SB_LINEUP}, {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN},
    {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},   {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},
    {QAbstractSlider::SliderToMinimum, SB_TOP},        {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    {QAbstractSlider::SliderMove, SB_THUMBTRACK},
};

// The template preview: the form's fields filled in the colour of their
// area type and numbered, the selected one outlined in red, excluded
// rectangles dotted, the ruled lines and the A4 markers, reduced by
// previewReduction on a virtual page the scroll bars move over. A click
// selects the field under it (a field whose excluded rectangle holds the
// point only when no later field holds it).
//
// The window is of the library's class "LayGazouWnd": its procedure hands
// each message to the preview of the open dialog.
class TemplatePreview {
public:
    // The form is held by reference and must outlive the preview. The callback runs after a click
    // has stored a new selected field, so it can read the selection from the form.
    TemplatePreview(TemplateForm& form, std::function<void()> selected)
        : m_form(form), m_selected(std::move(selected)) {}

    LRESULT handle(CWnd& window, UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
        case WM_CREATE: OnCreate(window); return 0;
        case WM_PAINT: OnPaint(window); return 0;
        case WM_LBUTTONUP:
            // The casts to short keep the sign: a point five pixels left of the window arrives as
            // 65531 and must become -5.
            OnLButtonUp(window, CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL: return OnScroll(window, message, wParam);
        default: return DefWindowProcA(window.GetSafeHwnd(), message, wParam, lParam);
        }
    }
    // The scroll ranges for the current reduction, the positions kept inside them.
    void setScrollRanges() {
        // Until WM_CREATE has made the bars there is nothing to set; OnCreate calls this again
        // once both exist.
        if (m_horizontal == nullptr) return;
        const CPoint last = lastScroll();
        // A stronger reduction shortens the page, so an old position may lie past its new end.
        // With a client width of 300, the last position falls from 11000 / 8 - 300 = 1075 to 11000
        // / 32 - 300 = 43, and a position of 500 becomes 43.
        m_scroll = CPoint(std::clamp<int>(m_scroll.x, 0, last.x), std::clamp<int>(m_scroll.y, 0, last.y));
        for (QScrollBar* bar : {m_horizontal, m_vertical}) {
            // The bar follows m_scroll here, so it must not report the new range and value as
            // changes of its own.
            const QSignalBlocker quiet(bar);
            const bool horizontal = bar == m_horizontal;
            bar->setRange(0, horizontal ? last.x : last.y);
            bar->setValue(horizontal ? m_scroll.x : m_scroll.y);
        }
        if (m_horizontal->parentWidget() != nullptr) m_horizontal->parentWidget()->update();
    }

private:
    // The window's two scroll bars, at the start of the page.
    void OnCreate(CWnd& created) {
        QWidget* window = created.widget();
        const int extent = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
        // Painting and the scroll ranges use this reduced size, so the strips under the bars do
        // not count as visible page. A window smaller than a bar gives zero, not a negative size.
        m_client = QSize(std::max(0, window->width() - extent), std::max(0, window->height() - extent));
        // The window's widget is the parent and deletes the bars with itself; the members only
        // point at them.
        m_horizontal = new QScrollBar(Qt::Horizontal, window);
        m_horizontal->setGeometry(0, m_client.height(), m_client.width(), extent);
        m_vertical = new QScrollBar(Qt::Vertical, window);
        m_vertical->setGeometry(m_client.width(), 0, extent, m_client.height());
        // Covers the square where the two bars meet, which the background fill in OnPaint leaves
        // out.
        auto* corner = new QWidget(window);
        corner->setGeometry(m_client.width(), m_client.height(), extent, extent);
        corner->setAutoFillBackground(true);
        for (QScrollBar* bar : {m_horizontal, m_vertical}) {
            // Using a bar must not take the keyboard focus away from the dialog's controls.
            bar->setFocusPolicy(Qt::NoFocus);
            bar->setSingleStep(kScrollLine);
            bar->setPageStep(kScrollPage);
            const UINT message = bar == m_horizontal ? WM_HSCROLL : WM_VSCROLL;
            // Every move of a bar goes through the window procedure, which
            // decides the position the bar then shows.
            QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, hwnd = created.GetSafeHwnd(), bar, message](int action) {
                // Translates the Qt action into a scroll code. The thumb's position travels in the
                // high word, which is wide enough since the longest page is 11000 / 4 = 2750
                // pixels.
                const auto* a = std::find_if(std::begin(kScrollActions), std::end(kScrollActions),
                                             [&](const ScrollAction& s) { return s.action == action; });
                if (a == std::end(kScrollActions)) return;
                ::SendMessage(hwnd, message, MAKELONG(a->code, static_cast<WORD>(bar->sliderPosition())), 0);
                // Qt takes the bar's new value from the slider position once this handler returns.
                // Writing m_scroll back makes the bar settle where OnScroll decided, even if the
                // request was cut to the range or changed nothing.
                bar->setSliderPosition(bar == m_horizontal ? m_scroll.x : m_scroll.y);
            });
        }
        m_scroll = CPoint(0, 0);
        // Needs m_client and both bars, so it comes last.
        setScrollRanges();
    }
    // Paints in layers, later ones over earlier ones: field fills with their exclusions, the
    // selected field's outline, the numbers, the ruled lines and last the A4 markers. Moving a
    // layer forward would let the fills cover it.
    void OnPaint(CWnd& window) {
        CPaintDC dc(&window);
        dc.FillSolidRect(0, 0, m_client.width(), m_client.height(), RGB(255, 255, 255));
        // The head is a sentinel of a circular list and no field itself. An empty list points back
        // at its head, so the loops below do nothing; without a head the page stays white.
        const Fld* head = m_form.previewFields;
        if (head == nullptr) return;
        for (const Fld* f = head->next; f != head; f = f->next) {
            // The pen has the colour of the brush, so the field shows as a plain block without a
            // border of its own.
            CPen pen(PS_SOLID, 1, areaColour(f->attr.areaType));
            CBrush brush(areaColour(f->attr.areaType));
            CPen* oldPen = dc.SelectObject(&pen);
            CBrush* oldBrush = dc.SelectObject(&brush);
            const CRect shown = toWindow(*f);
            dc.Rectangle(&shown);
            // The old objects go back into the device context before pen and brush are destroyed
            // at the end of this pass.
            dc.SelectObject(oldBrush);
            dc.SelectObject(oldPen);
            outlineExclusions(dc, *f, false);
        }
        // Positions count from 1 in list order, as selectedField and the painted numbers do, so a
        // selectedField of 0 matches no field.
        int position = 0;
        for (const Fld* f = head->next; f != head; f = f->next) {
            if (++position != m_form.selectedField) continue;
            CPen red(PS_SOLID, kSelectedPenWidth, kSelectedColour);
            CPen* previous = dc.SelectObject(&red);
            // The outline is set one pixel in, so the pen of width 2 stays on the field's own
            // block.
            outlineInside(dc, toWindow(*f));
            dc.SelectObject(previous);
            // Draws the exclusions again, this time filled, so that only the selected field shows
            // them as solid blocks.
            outlineExclusions(dc, *f, true);
        }
        // Without this the digits would stand on boxes of the background colour and not directly
        // on the field's block.
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kNumberColour);
        position = 0;
        for (const Fld* f = head->next; f != head; f = f->next) {
            char number[16];
            const int length = std::snprintf(number, sizeof number, "%d", ++position);
            const CPoint at = toWindow(f->left, f->top);
            dc.TextOut(at.x + kNumberInset, at.y + kNumberInset, number, length);
        }
        if (m_form.previewLines != nullptr) {
            CPen black(PS_SOLID, 1, kLineColour);
            CPen* previous = dc.SelectObject(&black);
            // Each list is circular with a sentinel head, like the fields; a direction without a
            // list is skipped.
            for (const RuledLineSegment* list : {m_form.previewLines->horizontal, m_form.previewLines->vertical}) {
                if (list == nullptr) continue;
                for (const RuledLineSegment* s = list->next; s != list; s = s->next) {
                    const CPoint from = toWindow(s->x1, s->y1), to = toWindow(s->x2, s->y2);
                    dc.MoveTo(from.x, from.y);
                    dc.LineTo(to.x, to.y);
                }
            }
            dc.SelectObject(previous);
        }
        drawA4Markers(dc, *head);
    }
    void OnLButtonUp(CWnd& window, CPoint point) {
        const Fld* head = m_form.previewFields;
        if (head == nullptr) return;
        // Reverses toWindow: at 1/8, a click at x 50 with the page scrolled by 100 gives 8 * (50 +
        // 100) = 1200 in the image.
        const CPoint image(previewReduction * (point.x + m_scroll.x), previewReduction * (point.y + m_scroll.y));
        int chosen = 0, remembered = 0, position = 0;
        // Stops at the first field that holds the point outside its exclusions, so of two
        // overlapping fields the lower number wins. If field 1 holds the point only in an
        // exclusion, it is remembered while the search goes on: field 2 is chosen if it holds the
        // point freely, otherwise field 1.
        for (const Fld* f = head->next; f != head && chosen == 0; f = f->next) {
            ++position;
            if (!strictlyInside(*f, image)) continue;
            if (inExclusion(*f, image)) {
                if (remembered == 0) remembered = position;
            } else {
                chosen = position;
            }
        }
        if (chosen == 0) chosen = remembered;
        // A click takes the focus even where there is no field; the selection then stays as it
        // was.
        window.SetFocus();
        if (chosen == 0) return;
        m_form.selectedField = chosen;
        window.Invalidate();
        // Comes after selectedField is stored, because the dialog's callback reads it to fill the
        // attribute controls.
        if (m_selected) m_selected();
    }
    // A scroll request: line and page steps, the ends of the page, or the
    // thumb's position; the position stays inside the scroll range.
    LRESULT OnScroll(CWnd& window, UINT message, WPARAM wParam) {
        const bool horizontal = message == WM_HSCROLL;
        const int current = horizontal ? m_scroll.x : m_scroll.y;
        int wanted = current;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: wanted = current - kScrollLine; break;
        case SB_LINEDOWN: wanted = current + kScrollLine; break;
        case SB_PAGEUP: wanted = current - kScrollPage; break;
        case SB_PAGEDOWN: wanted = current + kScrollPage; break;
        case SB_TOP: wanted = 0; break;
        // At 1/8 this asks for 1375 - 200 = 1175. In a client area longer than 200 pixels the
        // clamp below brings that back to the last position.
        case SB_BOTTOM: wanted = kVirtualPageSize / previewReduction - kScrollPage; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: wanted = HIWORD(wParam); break;
        // Other codes, such as the end of a scroll, leave the position alone.
        default: return 0;
        }
        const CPoint last = lastScroll();
        wanted = std::clamp<int>(wanted, 0, horizontal ? last.x : last.y);
        // A request that ends where it began, such as a line up at the top, causes no repaint.
        if (wanted == current) return 0;
        (horizontal ? m_scroll.x : m_scroll.y) = wanted;
        if (QScrollBar* bar = horizontal ? m_horizontal : m_vertical) {
            // The position is already decided, so the bar is only brought into line and must not
            // announce the change.
            const QSignalBlocker quiet(bar);
            bar->setValue(wanted);
        }
        window.Invalidate();
        return 0;
    }

    // The greatest scroll positions: the reduced page less the client area.
    CPoint lastScroll() const {
        // A client area larger than the reduced page gives 0, which leaves the bar no range: at
        // 1/32 the page is only 11000 / 32 = 343 pixels long.
        const int page = kVirtualPageSize / previewReduction;
        return CPoint(std::max(0, page - m_client.width()), std::max(0, page - m_client.height()));
    }
    // Reduces first and then subtracts the scroll position, which is already in window pixels. At
    // 1/8 with a scroll of 100, x 1207 gives 1207 / 8 - 100 = 50.
    CPoint toWindow(int x, int y) const {
        return CPoint(x / previewReduction - m_scroll.x, y / previewReduction - m_scroll.y);
    }
    // A field's right and bottom edges belong to it, while those of a CRect do not, hence the
    // added 1. At 1/8, a field from 80 to 159 spans 10 to 20 in the window, a width of 10; without
    // the 1 it would end at 19.
    CRect toWindow(const Fld& f) const {
        const CPoint topLeft = toWindow(f.left, f.top), bottomRight = toWindow(f.right + 1, f.bottom + 1);
        return CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    // The rectangle's outline one pixel inside its edges.
    static void outlineInside(CDC& dc, const CRect& r) {
        dc.MoveTo(r.left + 1, r.top + 1);
        dc.LineTo(r.right - 1, r.top + 1);
        dc.LineTo(r.right - 1, r.bottom - 1);
        dc.LineTo(r.left + 1, r.bottom - 1);
        dc.LineTo(r.left + 1, r.top + 1);
    }
    void outlineExclusions(CDC& dc, const Fld& f, bool filled) const {
        // A field may have no exclusion list at all or an empty circular one; both draw nothing.
        if (f.exclusions == nullptr) return;
        CPen dotted(PS_DOT, 1, kExclusionColour);
        CPen* previous = dc.SelectObject(&dotted);
        for (const Fld* e = f.exclusions->next; e != f.exclusions; e = e->next) {
            const CRect shown = toWindow(*e);
            // Uses the outline's own colour, so a filled exclusion shows as one even block.
            if (filled) dc.FillSolidRect(&shown, kExclusionColour);
            outlineInside(dc, shown);
        }
        dc.SelectObject(previous);
    }
    // Applies the same strict edge test as for fields, so a point on the edge of an exclusion
    // still counts as free area of the field.
    static bool inExclusion(const Fld& f, const CPoint& p) {
        if (f.exclusions == nullptr) return false;
        for (const Fld* e = f.exclusions->next; e != f.exclusions; e = e->next)
            if (strictlyInside(*e, p)) return true;
        return false;
    }
    // Where an A4 page would end, for each orientation the fields fit in.
    void drawA4Markers(CDC& dc, const Fld& head) const {
        // Finds how far the fields reach. Without fields both stay 0 and both markers appear.
        int right = 0, bottom = 0;
        for (const Fld* f = head.next; f != &head; f = f->next) {
            right = std::max(right, f->right);
            bottom = std::max(bottom, f->bottom);
        }
        CPen dotted(PS_DOT, 1, kMarkerColour);
        CFont font;
        font.CreatePointFont(kMarkerPoints10, kMarkerFace);
        // Pen and font are selected for both markers and put back below, before the local objects
        // are destroyed.
        CPen* previousPen = dc.SelectObject(&dotted);
        CFont* previousFont = dc.SelectObject(&font);
        // The numbers were painted in white, which would not show on the white page.
        dc.SetTextColor(kMarkerColour);
        // Both tests can hold at once. Fields reaching to (3000, 3000) show both markers, (4000,
        // 3000) only the landscape one, (3000, 4000) only the portrait one and (5000, 3000)
        // neither.
        if (right < kA4Long && bottom < kA4Short) drawMarker(dc, kA4Long, kA4Short, kLandscapeMarker);
        if (right < kA4Short && bottom < kA4Long) drawMarker(dc, kA4Short, kA4Long, kPortraitMarker);
        dc.SelectObject(previousFont);
        dc.SelectObject(previousPen);
    }
    // A dotted line down from the top to (x, y) and on to the left edge,
    // the text ending at the corner.
    void drawMarker(CDC& dc, int x, int y, const char* text) const {
        const CPoint top = toWindow(x, 0), corner = toWindow(x, y), left = toWindow(0, y);
        dc.MoveTo(top.x, top.y);
        dc.LineTo(corner.x, corner.y);
        dc.LineTo(left.x, left.y);
        // The text is measured first so that its box can end exactly at the corner, which puts the
        // text above the lower line and left of the vertical one.
        const CSize size = dc.GetTextExtent(text, static_cast<int>(std::strlen(text)));
        CRect place(corner.x - size.cx, corner.y - size.cy, corner.x, corner.y);
        dc.DrawText(text, -1, &place, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
    }

    TemplateForm& m_form;
    std::function<void()> m_selected;
    // Both bars are null until WM_CREATE; setScrollRanges and OnScroll test for that.
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
    QSize m_client;   // the window less its scroll bars
    CPoint m_scroll;  // the scroll positions in window pixels
};

// The preview of the open template dialog (one at a time), which the
// windows of the class "LayGazouWnd" show.
TemplatePreview* openPreview = nullptr;

// The attribute lists of the selected field: each entry's text and value.
struct ListEntry {
    const char* text;
    int value;
};
// The handlers use the list index as the index into this table, so its order is the order the user
// sees.
constexpr ListEntry kAreaTypes[] = {
    {"自動", kAreaAuto}, {"表", kAreaTable}, {"文章", kAreaText}, {"図", kAreaFigure}, {"文章＋図", kAreaTextWithFigures},
};
// showAttributes selects the entry by lineFeedMode itself, so value i must stay at place i. The
// entry for Japanese only must stay last, since other languages get the first two.
constexpr ListEntry kLineFeeds[] = {{"ﾌﾞﾛｯｸ改行", 0}, {"毎行改行", 1}, {"自然改行", 2}};
// Natural line feeds and vertical columns are for Japanese only.
constexpr int kLineFeedsOtherThanJapanese = 2;
// Grade g must stay at place g - 1, where showAttributes looks for it.
constexpr ListEntry kMixingGrades[] = {{"1", 1}, {"2", 2}, {"3", 3}};

// Columns and direction: the direction and the single-column value.
struct ColumnsEntry {
    const char* text;
    std::uint8_t direction;
    std::uint8_t single;
};
// The order is fixed in two ways: showAttributes selects these entries by the numbers 0 to 4, and
// languages other than Japanese get only the first three, which leaves out the vertical ones.
constexpr ColumnsEntry kColumnChoices[] = {
    {"自動", kDirectionByPage, 0},         {"横一段", kDirectionHorizontal, 1}, {"横多段", kDirectionHorizontal, 0},
    {"縦一段", kDirectionVertical, 1}, {"縦多段", kDirectionVertical, 0},
};
constexpr int kColumnChoicesOtherThanJapanese = 3;

// Ruby: the delete and insert bytes.
struct RubyEntry {
    const char* text;
    std::uint8_t deleteRuby;
    std::uint8_t insertRuby;
};
// showAttributes selects these entries by place: 0 deletes, 1 inserts and 2 leaves the ruby as it
// is.
constexpr RubyEntry kRubyChoices[] = {{"削除", 1, 0}, {"文章中に挿入", 0, 1}, {"そのまま", 0, 0}};

// The language list: Japanese, English, Japanese with English (or with
// European) words, then the European languages, entry i being code i + 999.
constexpr int kLanguageMixedEntry = 2;
// The names follow three fixed entries, so the first of them is entry 3 and stands for code 3 +
// 999 = 1002.
constexpr int kLanguageEntryToCode = 999;
// A language's code follows from its place here, so inserting or moving a name would change the
// meaning of stored codes. New names can only go at the end.
constexpr const char* kEuropeanLanguageNames[] = {
    "ドイツ語", "フランス語", "スペイン語", "イタリア語", "オランダ語", "スウェーデン語", "ノルウェー語",
    "フィンランド語", "デンマーク語", "ポルトガル語", "ロシア語", "アイスランド語", "アイマラ語", "アフリカーンス語",
    "アルバニア語", "インドネシア語", "ウェールズ語", "ウクライナ語", "エストニア語", "カタロニア語", "ギリシア語",
    "グリーンランド語", "クルド語", "クロアチア語", "ゲール語(Irish)", "ゲール語(Scottish)", "ズールー語",
    "スロバキア語", "スロベニア語", "スワヒリ語", "セルビア語", "セルボクロアチア語", "タヒチ語", "チェコ語",
    "トルコ語", "バスク語", "ハワイ語", "ハンガリー語", "フェロー語", "フラマン語", "フリウリ語", "ブルガリア語",
    "ブルトン語", "ベラルーシ語", "ポーランド語", "マケドニア語", "マレー語", "ラテン語", "ラトビア語",
    "リトアニア語", "ルーマニア語", "英語（ニュージーランド）", "西フリースランド語", "南ソルビア語", "北ソルビア語",
};

// The reverse of OnLanguage: code 1005 gives entry 6, the fourth name of the table. Japanese gives
// entry 2 or 0 depending on its mixed byte, and a code without an entry also shows as entry 0.
int languageEntry(const FldAttr& a) {
    if (a.language == kLanguageEnglish) return 1;
    if (a.language >= kLanguageFirstEuropean &&
        a.language < kLanguageFirstEuropean + static_cast<int>(std::size(kEuropeanLanguageNames)))
        return a.language - kLanguageEntryToCode;
    return a.language == kLanguageJapanese && a.mixedEuropean != 0 ? kLanguageMixedEntry : 0;
}

// The character kinds as the dialog shows them.
std::string kindsText(std::int16_t kinds) {
    // This flag outranks the single kinds: when it is set, the other bits are not shown.
    constexpr std::int16_t kTableFlag = 0x80;
    if ((kinds & kTableFlag) != 0) return "個別字種";
    struct Letter {
        std::int16_t flag;
        const char* text;
    };
    // Listed in the order of display, which is not the order of the bits.
    constexpr Letter kLetters[] = {{0x01, "ひ"}, {0x02, "カ"}, {0x04, "漢"}, {0x20, "記"}, {0x08, "数"}, {0x10, "英"}};
    std::string text;
    // No bits set means no restriction, so the letters of all kinds appear; 0x05 gives "ひ漢".
    for (const Letter& l : kLetters)
        if (kinds == 0 || (kinds & l.flag) != 0) text += l.text;
    return text;
}

// The controls of the selected field's attributes, enabled and disabled together.
constexpr UINT kAttributeIds[] = {
    res::kTemplateAreaTypeId,  res::kTemplateColumnsId,         res::kTemplateLanguageId,
    res::kTemplateMixingId,    res::kTemplateKindsTextId,       res::kTemplateKindsChangeId,
    res::kTemplateLineFeedId,  res::kTemplateBlanksId,          res::kTemplateRubyId,
    res::kTemplateAutoLinesId, res::kTemplateHorizontalLinesId, res::kTemplateVerticalLinesId,
    res::kTemplateHDottedId,   res::kTemplateVDottedId,         res::kTemplateHDottedCellsId,
    res::kTemplateVDottedCellsId, res::kTemplateCellMergeId,    res::kTemplateTouchingLinesId,
    res::kTemplateUnderlinesId,
};

// Check boxes that set one attribute byte to 1 when checked.
struct ByteBox {
    UINT id;
    std::uint8_t FldAttr::*byte;
};
// A box added here also needs a message map entry for OnBox with its id, otherwise clicking it
// stores nothing.
constexpr ByteBox kByteBoxes[] = {
    {res::kTemplateHDottedId, &FldAttr::hDottedLines},
    {res::kTemplateVDottedId, &FldAttr::vDottedLines},
    {res::kTemplateHDottedCellsId, &FldAttr::hDottedCellLines},
    {res::kTemplateVDottedCellsId, &FldAttr::vDottedCellLines},
    {res::kTemplateTouchingLinesId, &FldAttr::removeTouchingLines},
    {res::kTemplateUnderlinesId, &FldAttr::removeUnderlines},
    {res::kTemplateBlanksId, &FldAttr::outputBlanks},
};

// OK's text and the action button's per mode (none: the button is hidden).
struct ModeLook {
    TemplateDialogMode mode;
    const char* ok;
    const char* action;
};
// A mode added to the dialog needs a row here, because OnInitDialog uses the row it finds
// directly.
constexpr ModeLook kLooks[] = {
    {TemplateDialogMode::Read, "OK", "画像に表示"}, {TemplateDialogMode::Register, "登録", nullptr},
    {TemplateDialogMode::Delete, "削除", nullptr},  {TemplateDialogMode::Modify, "終了", nullptr},
    {TemplateDialogMode::Match, "OK", "照合"},      {TemplateDialogMode::Browse, "OK", nullptr},
};

class TemplateBox : public CDialog {
public:
    // The preview is registered here, before OnInitDialog creates its window, so that the window's
    // WM_CREATE already reaches it.
    TemplateBox(CWnd* parent, TemplateForm& form)
        : CDialog(res::templateBox(), parent), m_form(form), m_preview(form, [this] { showAttributes(); }) {
        openPreview = &m_preview;
    }
    ~TemplateBox() override {
        // The window is destroyed while its preview is still registered, so its last messages go
        // to the right object. Only then does the preview of an enclosing dialog, if there is one,
        // get its place back.
        m_previewWindow.DestroyWindow();
        openPreview = m_outerPreview;
    }

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        const ModeLook& look = *std::find_if(std::begin(kLooks), std::end(kLooks),
                                             [&](const ModeLook& l) { return l.mode == m_form.mode; });
        SetWindowText(m_form.caption.c_str());
        SetDlgItemText(res::kTemplateFolderId, m_form.folder.c_str());
        SetDlgItemText(IDOK, look.ok);
        const bool registering = m_form.mode == TemplateDialogMode::Register;
        const bool matching = m_form.mode == TemplateDialogMode::Match;
        // Matching picks the template itself; its next button steps to the next candidate.
        for (const UINT id : {res::kTemplateNamesId, res::kTemplateNamesId + 1, res::kTemplatePreviousId})
            show(id, !registering && !matching);
        show(res::kTemplateNextId, !registering);
        if (matching) SetDlgItemText(res::kTemplateNextId, "次候補");
        show(res::kTemplateActionId, look.action != nullptr);
        if (look.action != nullptr) SetDlgItemText(res::kTemplateActionId, look.action);
        // Reading folds the dialog away once the template shows on the page.
        show(res::kTemplateCollapseId, m_form.mode == TemplateDialogMode::Read);
        // Stays disabled until OnAction has put a template on the page.
        enable(res::kTemplateCollapseId, false);
        // Modify ends with its one button: the changes are written as they are made.
        show(IDCANCEL, m_form.mode != TemplateDialogMode::Modify);
        const bool editable = registering || m_form.mode == TemplateDialogMode::Modify;
        // In modify mode there must be a template to edit; registering starts a new one and needs
        // none.
        for (const UINT id : {res::kTemplateNameId, res::kTemplateExcludedId, res::kTemplateUseLinesId,
                              res::kTemplateNoAdjustId})
            enable(id, editable && (registering || !m_form.names.empty()));
        if (auto* name = static_cast<CEdit*>(GetDlgItem(res::kTemplateNameId))) name->SetLimitText(res::kTemplateNameChars);
        // The preview takes the place the template keeps for it.
        if (CWnd* place = GetDlgItem(res::kTemplatePreviewId)) {
            CRect rect;
            place->GetWindowRect(&rect);
            // GetWindowRect answers in screen coordinates, while a child window is placed in those
            // of the dialog.
            CPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
            ScreenToClient(&topLeft);
            ScreenToClient(&bottomRight);
            rect = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
            // The id is one above the placeholder's, so that the two controls can be told apart.
            m_previewWindow.Create(res::kPreviewWindowClass, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, rect, this,
                                   res::kTemplatePreviewId + 1);
        }
        if (auto* scales = static_cast<CComboBox*>(GetDlgItem(res::kTemplateReductionId))) {
            for (const int r : kPreviewReductions) scales->AddString(("1/" + std::to_string(r)).c_str());
            const auto at = std::find(std::begin(kPreviewReductions), std::end(kPreviewReductions), previewReduction);
            // Shows the reduction kept from the last dialog, which the preview is already using.
            scales->SetCurSel(static_cast<int>(at - std::begin(kPreviewReductions)));
        }
        // The lists must be filled before refresh, which selects entries in them.
        fillAttributeLists();
        fillNames();
        refresh();
        if (registering || (m_form.mode == TemplateDialogMode::Modify && !m_form.names.empty())) {
            if (auto* name = static_cast<CEdit*>(GetDlgItem(res::kTemplateNameId))) {
                // The whole name is selected, so typing replaces it at once.
                name->SetSel(0, -1);
                name->SetFocus();
            }
        } else if (CWnd* first = GetDlgItem(look.action != nullptr ? res::kTemplateActionId : IDOK)) {
            first->SetFocus();
        }
        // FALSE keeps the focus set above; TRUE would have the dialog move it to its first
        // control.
        return FALSE;
    }
    // The accept callback can refuse. The dialog then stays open and shows the form as the
    // callback left it.
    void OnOK() override {
        take();
        if (m_form.accept == nullptr || m_form.accept(m_form, GetSafeHwnd())) CDialog::OnOK();
        else refresh();
    }

    // Without a selection the index is -1, which choose turns down.
    afx_msg void OnNameChosen() {
        auto* list = static_cast<CComboBox*>(GetDlgItem(res::kTemplateNamesId));
        if (list != nullptr) choose(list->GetCurSel());
    }
    afx_msg void OnPrevious() { choose(position() - 1); }
    afx_msg void OnNext() {
        if (m_form.mode != TemplateDialogMode::Match) {
            choose(position() + 1);
            return;
        }
        // The callback may change the form's names and current template, so both the list and the
        // controls are written anew.
        if (m_form.nextCandidate != nullptr) m_form.nextCandidate(m_form, GetSafeHwnd());
        fillNames();
        refresh();
    }
    afx_msg void OnReductionChosen() {
        auto* scales = static_cast<CComboBox*>(GetDlgItem(res::kTemplateReductionId));
        const int at = scales != nullptr ? scales->GetCurSel() : -1;
        if (at < 0 || at >= static_cast<int>(std::size(kPreviewReductions))) return;
        previewReduction = kPreviewReductions[at];
        // The ranges go first: the old position may lie past the end of the page at the new
        // reduction, and the repaint uses it.
        m_preview.setScrollRanges();
        m_previewWindow.Invalidate();
    }
    afx_msg void OnChangeFolder() {
        // The form must hold what the user typed, both for accept below and because the refresh at
        // the end overwrites the controls.
        take();
        // Pending changes of the template shown are written first.
        if (m_form.mode == TemplateDialogMode::Modify && m_form.accept != nullptr && !m_form.names.empty() &&
            !m_form.accept(m_form, GetSafeHwnd())) {
            // The changes were refused, so the folder stays and the user can correct them.
            refresh();
            return;
        }
        const std::string chosen = browseFolder(GetSafeHwnd(), kTemplateFolderTitle, m_form.folder);
        if (chosen.empty() || m_form.changeFolder == nullptr || !m_form.changeFolder(m_form, GetSafeHwnd(), chosen.c_str()))
            return;
        SetWindowText(m_form.caption.c_str());
        SetDlgItemText(res::kTemplateFolderId, m_form.folder.c_str());
        const bool editable = m_form.mode == TemplateDialogMode::Register || m_form.mode == TemplateDialogMode::Modify;
        for (const UINT id : {res::kTemplateNameId, res::kTemplateExcludedId, res::kTemplateUseLinesId,
                              res::kTemplateNoAdjustId})
            enable(id, editable);
        fillNames();
        refresh();
    }
    // The selected field's attributes as the user changes them.
    afx_msg void OnAreaType() {
        editField([](FldAttr& a, int at) { a.areaType = static_cast<std::uint8_t>(kAreaTypes[at].value); },
                  res::kTemplateAreaTypeId);
    }
    afx_msg void OnColumns() {
        editField(
            [](FldAttr& a, int at) {
                // Both flag bytes get the same value; showAttributes reads the second one back to
                // tell one column from several.
                a.direction = kColumnChoices[at].direction;
                a.directionFlag = kColumnChoices[at].single;
                a.directionFlag2 = kColumnChoices[at].single;
            },
            res::kTemplateColumnsId);
    }
    afx_msg void OnLanguage() {
        editField(
            [](FldAttr& a, int at) {
                // Japanese with English or European words is Japanese with
                // its mixed byte set, as the program's own areas hold it.
                a.language = static_cast<std::int16_t>(at <= 1 ? at : at == kLanguageMixedEntry ? kLanguageJapanese
                                                                                               : at + kLanguageEntryToCode);
                // Entries 0 and 1 are stored as their own number, entry 2 as Japanese with this
                // byte set and entry 3 as 3 + 999 = 1002. Choosing any other entry clears the
                // byte.
                a.mixedEuropean = at == kLanguageMixedEntry ? 1 : 0;
                // Clears two options whose controls showAttributes disables for languages other
                // than Japanese, where the user could no longer switch them off.
                if (a.language == kLanguageEnglish) {
                    a.outputBlanks = 0;
                    a.deleteRuby = 0;
                }
            },
            res::kTemplateLanguageId);
    }
    afx_msg void OnMixing() {
        editField([](FldAttr& a, int at) { a.mixingGrade = static_cast<std::uint8_t>(kMixingGrades[at].value); },
                  res::kTemplateMixingId);
    }
    afx_msg void OnLineFeed() {
        editField(
            [](FldAttr& a, int at) {
                a.lineFeedMode = static_cast<std::uint8_t>(kLineFeeds[at].value);
                // Blanks are offered only for the other two modes, so the option is cleared along
                // with its control.
                if (a.lineFeedMode == 0) a.outputBlanks = 0;
            },
            res::kTemplateLineFeedId);
    }
    afx_msg void OnRuby() {
        editField(
            [](FldAttr& a, int at) {
                a.deleteRuby = kRubyChoices[at].deleteRuby;
                a.insertRuby = kRubyChoices[at].insertRuby;
            },
            res::kTemplateRubyId);
    }
    afx_msg void OnRuledLines() {
        // Reads all four boxes whichever was clicked, so the stored bytes match the dialog as a
        // whole.
        editField([this](FldAttr& a, int) {
            // Checked: the layout decides (0); unchecked: the rules as set (1).
            const auto unchecked = [this](UINT id) {
                return static_cast<std::uint8_t>(IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED ? 0 : 1);
            };
            a.layoutOpt1 = a.layoutChoice1 = unchecked(res::kTemplateAutoLinesId);
            a.layoutOpt2 = a.layoutChoice2 = unchecked(res::kTemplateHorizontalLinesId);
            a.layoutOpt3 = unchecked(res::kTemplateVerticalLinesId);
            // This field is wider than a byte and only its low byte holds the choice; the upper
            // bits are kept, so 0x0100 with the box unchecked becomes 0x0101.
            a.layoutChoice3 = static_cast<std::int16_t>((a.layoutChoice3 & ~0xFF) | a.layoutOpt3);
            a.noCellMerge = unchecked(res::kTemplateCellMergeId);
        });
    }
    // Message map handlers take no arguments, so the box's id is built into a handler of its own.
    template <UINT id>
    void OnBox() {
        OnByteBox(id);
    }
    void OnByteBox(UINT id) {
        const auto* box = std::find_if(std::begin(kByteBoxes), std::end(kByteBoxes),
                                       [&](const ByteBox& b) { return b.id == id; });
        if (box == std::end(kByteBoxes)) return;
        // No list belongs to a check box, so the entry index passed in is unused.
        editField([&](FldAttr& a, int) {
            a.*(box->byte) = IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED ? 1 : 0;
        });
    }
    // The callback is called only with a field selected; the controls are reloaded either way.
    afx_msg void OnKinds() {
        if (selected() != nullptr && m_form.changeKinds != nullptr) m_form.changeKinds(m_form, GetSafeHwnd());
        showAttributes();
    }
    afx_msg void OnAction() {
        take();
        if (m_form.act != nullptr) m_form.act(m_form, GetSafeHwnd());
        fillNames();
        refresh();
        // Shown on the page: the dialog makes room for the page the first time.
        if (m_form.mode != TemplateDialogMode::Read || !m_form.confirmable) return;
        enable(res::kTemplateCollapseId, true);
        // The stored height is 0 until the first fold, so the dialog folds by itself only once. If
        // the user unfolds it, later actions leave it open.
        if (m_fullHeight == 0) setCollapsed(true);
    }
    afx_msg void OnCollapse() { setCollapsed(!m_collapsed); }

    DECLARE_MESSAGE_MAP()

private:
    void show(UINT id, bool visible) {
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    }
    void enable(UINT id, bool enabled) {
        if (CWnd* w = GetDlgItem(static_cast<int>(id))) w->EnableWindow(enabled ? TRUE : FALSE);
    }
    // Folded: only the part above the row of the 1003 button shows ("▼▼"
    // unfolds it); unfolded: the whole dialog ("▲▲" folds it).
    void setCollapsed(bool collapsed) {
        QWidget* dialog = widget();
        CWnd* row = GetDlgItem(res::kTemplateNextId);
        if (dialog == nullptr || row == nullptr || row->widget() == nullptr) return;
        // The full height has to be noted before the first fold changes it.
        if (m_fullHeight == 0) m_fullHeight = dialog->height();
        const int height = collapsed ? row->widget()->y() : m_fullHeight;
        dialog->setFixedHeight(height);
        m_collapsed = collapsed;
        SetDlgItemText(res::kTemplateCollapseId, collapsed ? "▼▼" : "▲▲");
    }
    // Turns the current slot into its place in the name list: with slots 2, 5 and 9, slot 5 is at
    // place 1. It is -1 when the slot is not listed.
    int position() const {
        const auto at = std::find_if(m_form.names.begin(), m_form.names.end(),
                                     [&](const auto& n) { return n.first == m_form.slot; });
        return at == m_form.names.end() ? -1 : static_cast<int>(at - m_form.names.begin());
    }
    void fillNames() {
        auto* list = static_cast<CComboBox*>(GetDlgItem(res::kTemplateNamesId));
        if (list == nullptr) return;
        list->ResetContent();
        for (const auto& [slot, name] : m_form.names) list->AddString(name.c_str());
        // A position of -1 leaves the list without a selection.
        list->SetCurSel(position());
    }
    // Makes the template at list position index current, writing pending
    // changes of the one shown first in modify mode.
    void choose(int index) {
        // Covers steps past either end, a list without selection and the template already shown.
        // Nothing is stored or loaded then.
        if (index < 0 || index >= static_cast<int>(m_form.names.size()) || index == position()) {
            refresh();
            return;
        }
        // Has to come before accept, which works on the form and not on the controls.
        take();
        if (m_form.mode == TemplateDialogMode::Modify && m_form.accept != nullptr &&
            !m_form.accept(m_form, GetSafeHwnd())) {
            refresh();
            return;
        }
        // The slot changes only after the old template was accepted, since accept still has to
        // find the old slot in the form.
        m_form.slot = m_form.names[static_cast<std::size_t>(index)].first;
        if (m_form.show != nullptr) m_form.show(m_form, GetSafeHwnd());
        fillNames();
        refresh();
    }
    // The form's state into the controls.
    void refresh() {
        // The reverse of take: it overwrites the controls, so edits that should survive have to be
        // taken into the form first.
        SetDlgItemText(res::kTemplateCountId, std::to_string(m_form.liveCount).c_str());
        SetDlgItemText(res::kTemplateNameId, m_form.name.c_str());
        CheckDlgButton(res::kTemplateExcludedId, m_form.excluded ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(res::kTemplateUseLinesId, m_form.useTemplateLines ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(res::kTemplateNoAdjustId, m_form.noAdjustment ? BST_CHECKED : BST_UNCHECKED);
        const int at = position();
        const bool any = !m_form.names.empty();
        enable(res::kTemplateNamesId, any && m_form.mode != TemplateDialogMode::Match);
        // There is a previous template only from place 1 on, and a next one only before the last
        // place. Matching has no list to step through and goes by confirmable.
        enable(res::kTemplatePreviousId, any && at > 0 && m_form.mode != TemplateDialogMode::Match);
        // "次候補" once a template has been matched.
        enable(res::kTemplateNextId, m_form.mode == TemplateDialogMode::Match
                                         ? m_form.confirmable
                                         : any && at + 1 < static_cast<int>(m_form.names.size()));
        enable(res::kTemplateActionId, any);
        enable(IDOK, m_form.confirmable);
        showAttributes();
        m_previewWindow.Invalidate();
    }
    // Counts from 1 as the preview does. A selectedField of 0 or past the end gives null, which
    // callers must handle.
    Fld* selected() const {
        if (m_form.previewFields == nullptr) return nullptr;
        int position = 0;
        for (Fld* f = m_form.previewFields->next; f != m_form.previewFields; f = f->next)
            if (++position == m_form.selectedField) return f;
        return nullptr;
    }
    bool attributesEditable() const {
        return m_form.mode == TemplateDialogMode::Register ||
               (m_form.mode == TemplateDialogMode::Modify && !m_form.names.empty());
    }
    CComboBox* list(UINT id) { return static_cast<CComboBox*>(GetDlgItem(static_cast<int>(id))); }
    void check(UINT id, bool checked) { CheckDlgButton(static_cast<int>(id), checked ? BST_CHECKED : BST_UNCHECKED); }
    // The lists whose entries do not depend on the field.
    void fillAttributeLists() {
        if (CComboBox* types = list(res::kTemplateAreaTypeId))
            for (const ListEntry& e : kAreaTypes) types->AddString(e.text);
        if (CComboBox* languages = list(res::kTemplateLanguageId)) {
            // The order must match languageEntry and OnLanguage, which treat 0, 1 and 2 as these
            // three entries.
            languages->AddString("日本語");
            languages->AddString("英語");
            languages->AddString(m_form.europeanLanguages ? "日本語(欧文混在)" : "日本語(英語混在)");
            if (m_form.europeanLanguages)
                for (const char* name : kEuropeanLanguageNames) languages->AddString(name);
        }
        if (CComboBox* ruby = list(res::kTemplateRubyId))
            for (const RubyEntry& e : kRubyChoices) ruby->AddString(e.text);
        if (CComboBox* mixing = list(res::kTemplateMixingId))
            for (const ListEntry& e : kMixingGrades) mixing->AddString(e.text);
    }
    // A list refilled with the first count entries of texts.
    template <class Entry, std::size_t N>
    void refill(UINT id, const Entry (&entries)[N], int count) {
        CComboBox* box = list(id);
        // The entries are the first count of one fixed table, so the same count means the same
        // contents and the list is left alone.
        if (box == nullptr || box->GetCount() == count) return;
        box->ResetContent();
        for (int i = 0; i < count; ++i) box->AddString(entries[i].text);
    }
    // The selected field's attributes into the controls, each enabled as
    // the field's area type and language allow.
    void showAttributes() {
        Fld* field = selected();
        const bool editable = attributesEditable() && field != nullptr;
        SetDlgItemText(res::kTemplateFieldNumberId, field != nullptr ? std::to_string(m_form.selectedField).c_str() : "");
        if (field == nullptr) {
            // Without a selected field there is nothing to show or change, so the whole group is
            // disabled.
            for (const UINT id : kAttributeIds) enable(id, false);
            SetDlgItemText(res::kTemplateKindsTextId, "");
            return;
        }
        FldAttr& a = field->attr;
        // Without the European entries such a language is read as English.
        if (!m_form.europeanLanguages && a.language > kLanguageEuropeanBase) a.language = kLanguageEnglish;
        const bool japanese = a.language == kLanguageJapanese;
        const std::uint8_t type = a.areaType;
        const auto typeAt = std::find_if(std::begin(kAreaTypes), std::end(kAreaTypes),
                                         [&](const ListEntry& e) { return e.value == type; });
        // An area type without an entry shows as the first one, automatic.
        list(res::kTemplateAreaTypeId)->SetCurSel(typeAt == std::end(kAreaTypes) ? 0 : static_cast<int>(typeAt - std::begin(kAreaTypes)));
        list(res::kTemplateLanguageId)->SetCurSel(languageEntry(a));
        // Must come before the entry is selected, as refilling drops the selection.
        refill(res::kTemplateColumnsId, kColumnChoices,
               japanese ? static_cast<int>(std::size(kColumnChoices)) : kColumnChoicesOtherThanJapanese);
        // Number of the entry in kColumnChoices: 1 and 2 are horizontal with one or several
        // columns, 3 and 4 the same for vertical, 0 automatic. A vertical field in another
        // language shows as horizontal, since its list ends at entry 2. A flag other than 0 or 1
        // gives 0.
        int columns = 0;
        if (a.direction == kDirectionHorizontal || (a.direction == kDirectionVertical && !japanese))
            columns = a.directionFlag2 == 1 ? 1 : a.directionFlag2 == 0 ? 2 : 0;
        else if (a.direction == kDirectionVertical)
            columns = a.directionFlag2 == 1 ? 3 : a.directionFlag2 == 0 ? 4 : 0;
        list(res::kTemplateColumnsId)->SetCurSel(columns);
        refill(res::kTemplateLineFeedId, kLineFeeds,
               japanese ? static_cast<int>(std::size(kLineFeeds)) : kLineFeedsOtherThanJapanese);
        list(res::kTemplateLineFeedId)->SetCurSel(a.lineFeedMode);
        // Deleting outranks inserting when both bytes are set.
        list(res::kTemplateRubyId)->SetCurSel(a.deleteRuby == 1 ? 0 : a.insertRuby == 1 ? 1 : 2);
        // A stored grade outside 1 to 3 shows as the nearest one: 0 shows as 1 and 5 as 3.
        list(res::kTemplateMixingId)->SetCurSel(std::clamp<int>(a.mixingGrade, 1, 3) - 1);
        SetDlgItemText(res::kTemplateKindsTextId, kindsText(a.charKinds[0]).c_str());
        // Inverted as in OnRuledLines: a stored 0 means the box is checked.
        check(res::kTemplateAutoLinesId, a.layoutOpt1 == 0);
        check(res::kTemplateHorizontalLinesId, a.layoutOpt2 == 0);
        check(res::kTemplateVerticalLinesId, a.layoutOpt3 == 0);
        check(res::kTemplateCellMergeId, a.noCellMerge == 0);
        for (const ByteBox& b : kByteBoxes) check(b.id, a.*(b.byte) == 1);

        const bool figure = type == kAreaFigure;
        const bool tableOrAuto = type == kAreaTable || type == kAreaAuto;
        const bool textLike = type == kAreaText || type == kAreaTextWithFigures;
        // Sets the whole group first; the lines below then narrow single controls, so they must
        // come after it.
        for (const UINT id : kAttributeIds) enable(id, editable && !figure);
        // Stays available for a figure, as it is the only way to turn the field into another type.
        enable(res::kTemplateAreaTypeId, editable);
        // The calls below do not test editable or figure and would enable controls that must stay
        // off.
        if (!editable || figure) return;
        enable(res::kTemplateMixingId, japanese && a.mixedEuropean != 0);
        // The single rule boxes matter only once the automatic box is unchecked, which stores a 1
        // in layoutChoice1.
        enable(res::kTemplateHorizontalLinesId, a.layoutChoice1 != 0 && tableOrAuto);
        enable(res::kTemplateVerticalLinesId, a.layoutChoice1 != 0 && tableOrAuto);
        enable(res::kTemplateAutoLinesId, !textLike);
        // Matches OnLineFeed, which clears the option when it chooses mode 0.
        enable(res::kTemplateBlanksId, a.lineFeedMode > 0 && japanese);
        enable(res::kTemplateRubyId, japanese && type != kAreaTable);
        enable(res::kTemplateKindsTextId, japanese);
        enable(res::kTemplateKindsChangeId, japanese);
        enable(res::kTemplateTouchingLinesId, tableOrAuto);
        // Needs at least one of the three rule boxes checked: with all three bytes at 1 it is
        // disabled.
        enable(res::kTemplateCellMergeId, tableOrAuto && !(a.layoutOpt1 && a.layoutOpt2 && a.layoutOpt3));
        enable(res::kTemplateUnderlinesId, type == kAreaAuto || textLike);
        // Dotted lines inside cells can be chosen only while dotted lines of the same direction
        // are on.
        enable(res::kTemplateHDottedCellsId, a.hDottedLines == 1);
        enable(res::kTemplateVDottedCellsId, a.vDottedLines == 1);
    }
    // Changes the selected field by change (with the chosen entry of list
    // id, when given) and has the change stored; a change that cannot be
    // stored is undone.
    template <class Change>
    void editField(Change change, UINT id = 0) {
        Fld* field = selected();
        if (field == nullptr) return;
        int at = 0;
        if (id != 0) {
            CComboBox* box = list(id);
            // A missing list or one without a selection gives -1 and changes nothing, so the
            // change functions can use the index directly on their tables.
            at = box != nullptr ? box->GetCurSel() : -1;
            if (at < 0) return;
        }
        // A copy of all attributes, because one change may touch several of them, as OnLanguage
        // does.
        const FldAttr before = field->attr;
        change(field->attr, at);
        // The field already holds the new values when the callback runs, so it can store them from
        // the form.
        if (m_form.fieldChanged != nullptr && !m_form.fieldChanged(m_form, GetSafeHwnd())) field->attr = before;
        // Runs after an undo too, which puts the old values back into the controls; after a change
        // it also updates which controls are enabled.
        showAttributes();
        m_previewWindow.Invalidate();
    }
    // The controls into the form.
    void take() {
        CString name;
        GetDlgItemText(res::kTemplateNameId, name);
        m_form.name = static_cast<const char*>(name);
        m_form.excluded = IsDlgButtonChecked(res::kTemplateExcludedId) == BST_CHECKED;
        m_form.useTemplateLines = IsDlgButtonChecked(res::kTemplateUseLinesId) == BST_CHECKED;
        m_form.noAdjustment = IsDlgButtonChecked(res::kTemplateNoAdjustId) == BST_CHECKED;
    }

    TemplateForm& m_form;
    TemplatePreview m_preview;
    // Initialised before the constructor's body registers this dialog's own preview, so it still
    // gets the enclosing dialog's preview, or null.
    TemplatePreview* m_outerPreview = openPreview;
    // Also tells whether the dialog was ever folded: 0 means not yet.
    int m_fullHeight = 0;  // the unfolded dialog's height, once folded
    bool m_collapsed = false;
    // Declared after the preview: the window goes first.
    CWnd m_previewWindow;
};

BEGIN_MESSAGE_MAP(TemplateBox, CDialog)
    ON_CBN_SELCHANGE(res::kTemplateNamesId, OnNameChosen)
    ON_CBN_SELCHANGE(res::kTemplateReductionId, OnReductionChosen)
    ON_BN_CLICKED(res::kTemplatePreviousId, OnPrevious)
    ON_BN_CLICKED(res::kTemplateNextId, OnNext)
    ON_BN_CLICKED(res::kTemplateActionId, OnAction)
    ON_BN_CLICKED(res::kTemplateCollapseId, OnCollapse)
    ON_BN_CLICKED(res::kTemplateChangeFolderId, OnChangeFolder)
    ON_CBN_SELCHANGE(res::kTemplateAreaTypeId, OnAreaType)
    ON_CBN_SELCHANGE(res::kTemplateColumnsId, OnColumns)
    ON_CBN_SELCHANGE(res::kTemplateLanguageId, OnLanguage)
    ON_CBN_SELCHANGE(res::kTemplateMixingId, OnMixing)
    ON_CBN_SELCHANGE(res::kTemplateLineFeedId, OnLineFeed)
    ON_CBN_SELCHANGE(res::kTemplateRubyId, OnRuby)
    ON_BN_CLICKED(res::kTemplateAutoLinesId, OnRuledLines)
    ON_BN_CLICKED(res::kTemplateHorizontalLinesId, OnRuledLines)
    ON_BN_CLICKED(res::kTemplateVerticalLinesId, OnRuledLines)
    ON_BN_CLICKED(res::kTemplateCellMergeId, OnRuledLines)
    ON_BN_CLICKED(res::kTemplateHDottedId, OnBox<res::kTemplateHDottedId>)
    ON_BN_CLICKED(res::kTemplateVDottedId, OnBox<res::kTemplateVDottedId>)
    ON_BN_CLICKED(res::kTemplateHDottedCellsId, OnBox<res::kTemplateHDottedCellsId>)
    ON_BN_CLICKED(res::kTemplateVDottedCellsId, OnBox<res::kTemplateVDottedCellsId>)
    ON_BN_CLICKED(res::kTemplateTouchingLinesId, OnBox<res::kTemplateTouchingLinesId>)
    ON_BN_CLICKED(res::kTemplateUnderlinesId, OnBox<res::kTemplateUnderlinesId>)
    ON_BN_CLICKED(res::kTemplateBlanksId, OnBox<res::kTemplateBlanksId>)
    ON_BN_CLICKED(res::kTemplateKindsChangeId, OnKinds)
END_MESSAGE_MAP()

class TemplateExportBox : public CDialog {
public:
    // The form is held by reference and carries the choices back to the caller.
    TemplateExportBox(CWnd* parent, TemplateExportForm& form)
        : CDialog(res::templateExportBox(), parent), m_form(form) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        showSource();
        return TRUE;
    }
    void OnOK() override {
        // The form is brought up to date from the controls before accept judges it; a refusal
        // leaves the dialog open.
        take();
        if (m_form.accept == nullptr || m_form.accept(m_form, GetSafeHwnd())) CDialog::OnOK();
    }
    // OK is possible while a destination is named and a template chosen.
    afx_msg void update() {
        // Works from the controls, so the form's destination and choice are always replaced by
        // what the dialog shows at the moment.
        take();
        if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!m_form.destination.empty() && !m_form.chosen.empty());
    }

    afx_msg void OnBrowseSource() {
        std::string folder = m_form.source;
        // The source names a file, so the browser starts in its folder: "/data/t/index" becomes
        // "/data/t". Without a slash the text is used whole.
        if (const auto cut = folder.find_last_of('/'); cut != std::string::npos) folder.resize(cut);
        const std::string chosen = browseFolder(GetSafeHwnd(), kExportFolderTitle, folder);
        if (chosen.empty() || m_form.changeSource == nullptr || !m_form.changeSource(m_form, GetSafeHwnd(), chosen.c_str()))
            return;
        // The new source has other templates, so the list is rebuilt and the former choice
        // dropped.
        showSource();
    }
    afx_msg void OnBrowseDestination() {
        const std::string chosen = browseFolder(GetSafeHwnd(), kExportFolderTitle, {});
        if (!chosen.empty() && m_form.chooseDestination != nullptr &&
            m_form.chooseDestination(m_form, GetSafeHwnd(), chosen.c_str()))
            SetDlgItemText(res::kExportDestinationId, m_form.destination.c_str());
        // Reads the destination back from its control, so the text has to be set before this. It
        // runs after a cancelled choice as well.
        update();
    }

    DECLARE_MESSAGE_MAP()

private:
    // The source store's index and its templates, none chosen.
    void showSource() {
        SetDlgItemText(res::kExportSourceId, m_form.source.c_str());
        if (auto* list = static_cast<CListBox*>(GetDlgItem(res::kExportNamesId))) {
            list->ResetContent();
            for (const auto& [slot, name] : m_form.names) list->AddString(name.c_str());
        }
        // Nothing is chosen in the refilled list, so this also disables OK until the user picks a
        // template.
        update();
    }
    void take() {
        CString destination;
        GetDlgItemText(res::kExportDestinationId, destination);
        m_form.destination = static_cast<const char*>(destination);
        // Holds places in the list, not slots, and is rebuilt from scratch so that deselected
        // templates drop out.
        m_form.chosen.clear();
        if (auto* list = static_cast<CListBox*>(GetDlgItem(res::kExportNamesId)))
            for (int i = 0; i < list->GetCount(); ++i)
                if (list->GetSel(i) > 0) m_form.chosen.push_back(i);
    }

    TemplateExportForm& m_form;
};

BEGIN_MESSAGE_MAP(TemplateExportBox, CDialog)
    ON_LBN_SELCHANGE(res::kExportNamesId, update)
    ON_EN_CHANGE(res::kExportDestinationId, update)
    ON_BN_CLICKED(res::kExportBrowseSourceId, OnBrowseSource)
    ON_BN_CLICKED(res::kExportBrowseDestinationId, OnBrowseDestination)
END_MESSAGE_MAP()

}  // namespace

LRESULT templatePreviewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Without an open template dialog there is no preview to draw the window, so it gets the
    // default handling.
    CWnd* shown = CWnd::FromHandle(window);
    if (openPreview == nullptr || shown == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return openPreview->handle(*shown, message, wParam, lParam);
}

// Returns 1 for OK and 0 for any other end. The form must not be null; the user's entries come
// back in it.
int runTemplateBox(HWND parent, TemplateForm* form) {
    TemplateBox box(CWnd::FromHandle(parent), *form);
    return box.DoModal() == IDOK ? 1 : 0;
}

int runTemplateExportBox(HWND parent, TemplateExportForm* form) {
    TemplateExportBox box(CWnd::FromHandle(parent), *form);
    return box.DoModal() == IDOK ? 1 : 0;
}

void chooseFolder(HWND owner, const char* title, const char* start, char* chosen, int capacity) {
    // With no room for even the terminating zero, nothing is written.
    if (chosen == nullptr || capacity <= 0) return;
    const std::string folder = browseFolder(owner, title, start != nullptr ? start : "");
    // Cancelling writes an empty string. A path that is too long is cut to capacity - 1
    // characters: with a capacity of 8, "/data/templates" becomes "/data/t".
    std::snprintf(chosen, static_cast<std::size_t>(capacity), "%s", folder.c_str());
}

}  // namespace ostrane::onscreen
