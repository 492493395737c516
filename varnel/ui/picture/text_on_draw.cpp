/*
 * Lays the text records of a page out as lines over the page image, draws them, and turns points,
 * keys and characters into caret moves and edits. buildLines derives m_lines from the records and
 * their rectangles, and drawing, caret placing and hit testing all read those lines. They hold
 * record indices, so each edit made here is followed by buildLines and then MoveCaretToChar, in
 * that order. Line boxes and the caret position are kept in image pixels; dividing by m_nZoom and
 * subtracting the scroll offset gives client pixels. The text object is held by plain pointer and
 * is not deleted here.
 */
#include "ui/picture/text_on_draw.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include <QFontMetrics>
#include <QPainter>


namespace varnel::picture {

namespace {

// Error-marked characters are drawn in red (the flags byte other than 0 and 2).
const QColor kDoubtfulColour(255, 0, 0);
constexpr std::uint8_t kFlagsPlain = 0;
constexpr std::uint8_t kFlagsCorrected = 2;
// A line boundary whose direction is unknown keeps the previous line's.
constexpr std::uint8_t kDirectionUnknown = 255;
// Hit testing: the pointer's height around a line's text (the system
// cursor, pixels), and lines of one character grow by this on every side
// (image pixels).
constexpr int kCursorHeight = 32;
constexpr int kSingleCharSlack = 10;
// Caret bar across the line (pixels).
constexpr int kCaretThickness = 2;
// Step past the last character when the font gives no width:
// (average width + leading) x 3 + 5 pixels.
constexpr int kNoWidthFactor = 3;
constexpr int kNoWidthExtra = 5;

// A control record has lead byte 0, so a character whose second byte happens to equal a control
// code is not taken for one.
bool isControl(const TextChar& r, std::uint8_t code) { return r.leadByte == 0 && r.codeByte == code; }

bool isStructure(const TextChar& r) { return isControl(r, kTextLineBoundary) || isControl(r, kTextAreaEnd); }

// The lowest byte is red and the third is blue: 0x0000FF gives pure red, 0xFF0000 pure blue.
QColor colourRef(unsigned c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// SetFont ends in fontAt, which divides by m_nZoom, so that member must already be nonzero when
// the constructor body runs.
CTextOnDraw::CTextOnDraw(const PictureTextFont& font) { SetFont(font); }

// ---- Attach and layout -------------------------------------------------------------

int CTextOnDraw::AttachPage(OverlayText* text) {
    m_text = text;
    if (m_text == nullptr) return 0;
    buildLines();
    recreateFont();
    return 1;
}

// Returns 0 when nothing was attached. The focus state is left alone, so a page attached later can
// show its caret without a new focus event.
int CTextOnDraw::ReleasePage() {
    if (m_text == nullptr) return 0;
    m_text = nullptr;
    m_lines.clear();
    m_nCurItem = 0;
    return 1;
}

int CTextOnDraw::ReloadPage() {
    // The pointer is saved first because ReleasePage clears it. With no page attached, AttachPage
    // gets null and the result is 0.
    OverlayText* text = m_text;
    ReleasePage();
    return AttachPage(text);
}

// For use after the records changed elsewhere. The result is 1 even if the caret finds no place,
// and showing the caret may also request a scroll.
int CTextOnDraw::UpdateLayout(bool showCaret) {
    if (m_text == nullptr) return 0;
    buildLines();
    if (showCaret) MoveCaretToChar(m_text->caret(), true);
    return 1;
}

// Each line takes the records up to and including the next line boundary;
// the last one those up to the end. The box spans the points where the
// line's characters start, so that they can be spread evenly over it.
void CTextOnDraw::buildLines() {
    m_lines.clear();
    m_nCurItem = 0;
    if (m_text == nullptr) return;
    const std::span<const TextChar> records = m_text->records();
    const std::span<const TextRect> rects = m_text->rects();
    const int count = static_cast<int>(records.size());
    const int caret = m_text->caret();
    // A boundary record comes at the end of its line, so its direction applies to the line it
    // closes. Lines before any known direction are horizontal, and the text after the last
    // boundary takes the direction last seen.
    std::uint8_t direction = kLineHorizontal;
    bool areaHasChar = false;
    bool curFound = false;
    OverlayLine line;
    RECT extent{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int largestLeft = INT_MIN, largestTop = INT_MIN;
    const auto finish = [&](int boundary) {
        line.boundaryIndex = boundary;
        line.charCount = static_cast<int>(line.chars.size());
        line.firstIndex = line.chars.empty() ? boundary : line.chars.front();
        line.direction = direction;
        if (line.hasBox) {
            const bool vertical = direction == kLineVertical;
            // Along the line the box ends at the largest starting edge, not at the far side of the
            // last character. Horizontal characters starting at 100, 140 and 180, each 30 wide,
            // give a box from 100 to 180, a farEdge of 210 and a pitch of 80 / 2 = 40. Across the
            // line the box keeps the full extent.
            line.box = {extent.left, extent.top, vertical ? extent.right : largestLeft,
                        vertical ? largestTop : extent.bottom};
            line.farEdge = vertical ? extent.bottom : extent.right;
            const int span = vertical ? line.box.bottom - line.box.top : line.box.right - line.box.left;
            // A single character has the same smallest and largest start, so its span and pitch
            // are 0; IndexAtPoint relies on that case being handled apart.
            line.pitch = line.charCount > 1 ? span / (line.charCount - 1) : line.charCount == 1 ? span : 0;
        }
        // The caret's line is the first one whose boundary is not before the caret, so a caret
        // standing on a boundary record belongs to the line which that record ends.
        if (!curFound && boundary >= caret) {
            m_nCurItem = static_cast<int>(m_lines.size());
            curFound = true;
        }
        m_lines.push_back(std::move(line));
        // The moved-from line and the running extremes are reset together; otherwise the next
        // line's box would include this line's characters.
        line = OverlayLine{};
        extent = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        largestLeft = largestTop = INT_MIN;
    };
    for (int i = 0; i < count; ++i) {
        const TextChar& r = records[static_cast<std::size_t>(i)];
        if (isControl(r, kTextLineBoundary)) {
            if (r.markByte != kDirectionUnknown) direction = r.markByte == kLineVertical ? kLineVertical : kLineHorizontal;
            finish(i);
            continue;
        }
        // An area end does not close a line. It just makes the comma rule below start afresh for
        // the next area.
        if (isControl(r, kTextAreaEnd)) {
            areaHasChar = false;
            continue;
        }
        // These records get no place in the line, so neighbouring entries of line.chars need not
        // be neighbouring record indices.
        if (isControl(r, kTextTab) || isControl(r, kTextLineFeed) || isControl(r, kTextEnd)) continue;
        // A comma ahead of the first character of its area stands for nothing on the page.
        if (isControl(r, kTextComma) && !areaHasChar) continue;
        areaHasChar = true;
        line.chars.push_back(i);
        // A character without a rectangle still counts in line.chars and so takes its share of the
        // even spread. With three characters of which the middle one has no rectangle, it is
        // placed halfway along the box.
        if (r.rectIndex == 0) continue;
        // The sign of rectIndex is a flag and its absolute value the index. The line keeps the
        // flag of its last character with a nonzero index.
        line.negativeRect = r.rectIndex < 0 ? 128 : 0;
        const std::size_t index = static_cast<std::size_t>(std::abs(static_cast<int>(r.rectIndex)));
        // An index outside the table or an inverted rectangle adds nothing to the box. If no
        // character of the line has a usable one, hasBox stays false, and the line is neither
        // drawn nor hit.
        if (index >= rects.size()) continue;
        const TextRect& b = rects[index];
        if (b.right < b.left || b.bottom < b.top) continue;
        line.hasBox = true;
        extent.left = std::min(extent.left, b.left);
        extent.top = std::min(extent.top, b.top);
        extent.right = std::max(extent.right, b.right);
        extent.bottom = std::max(extent.bottom, b.bottom);
        largestLeft = std::max(largestLeft, b.left);
        largestTop = std::max(largestTop, b.top);
    }
    // The last item holds what follows the last boundary, even nothing.
    finish(count);
}

QPoint CTextOnDraw::charPosition(const OverlayLine& line, int d) {
    const RECT& b = line.box;
    // Multiplying before dividing keeps the last character exactly on the end of the box. For a
    // box from 100 to 180 with four characters, d = 3 gives 100 + 240 / 3 = 180, while three steps
    // of the rounded pitch 26 would stop at 178. The minimum of 1 avoids dividing by zero for a
    // single character.
    const int steps = std::max(1, line.charCount - 1);
    if (line.direction == kLineVertical) return {b.left, b.top + (b.bottom - b.top) * d / steps};
    return {b.left + (b.right - b.left) * d / steps, b.top};
}

// ---- Geometry and font -----------------------------------------------------------------

void CTextOnDraw::SetImage(int width, int height) {
    m_cxImage = std::max(1, width);
    m_cyImage = std::max(1, height);
}

void CTextOnDraw::SetZoom(int reduction) {
    // The reduction is a divisor throughout, so zero and negative values are ignored and the old
    // one stays.
    if (reduction <= 0 || reduction == m_nZoom) return;
    m_nZoom = reduction;
    // The font comes before the caret because MoveCaretToChar measures with m_font. The lines need
    // no rebuilding, since their boxes do not depend on the reduction.
    recreateFont();
    if (m_text != nullptr && m_nCaretState != 0) MoveCaretToChar(m_text->caret(), true);
}

void CTextOnDraw::SetScroll(int x, int y) {
    // The offset is in reduced pixels, as it is subtracted after the division by m_nZoom.
    m_scrollX = x;
    m_scrollY = y;
}

void CTextOnDraw::OnSize(int cx, int cy) {
    m_cxClient = cx;
    m_cyClient = cy;
}

// MoveCaretToChar asks for a new position through this function and does not change the offset
// itself; the new offset counts once SetScroll is called.
void CTextOnDraw::setScrollRequest(std::function<void(int, int)> scrollTo) { m_scrollTo = std::move(scrollTo); }

void CTextOnDraw::SetFont(const PictureTextFont& font) {
    m_pictureFont = font;
    m_crText = colourRef(font.colour);
    recreateFont();
}

// The settings' height is for 1/scale of the page: at reduction r the
// drawn font is height x scale / r pixels.
QFont CTextOnDraw::fontAt(int zoom) const {
    QString face = QString::fromStdString(m_pictureFont.face);
    // A leading '@' marks the vertical variant of a Windows font and is not part of the family
    // name. recreateFont keeps the fact in m_bVerticalFont.
    if (face.startsWith(u'@')) face.remove(0, 1);
    // The sign of the size is ignored: -24 at scale 4 and reduction 8 gives 24 x 4 / 8 = 12
    // pixels. Strong reductions could round to 0, which setPixelSize does not accept, hence the
    // minimum of 1.
    const int height = std::max(1, std::abs(m_pictureFont.size) * std::max(1, m_pictureFont.scale) / zoom);
    QFont font(face);
    font.setPixelSize(height);
    // Font weights are on the same 100..900 scale in both systems.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(m_pictureFont.weight, 100, 900)));
    font.setItalic(m_pictureFont.italic);
    return font;
}

void CTextOnDraw::recreateFont() {
    m_bVerticalFont = m_pictureFont.face.rfind('@', 0) == 0;
    m_font = fontAt(m_nZoom);
}

QPoint CTextOnDraw::toClient(QPoint image) const {
    // The division drops the remainder: image x 805 at reduction 4 with scroll 50 becomes 201 - 50
    // = 151. IndexAtPoint goes the other way and gets 804 back.
    return {image.x() / m_nZoom - m_scrollX, image.y() / m_nZoom - m_scrollY};
}

// ---- Drawing -------------------------------------------------------------------------------

void CTextOnDraw::Draw(QPainter& painter) const { drawLines(painter, m_nZoom, {m_scrollX, m_scrollY}, m_font); }

// Draws in page coordinates at full size, with a font made for reduction 1, so the window's
// reduction and scroll position play no part and m_font stays as it is.
void CTextOnDraw::DrawOnPage(QPainter& painter) const { drawLines(painter, 1, {0, 0}, fontAt(1)); }

void CTextOnDraw::drawLines(QPainter& painter, int zoom, QPoint scroll, const QFont& font) const {
    if (m_text == nullptr) return;
    const std::span<const TextChar> records = m_text->records();
    // The strings are looked up by record index, the same one that is used for the records.
    const std::vector<std::u16string> characters = m_text->characters();
    painter.save();
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    const int ascent = QFontMetrics(font).ascent();
    // With an '@' face, vertical text is moved right by one more character height, on top of
    // starting at the right edge of its box.
    const int besideVertical = m_bVerticalFont ? font.pixelSize() : 0;
    for (const OverlayLine& line : m_lines) {
        if (line.charCount == 0 || !line.hasBox) continue;
        const bool vertical = line.direction == kLineVertical;
        for (int d = 0; d < line.charCount; ++d) {
            const std::size_t index = static_cast<std::size_t>(line.chars[static_cast<std::size_t>(d)]);
            // The text changed since the lines were built.
            if (index >= records.size() || index >= characters.size()) break;
            const TextChar& r = records[index];
            QPoint at = charPosition(line, d);
            // Horizontal text goes below its line, vertical text beside it.
            if (vertical) {
                at.setX(line.box.right);
            } else {
                at.setY(line.box.bottom);
            }
            QPoint client(at.x() / zoom - scroll.x(), at.y() / zoom - scroll.y());
            if (vertical) client.rx() += besideVertical;
            painter.setPen(r.markByte != kFlagsPlain && r.markByte != kFlagsCorrected ? kDoubtfulColour : m_crText);
            // drawText takes the baseline, so the ascent is added to put the top of the character
            // at the computed point.
            painter.drawText(QPoint(client.x(), client.y() + ascent),
                             QString::fromStdU16String(characters[index]));
        }
    }
    painter.restore();
}

QRect CTextOnDraw::caretRect() const {
    // State 0 is no focus, 1 is focus without a placed caret, and 3 is a caret to be shown. Other
    // states than 3 give an empty rectangle, which DrawCaret skips.
    if (m_nCaretState != 3 || m_text == nullptr) return {};
    const bool vertical = m_nCurItem < static_cast<int>(m_lines.size()) &&
                          m_lines[static_cast<std::size_t>(m_nCurItem)].direction == kLineVertical;
    const int height = QFontMetrics(m_font).height();
    const QPoint at = caretPoint();
    // The bar lies across the writing direction: upright in a horizontal line, flat in a vertical
    // one.
    return vertical ? QRect(at, QSize(height, kCaretThickness)) : QRect(at, QSize(kCaretThickness, height));
}

void CTextOnDraw::DrawCaret(QPainter& painter) const {
    const QRect caret = caretRect();
    if (!caret.isEmpty()) painter.fillRect(caret, m_crText);
}

// ---- Caret -----------------------------------------------------------------------------------

int CTextOnDraw::lineOfIndex(int index) const {
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        const OverlayLine& line = m_lines[static_cast<std::size_t>(i)];
        if (line.charCount == 0) continue;
        // The boundary record counts as part of its line, so the caret can stand after the last
        // character. A skipped record ahead of the line's first character, such as a leading tab,
        // belongs to no line and gives -1.
        if (index >= line.firstIndex && index <= line.boundaryIndex) return i;
    }
    return -1;
}

int CTextOnDraw::MoveCaretToChar(int index, bool show) {
    const int item = lineOfIndex(index);
    if (item < 0) return 0;
    // The current line changes even if the line has no box. The result is then 0, and the caret
    // keeps its former position and state.
    m_nCurItem = item;
    const OverlayLine& line = m_lines[static_cast<std::size_t>(item)];
    if (!line.hasBox) return 0;
    const auto at = std::find(line.chars.begin(), line.chars.end(), index);
    // An index that is in the line but not among its characters, such as the boundary or a tab,
    // puts the caret past the last character.
    const int d = at != line.chars.end() ? static_cast<int>(at - line.chars.begin()) : line.charCount;
    const bool vertical = line.direction == kLineVertical;
    QPoint point;
    if (d < line.charCount) {
        point = charPosition(line, d);
    } else if (line.charCount > 1) {
        // Past the last character: one character step beyond the box.
        const QFontMetrics metrics(m_font);
        const int width = metrics.averageCharWidth();
        // The font is measured in client pixels while the box is in image pixels, so the step is
        // multiplied by the reduction: a width of 8 at reduction 4 moves the caret 32 image
        // pixels.
        const int step = (width > 0 ? width : (width + metrics.leading()) * kNoWidthFactor + kNoWidthExtra) * m_nZoom;
        point = vertical ? QPoint(line.box.left, line.box.bottom + step) : QPoint(line.box.right + step, line.box.top);
    } else {
        // A line of one character has a box of no length, so the caret goes to the character's
        // real far edge.
        point = vertical ? QPoint(line.box.left, line.farEdge) : QPoint(line.farEdge, line.box.top);
    }
    if (vertical) {
        point.setX(line.box.right);
    } else {
        point.setY(line.box.bottom);
    }
    const QPoint client = toClient(point);
    // The caret and one line of text stay inside the client area.
    const int textHeight = QFontMetrics(m_font).height();
    int dx = 0, dy = 0;
    // With a client width of 400, a caret at x = 390 and a text height of 20, dx is 390 + 20 - 400
    // = 10. The far-side test comes second and wins if both apply. A client size of 0 switches
    // that test off.
    if (client.x() < 0) dx = client.x();
    if (client.x() + textHeight > m_cxClient && m_cxClient > 0) dx = client.x() + textHeight - m_cxClient;
    if (client.y() < 0) dy = client.y();
    if (client.y() + textHeight > m_cyClient && m_cyClient > 0) dy = client.y() + textHeight - m_cyClient;
    if ((dx != 0 || dy != 0) && m_scrollTo) {
        // The furthest offset is the reduced page size less the client size, or 0 when the page
        // fits.
        const int maxX = std::max(0, m_cxImage / m_nZoom - m_cxClient);
        const int maxY = std::max(0, m_cyImage / m_nZoom - m_cyClient);
        m_scrollTo(std::clamp(m_scrollX + dx, 0, maxX), std::clamp(m_scrollY + dy, 0, maxY));
    }
    m_caretImage = point;
    // Without focus the position is still updated, but the caret stays hidden.
    if (show && m_nCaretState != 0) m_nCaretState = 3;
    return 1;
}

void CTextOnDraw::OnSetFocus() {
    // The state must be nonzero before MoveCaretToChar runs, since that raises only a nonzero
    // state to 3.
    m_nCaretState = 1;
    if (m_text != nullptr && !m_text->records().empty()) {
        m_text->setCaret(m_text->caret());
        MoveCaretToChar(m_text->caret(), true);
    }
}

void CTextOnDraw::OnKillFocus() { m_nCaretState = 0; }

void CTextOnDraw::moveCaret(int index) {
    // Callers make sure that m_text is set; it is not tested here.
    m_text->setCaret(index);
    MoveCaretToChar(index, true);
}

// ---- Hit testing ------------------------------------------------------------------------------

int CTextOnDraw::IndexAtPoint(int x, int y) const {
    if (m_text == nullptr) return -1;
    // The comparison is made in image pixels, so the pointer is scaled up, and the cursor height
    // and text height below with it.
    const int ix = (x + m_scrollX) * m_nZoom;
    const int iy = (y + m_scrollY) * m_nZoom;
    const int cursor = kCursorHeight * m_nZoom;
    const int textHeight = QFontMetrics(m_font).height() * m_nZoom;
    // The line's hit area: where its text is drawn, below (beside) its box,
    // widened by slack across the line.
    const auto hitArea = [&](const OverlayLine& line, int slack) {
        RECT b = line.box;
        if (line.direction == kLineVertical) {
            b.left = b.right - slack;
            b.right = b.right + textHeight + slack;
            // One pitch is added at both ends, so that a click just outside the first or last
            // character still finds the line.
            b.top -= line.pitch;
            b.bottom += line.pitch;
        } else {
            b.top = b.bottom - slack;
            b.bottom = b.bottom + textHeight + slack;
            b.left -= line.pitch;
            b.right += line.pitch;
        }
        if (line.charCount <= 1) {
            b.left -= kSingleCharSlack;
            b.top -= kSingleCharSlack;
            b.right += kSingleCharSlack;
            b.bottom += kSingleCharSlack;
        }
        return b;
    };
    // Lines closer together than the cursor's slack share points: the line
    // whose drawn text holds the point, or else whose text lies nearest
    // across the lines, takes it.
    const OverlayLine* hit = nullptr;
    int nearest = 0;
    for (const OverlayLine& line : m_lines) {
        if (line.charCount == 0 || !line.hasBox) continue;
        const RECT b = hitArea(line, cursor);
        if (ix < b.left || ix > b.right || iy < b.top || iy > b.bottom) continue;
        const RECT text = hitArea(line, 0);
        const int across = line.direction == kLineVertical ? ix : iy;
        const int from = line.direction == kLineVertical ? text.left : text.top;
        const int to = line.direction == kLineVertical ? text.right : text.bottom;
        // The distance is 0 inside the drawn text. At reduction 1 and text height 20, lines with
        // bottoms at 100 and 140 have text at 100 to 120 and 140 to 160: y = 125 is 5 from the
        // first and 15 from the second, so the first takes it. On equal distances the earlier line
        // stays.
        const int distance = across < from ? from - across : across > to ? across - to : 0;
        if (hit == nullptr || distance < nearest) {
            hit = &line;
            nearest = distance;
        }
    }
    if (hit == nullptr) return -1;
    const OverlayLine& line = *hit;
    if (line.pitch == 0 || line.charCount < 2) return line.firstIndex;
    const bool vertical = line.direction == kLineVertical;
    const int along = vertical ? iy : ix;
    // Starting half a pitch in puts the change from one character to the next midway between their
    // starts. With left 100, pitch 40 and three characters the limits are 120, 160 and 200: x =
    // 150 gives the second character, and x = 210 gives the index after the last one.
    int position = (vertical ? line.box.top : line.box.left) + line.pitch / 2;
    int steps = 0;
    while (steps < line.charCount && position <= along) {
        ++steps;
        position += line.pitch;
    }
    return steps < line.charCount ? line.chars[static_cast<std::size_t>(steps)] : line.chars.back() + 1;
}

// ---- Keys and mouse ----------------------------------------------------------------------------

// The next record in step's direction that is not a line or area boundary.
int CTextOnDraw::nextIndex(int index, int step) const {
    const std::span<const TextChar> records = m_text->records();
    const int count = static_cast<int>(records.size());
    int next = index + step;
    while (next >= 0 && next < count && isStructure(records[static_cast<std::size_t>(next)])) next += step;
    // Running off either end returns the index unchanged, which OnKeyDown takes as no move.
    return next >= 0 && next < count ? next : index;
}

// The same offset on the line before (step -1) or after (step 1).
int CTextOnDraw::indexOnOtherLine(int index, int step) const {
    const int item = lineOfIndex(index);
    if (item < 0) return index;
    const int target = item + step;
    // The last item holds what follows the last boundary: no line to move to.
    if (target < 0 || target >= static_cast<int>(m_lines.size()) - 1) return index;
    const OverlayLine& from = m_lines[static_cast<std::size_t>(item)];
    const OverlayLine& to = m_lines[static_cast<std::size_t>(target)];
    if (to.charCount == 0) return index;
    const auto at = std::find(from.chars.begin(), from.chars.end(), index);
    // From the eighth character to a line of five, the offset 7 becomes 4, the last character. An
    // index not among the characters, such as the boundary, is found at the end and is limited in
    // the same way.
    const int offset = std::min(static_cast<int>(at - from.chars.begin()), to.charCount - 1);
    return to.chars[static_cast<std::size_t>(offset)];
}

bool CTextOnDraw::OnKeyDown(int key) {
    if (m_text == nullptr) return false;
    const int count = static_cast<int>(m_text->records().size());
    const int caret = m_text->caret();
    // The direction of the caret's line decides what the arrows mean. Vertical lines follow one
    // another from right to left, so there Left goes to the next line and Up to the previous
    // character.
    const bool vertical = m_nCurItem < static_cast<int>(m_lines.size()) &&
                          m_lines[static_cast<std::size_t>(m_nCurItem)].direction == kLineVertical;
    int target = caret;
    switch (key) {
    case Qt::Key_Left: target = vertical ? indexOnOtherLine(caret, 1) : nextIndex(caret, -1); break;
    case Qt::Key_Right: target = vertical ? indexOnOtherLine(caret, -1) : nextIndex(caret, 1); break;
    case Qt::Key_Up: target = vertical ? nextIndex(caret, -1) : indexOnOtherLine(caret, -1); break;
    case Qt::Key_Down: target = vertical ? nextIndex(caret, 1) : indexOnOtherLine(caret, 1); break;
    case Qt::Key_Delete:
        // True means that the key was used, so Delete at the end of the text is consumed without
        // an effect.
        if (caret >= count) return true;
        m_text->deleteAtCaret();
        buildLines();
        MoveCaretToChar(m_text->caret(), true);
        return true;
    default: return false;
    }
    if (caret >= count) return true;
    if (target != caret) moveCaret(target);
    return true;
}

void CTextOnDraw::OnChar(char16_t character) {
    if (m_text == nullptr) return;
    constexpr char16_t kBackspace = 8;
    if (character == kBackspace) {
        // Backspace only removes a character: not a line or area boundary,
        // nor anything before the start of the text.
        const std::span<const TextChar> records = m_text->records();
        // The caret may stand at or beyond the end, so it is limited to the record count before
        // the record ahead of it is read.
        int before = std::min(m_text->caret(), static_cast<int>(records.size())) - 1;
        while (before >= 0 && (isControl(records[static_cast<std::size_t>(before)], kTextTab) ||
                               isControl(records[static_cast<std::size_t>(before)], kTextLineFeed))) {
            // Tabs and line feeds are passed over to find the record that decides: a character
            // followed by a tab lets Backspace through, a line boundary followed by a tab stops
            // it.
            --before;
        }
        if (before < 0 || isStructure(records[static_cast<std::size_t>(before)])) return;
    }
    m_text->typeChar(character);
    buildLines();
    MoveCaretToChar(m_text->caret(), true);
}

void CTextOnDraw::OnLButtonUp(int x, int y) {
    if (m_text == nullptr || m_text->records().empty()) return;
    const int index = IndexAtPoint(x, y);
    // A click that misses the lines gives -1 and leaves the caret where it was.
    if (index >= 0) moveCaret(index);
}

void CTextOnDraw::OnRButtonUp(int x, int y, QPoint screen) {
    if (m_text == nullptr || m_text->records().empty()) return;
    const int index = IndexAtPoint(x, y);
    if (index < 0) return;
    // The menu call receives just a screen position, so the caret has to be on the clicked
    // character first.
    moveCaret(index);
    ShowCandidateMenuAt(screen);
}

void CTextOnDraw::ShowCandidateMenuAt(QPoint screen) {
    if (m_text == nullptr || m_text->records().empty()) return;
    m_text->showCandidateMenu(screen);
    // The page may have gone while the menu was open.
    if (m_text == nullptr) return;
    // The menu may have changed the records, so the lines are built again before the caret is
    // placed by them.
    buildLines();
    MoveCaretToChar(m_text->caret(), true);
}

}  // namespace varnel::picture
