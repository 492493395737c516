// Drawing the recognition areas from their state: frames, tints, selection
// handles, number labels with their icons, the tracking frame and the
// separators of the layout result. Marks use the NOT-XOR mix, as a mark
// drawn over the page inverts what lies beneath it.
#include <map>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "base/vocabulary.h"  // for engine modes
#include "ui/picture/area_engine.h"
#include "ui/color_ref.h"
#include "ui/picture/area_list.h"
#include "ui/picture/picture_view_host.h"
#include "ui/picture/recg_area.h"

namespace varnel::picture {

namespace {

// Colours as the system keeps them (0x00BBGGRR).
using ColorRef = unsigned;
// Byte order puts red lowest, so 0x0000FF is red and 0xFF0000 blue. Under the NOT-XOR mix a colour
// shows as itself on white and as its complement on black; black as a source inverts the page and
// white leaves it unchanged.
constexpr ColorRef kTextWithFiguresFrame = 0x00FFFF;
constexpr ColorRef kTextFrame = 0x00FF00;
constexpr ColorRef kRedFrame = 0x0000FF;  // separators and figures
constexpr ColorRef kTableFrame = 0xFF0000;
constexpr ColorRef kExcludedFrame = 0x7F7F7F;
constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kInvalidAreaFrame = 0x404040;
// Tints go over the page in the mix: white paper takes the tint, while black ink under 0x7FFF7F
// turns into 0x800080 and stays readable.
constexpr ColorRef kTextTint = 0x7FFF7F;
constexpr ColorRef kTableTint = 0xFFFF00;
constexpr ColorRef kFigureTint = 0x7F7FFF;
constexpr ColorRef kOtherTint = 0xDFDFDF;
constexpr ColorRef kHandleInvalidMode = 0x7F7F7F;
constexpr ColorRef kLabelText = 0xFF0000;
constexpr ColorRef kLabelBackground = 0xFFFFFF;
constexpr ColorRef kLabelBox = 0xC07FC0;
constexpr ColorRef kLayoutSeparator = 0xC0C000;
constexpr ColorRef kRubberBand = 0xC0C0C0;
constexpr ColorRef kRenumberGiven = 0x0000FF;
constexpr ColorRef kRenumberPending = 0xFF0000;

constexpr int kHandleSize = 5;   // pixels
constexpr int kIconSize = 20;    // pixels, one icon of the label
constexpr int kFigureIconRoom = 1 * kIconSize;
constexpr int kAreaIconRoom = 3 * kIconSize;
// Label font: 32 / r + 10 pixels high.
constexpr int kLabelFontBase = 32;
// The division truncates: a reduction of 1 gives 42 pixels, 4 gives 18, and above 32 the height
// stays at 10.
constexpr int kLabelFontExtra = 10;

ColorRef laidOutFrameColour(std::uint8_t type) {
    switch (type) {
    case kAreaTextWithFigures: return kTextWithFiguresFrame;
    case kAreaText: return kTextFrame;
    case kAreaDrawnLine:
    case kAreaFigure: return kRedFrame;
    case kAreaTable: return kTableFrame;
    case kAreaExcluded: return kExcludedFrame;
    default: return kBlack;
    }
}

ColorRef tintColour(std::uint8_t type) {
    switch (type) {
    case kAreaText: return kTextTint;
    case kAreaTable: return kTableTint;
    case kAreaFigure: return kFigureTint;
    default: return kOtherTint;
    }
}

// The frame tells whether an area is laid out: two pixels in the colour of its type if so,
// otherwise one pixel, black except for figures.
QPen framePen(const Fld* area) {
    if (area->laidOut == 1) return QPen(QColorOfColorRef(laidOutFrameColour(area->attr.areaType)), 2);
    return QPen(QColorOfColorRef(area->attr.areaType == kAreaFigure ? kRedFrame : kBlack), 1);
}

// Outline of a view rectangle with exclusive right and bottom edges.
void outline(QPainter& p, const RECT& r) {
    p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

// QRect built from two points includes both corners, so one is taken off the exclusive right and
// bottom edges; left 10 and right 50 fill 40 columns.
QRect fillRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// Icon indices of the label.
constexpr int kIconText = 1, kIconTable = 2, kIconFigure = 3, kIconTextWithFigures = 4;
constexpr int kIconManyLanguages = 21, kIconDirectionAuto = 22, kIconHorizontalSingle = 23;
constexpr int kIconAsianBase = 54, kIconMixedEuropean = 58;
constexpr int kLanguageIconOffset = 7;     // Japanese 0 -> 7, English 1 -> 8
constexpr int kServerLanguageOffset = 992; // 1001..1012 -> 9..20

int typeIcon(std::uint8_t type) {
    switch (type) {
    case kAreaText: return kIconText;
    case kAreaTable: return kIconTable;
    case kAreaFigure: return kIconFigure;
    case kAreaTextWithFigures: return kIconTextWithFigures;
    default: return 0;
    }
}

// The order of the tests decides. The Asian engine mode overrides the area's own language, with
// asianLanguage 1 to 3 reaching glyphs 55 to 57. Otherwise codes above 1012 share one icon, 1001
// to 1012 map down (1005 - 992 = 13), and mixedEuropean counts for language 0 alone.
int languageIcon(const FldAttr& a, int engineMode, int asianLanguage) {
    if (engineMode == kAsianEngineMode) return kIconAsianBase + asianLanguage;
    const int c = a.language;
    if (c > 1012) return kIconManyLanguages;
    if (c >= 1001) return c - kServerLanguageOffset;
    if (c == 0 && a.mixedEuropean) return kIconMixedEuropean;
    return c + kLanguageIconOffset;
}

// Directions 0 and 1 take a pair of icons each, 23/24 and 25/26, the lower one when directionFlag
// is set; other values show the automatic icon.
int directionIcon(const FldAttr& a) {
    if (a.direction == 0) return a.directionFlag ? kIconHorizontalSingle : kIconHorizontalSingle + 1;
    if (a.direction == 1) return a.directionFlag ? kIconHorizontalSingle + 2 : kIconHorizontalSingle + 3;
    return kIconDirectionAuto;
}

// The glyph each icon shows.
QString iconGlyph(int index) {
    static const std::map<int, const char*> glyphs = {
        {kIconText, "文"}, {kIconTable, "表"}, {kIconFigure, "図"}, {kIconTextWithFigures, "混"},
        {7, "日"}, {8, "E"}, {kIconManyLanguages, "多"}, {kIconDirectionAuto, "自"}, {23, "→"}, {24, "⇉"},
        {25, "↓"}, {26, "⇊"}, {55, "简"}, {56, "繁"}, {57, "한"}, {kIconMixedEuropean, "欧"}};
    const auto found = glyphs.find(index);
    if (found != glyphs.end()) return QString::fromUtf8(found->second);
    // Indices without a glyph show a number counted from the language offset, so code 1001, icon
    // 9, reads "2". A new icon needs an entry in the map or it falls through to here.
    return QString::number(index - kLanguageIconOffset);
}

// Each icon is painted on first use and kept for later paints. The returned reference stays valid
// as the cache grows, because std::map does not move its elements.
const QPixmap& iconPixmap(int index) {
    static std::map<int, QPixmap> cache;
    auto found = cache.find(index);
    if (found != cache.end()) return found->second;
    QPixmap pixmap(kIconSize, kIconSize);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 160));
    // A one-pixel outline covers one column and row more than the given size, hence the minus one
    // to keep it inside the pixmap.
    p.drawRect(0, 0, kIconSize - 1, kIconSize - 1);
    QFont font;
    font.setPixelSize(13);
    p.setFont(font);
    p.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter, iconGlyph(index));
    // Painting must end before the pixmap is copied into the cache, so that no painter is still
    // active on it.
    p.end();
    return cache.emplace(index, pixmap).first->second;
}

QFont labelFont(int reduction) {
    QFont font;
    font.setFamilies({QString::fromUtf8("ＭＳ 明朝"), "IPAMincho", "IPAexMincho", "Noto Serif CJK JP"});
    font.setPixelSize(kLabelFontBase / reduction + kLabelFontExtra);
    return font;
}

}  // namespace

// Uses the same font as numbers(), so the label boxes fit the text drawn in them. Negative
// leading, which some fonts report, counts as zero.
CRecgArea::LabelMetrics CRecgArea::labelMetrics() const {
    const QFontMetrics metrics(labelFont(m_reduction));
    return {metrics.height() + std::max(0, metrics.leading()) + 2, metrics.averageCharWidth()};
}

// Draws the marks of one CRecgArea; a friend so that it reads the state as it is.
class AreaPainter {
public:
    AreaPainter(const CRecgArea& areas, QPainter& p) : a(areas), p(p) {}

    // Sets the mix that the marks rely on and restores the caller's painter state at the end. The
    // tracking frame and the separators do not depend on the list having areas, so a first area
    // being drawn on an empty page is visible.
    void draw() {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        if (a.m_dragging) trackFrame();
        if (a.HasFields()) {
            frames();
            // Handles and selection tints are left out during a drag; frames() drops the tint of
            // the current area for the same time.
            if (!a.m_dragging) selectionMarks();
            numbers();
        }
        separators();
        p.restore();
    }

private:
    RECT view(const Fld* f) const { return a.viewRect(f); }

    // Picks the pen by what is being dragged. The grey band for Shift applies outside layout mode
    // and must be tested first, since plain area drawing would otherwise fall to the last branch.
    void trackFrame() {
        const bool templateMode = !a.m_view.host().isLayoutMode();
        QPen pen;
        if (templateMode && a.m_drawMode == kDrawAreas && a.m_modifier == kModifierShift) {
            pen = QPen(QColorOfColorRef(kRubberBand), 1);
        } else if (a.m_drawMode == kDrawInvalidAreas) {
            pen = QPen(QColorOfColorRef(kBlack), 1, Qt::DotLine);
        } else if (a.m_drawMode == kDrawSeparators) {
            pen = QPen(QColorOfColorRef(kLayoutSeparator), 1, Qt::DotLine);
        } else {
            // The frame looks like the current area's own frame; with no current area it takes the
            // type new areas would get from m_record.
            const std::uint8_t type = a.m_current ? a.m_current->attr.areaType : a.m_record.areaType;
            const bool laidOut = a.m_current && a.m_current->laidOut == 1;
            pen = laidOut ? QPen(QColorOfColorRef(laidOutFrameColour(type)), 2)
                          : QPen(QColorOfColorRef(type == kAreaFigure ? kRedFrame : kBlack), 1);
        }
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const RECT& t = a.m_track;
        if (a.m_drawMode == kDrawSeparators) {
            // A separator runs from corner to corner, so its ends are kept as dragged; sorting
            // them would change the slope of the line.
            p.drawLine(t.left, t.top, t.right, t.bottom);
        } else {
            // A drag may run up or left, so the corners are sorted before outline() takes one off
            // the right and bottom: (50,40) to (10,20) becomes 10,20,50,40.
            RECT n{std::min(t.left, t.right), std::min(t.top, t.bottom), std::max(t.left, t.right),
                   std::max(t.top, t.bottom)};
            outline(p, n);
        }
    }

    // Fills the area except its invalid areas, which are cut out of the clip. In the mix a second
    // fill with the same colour restores the page, so an area must be tinted once per paint.
    void tint(const Fld* area, ColorRef c) {
        p.save();
        QPainterPath clip;
        clip.addRect(fillRect(view(area)));
        forEachArea(area->exclusions, [&](Fld* invalid) {
            QPainterPath hole;
            hole.addRect(fillRect(view(invalid)));
            clip = clip.subtracted(hole);
        });
        // Intersecting keeps a clip the painter already has, where replacing it would let the tint
        // spill outside; the restore below drops the cut-outs again.
        p.setClipPath(clip, Qt::IntersectClip);
        p.fillRect(fillRect(view(area)), QColorOfColorRef(c));
        p.restore();
    }

    void frames() {
        forEachArea(a.m_list, [&](Fld* area) {
            const bool current = area == a.m_current;
            if (current && !a.m_dragging) tint(area, tintColour(area->attr.areaType));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColorOfColorRef(kInvalidAreaFrame), 1, Qt::DotLine));
            forEachArea(area->exclusions, [&](Fld* invalid) { outline(p, view(invalid)); });
            // The tracking frame marks the current area while it is dragged. Where both coincide,
            // a second stroke with the same pen would cancel the first. The return skips this area
            // and not the rest of the list.
            if (current && a.m_dragging) return;
            p.setPen(framePen(area));
            const RECT v = view(area);
            // For a drawn line the rectangle's corners are the end points, so it is not framed as
            // a box.
            if (area->attr.areaType == kAreaDrawnLine) {
                p.drawLine(v.left, v.top, v.right, v.bottom);
            } else {
                outline(p, v);
            }
        });
    }

    // Places five-pixel squares at the edge middles and corners. With left 100 and right 200 the
    // middle ones cover 148 to 152 and the right ones 196 to 200. The top left corner stands last
    // in the array so that a count of seven leaves it out; keep it there when changing the order.
    void handles(const RECT& v, ColorRef c, bool withTopLeft) {
        const int cx = (v.left + v.right) / 2;
        const int cy = (v.top + v.bottom) / 2;
        const int l = v.left, t = v.top, r = v.right, b = v.bottom;
        const QPoint corners[] = {{cx - 2, t + 1}, {cx - 2, b - 4}, {l + 1, cy - 2}, {r - 4, cy - 2},
                                  {l + 1, b - 4},  {r - 4, t + 1},  {r - 4, b - 4},  {l + 1, t + 1}};
        const int count = withTopLeft ? 8 : 7;
        for (int i = 0; i < count; ++i) p.fillRect(QRect(corners[i], QSize(kHandleSize, kHandleSize)), QColorOfColorRef(c));
    }

    void selectionMarks() {
        // While invalid areas are edited the areas' own handles turn grey, and the black ones go
        // to the chosen invalid area below.
        const ColorRef handle = a.m_drawMode == kDrawInvalidAreas ? kHandleInvalidMode : kBlack;
        forEachArea(a.m_list, [&](Fld* area) {
            if (area->selected != 1 || area->attr.areaType == kAreaDrawnLine) return;
            handles(view(area), handle, false);
            // frames() has already tinted the current area, and tinting it again would wipe the
            // tint out.
            if (area != a.m_current) tint(area, tintColour(area->attr.areaType));
        });
        // The list of invalid areas is circular with a head node, so a head whose next is itself
        // is empty. The null test has to come before that comparison.
        if (a.m_drawMode == kDrawInvalidAreas && a.m_current && a.m_currentInvalid && a.m_current->exclusions &&
            a.m_current->exclusions->next != a.m_current->exclusions) {
            handles(view(a.m_currentInvalid), kBlack, true);
        }
    }

    // Returns the label's corner in image pixels. If an invalid area starts at the area's own top
    // left corner, the label moves to its right edge: area at (100,50), invalid area 100 to 180,
    // label at x 180.
    QPoint labelPos(const Fld* area) const {
        QPoint pos(area->left, area->top);
        forEachArea(area->exclusions, [&](Fld* invalid) {
            if (static_cast<std::int16_t>(invalid->left) == static_cast<std::int16_t>(area->left) &&
                static_cast<std::int16_t>(invalid->top) == static_cast<std::int16_t>(area->top))
                pos.setX(invalid->right);
        });
        return pos;
    }

    // The number shown is the area's place in the list, counted from 1, so reordering the list
    // renumbers the labels. Renumber mode shows them even when numbers are switched off.
    void numbers() {
        const bool renumbering = a.IsRenumberMode();
        if (!a.m_showNumbers && !renumbering) return;
        const QFont font = labelFont(a.m_reduction);
        const QFontMetrics metrics(font);
        const CRecgArea::LabelMetrics m = a.labelMetrics();
        const int r = a.m_reduction;
        const int engineMode = a.m_view.host().engineMode();
        const int asian = a.m_view.host().asianLanguage();
        p.setFont(font);
        int position = 0;
        forEachArea(a.m_list, [&](Fld* area) {
            // Counted before the dragged area is skipped, so the areas after it keep their
            // numbers.
            ++position;
            if (a.m_dragging && area == a.m_current) return;
            const QPoint at = labelPos(area);
            // Image to view, then one pixel inside the frame: left 400 at reduction 4 and scroll
            // 30 gives 100 - 30 + 1 = 71.
            const int x = at.x() / r - a.m_scrollX + 1;
            const int y = at.y() / r - a.m_scrollY + 1;
            // Room for two digits up to 99 and three from 100; an average width of 8 gives 18 or
            // 26 pixels.
            const int w = (position < 100 ? 2 : 3) * m.averageWidth + 2;
            const std::uint8_t type = area->attr.areaType;
            int room = 0;
            if (!renumbering) room = type == kAreaFigure ? kFigureIconRoom : type == kAreaDrawnLine ? 0 : kAreaIconRoom;
            const QString text = QString::asprintf("%2d", position);
            if (renumbering) {
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.setPen(QColorOfColorRef(kBlack));
                p.setBrush(Qt::white);
                p.drawRect(x, y, w - 1, m.height - 1);
                // Places below the counter already have their new number: with the counter at 4,
                // labels 1 to 3 are red and the rest blue.
                p.setPen(QColorOfColorRef(position < a.m_renumberCounter ? kRenumberGiven : kRenumberPending));
            } else {
                p.setPen(QPen(QColorOfColorRef(kBlack), 1));
                p.setBrush(QColorOfColorRef(kLabelBox));
                p.drawRect(x, y, w + room - 1, m.height - 1);
                // The box is mixed with the page, but text and icons are painted opaquely, as the
                // mix would change their colours with whatever lies beneath.
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.setPen(QColorOfColorRef(kLabelText));
            }
            p.setBackgroundMode(Qt::OpaqueMode);
            p.setBackground(QColorOfColorRef(kLabelBackground));
            // drawText takes the baseline, so the ascent is added to the top of the box.
            p.drawText(x + 1, y + 1 + metrics.ascent(), text);
            p.setBackgroundMode(Qt::TransparentMode);
            if (!renumbering && type != kAreaDrawnLine) {
                int iconX = x + w;
                const int first = typeIcon(type);
                // A type without an icon takes no place, and the language and direction icons move
                // left by one.
                if (first != 0) {
                    p.drawPixmap(iconX, y, iconPixmap(first));
                    iconX += kIconSize;
                }
                if (type != kAreaFigure) {
                    p.drawPixmap(iconX, y, iconPixmap(languageIcon(area->attr, engineMode, asian)));
                    p.drawPixmap(iconX + kIconSize, y, iconPixmap(directionIcon(area->attr)));
                }
            }
            // Both branches leave the painter in the opaque mode; the next area's box needs the
            // mix again.
            p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        });
    }

    // Draws the engine's separators over the other marks, converted from image to view pixels.
    // They are painted opaquely, so horizontal and vertical lines do not cancel each other where
    // they cross.
    void separators() {
        Fld* horizontal = nullptr;
        Fld* vertical = nullptr;
        a.m_engine.separators(&horizontal, &vertical);
        const int r = a.m_reduction;
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setPen(QPen(QColorOfColorRef(kLayoutSeparator), 1));
        for (Fld* list : {horizontal, vertical}) {
            forEachArea(list, [&](Fld* s) {
                p.drawLine(s->left / r - a.m_scrollX, s->top / r - a.m_scrollY, s->right / r - a.m_scrollX,
                           s->bottom / r - a.m_scrollY);
            });
        }
    }

    const CRecgArea& a;
    QPainter& p;
};

void CRecgArea::Draw(QPainter& painter) const { AreaPainter(*this, painter).draw(); }

}  // namespace varnel::picture
