// CTextOnDraw: the recognised text of the page drawn over the picture, line
// by line where each line was found, with a caret the user moves, types at
// and deletes at without leaving the picture. The overlay keeps no text of
// its own: it reads the text window's records and character rectangles
// through OverlayText and hands every edit back, so both windows always show
// the same text. What it owns is the geometry: one item per text line and
// the mapping between record positions and points on the zoomed picture.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QPoint>

#include "textchar.h"                      // for TextChar, TextRect
#include "ui/picture/picture_view_host.h"  // for PictureTextFont
#include "windef.h"                        // for RECT

class QPainter;

namespace varnel::picture {

// The text window's page as the overlay reads and edits it. The records and
// rectangles are read afresh on every use, so they may move between calls.
class OverlayText {
public:
    virtual ~OverlayText() = default;
    virtual std::span<const TextChar> records() const = 0;
    // Entry 0 is never used; a record's rectIndex indexes the rest.
    virtual std::span<const TextRect> rects() const = 0;
    // Each record's character in Unicode, decoded in the code page of its
    // area (empty for a control record), one per record.
    virtual std::vector<std::u16string> characters() const = 0;
    virtual int caret() const = 0;
    // Caret and an empty selection at index; the text window follows.
    virtual void setCaret(int index) = 0;
    // A typed character (Unicode; Backspace 8) and the Delete key, carried
    // out by the text window's editing.
    virtual void typeChar(char16_t character) = 0;
    virtual void deleteAtCaret() = 0;
    // The candidate menu of the caret's character (or of the selection) at
    // a screen point; the text window reads the candidates and carries out
    // the choice.
    virtual void showCandidateMenu(QPoint screen) = 0;
};

// One text line of the page.
struct OverlayLine {
    std::uint8_t direction = 0;     // 128 vertical, 0 horizontal
    std::uint8_t negativeRect = 0;  // 128 when the last character's rectangle index was negative
    int charCount = 0;
    int pitch = 0;                  // image pixels from one character to the next
    RECT box{0, 0, 0, 0};           // image pixels; spans the positions where the characters start
    int farEdge = 0;                // where the last character ends (right, or bottom when vertical)
    int firstIndex = 0;             // record of the first character (of the boundary when none)
    int boundaryIndex = 0;          // the line-boundary record (the record count for the last line)
    bool hasBox = false;            // some character had a rectangle
    std::vector<int> chars;         // records of the line's characters, in order
};

// Direction codes of the line-boundary records.
inline constexpr std::uint8_t kLineVertical = 128;
inline constexpr std::uint8_t kLineHorizontal = 0;

class CTextOnDraw {
public:
    explicit CTextOnDraw(const PictureTextFont& font = {});

    // Attach and layout. AttachPage builds the lines of the text at the
    // current zoom; ReleasePage answers 0 when nothing was attached.
    int AttachPage(OverlayText* text);
    int ReleasePage();
    int ReloadPage();
    // Rebuilds the lines from the rectangles; with showCaret the caret goes
    // to the text's caret. 0 when no text is attached.
    int UpdateLayout(bool showCaret);
    bool isAttached() const { return m_text != nullptr; }

    // The picture's geometry.
    void SetImage(int width, int height);
    void SetZoom(int reduction);
    void SetScroll(int x, int y);
    void OnSize(int cx, int cy);
    int zoom() const { return m_nZoom; }

    void SetFont(const PictureTextFont& font);
    const PictureTextFont& font() const { return m_pictureFont; }
    // The font as it is drawn at the current zoom.
    const QFont& drawFont() const { return m_font; }

    // Draws every line on the zoomed, scrolled picture.
    void Draw(QPainter& painter) const;
    // Draws every line in image pixels at 1/1 (the painter scales them to
    // the printed page).
    void DrawOnPage(QPainter& painter) const;
    // Draws the caret when it is shown.
    void DrawCaret(QPainter& painter) const;
    // The caret's client rectangle; empty when it is not shown.
    QRect caretRect() const;

    // Focus: the caret is created on focus, dropped when it goes.
    void OnSetFocus();
    void OnKillFocus();
    int caretState() const { return m_nCaretState; }
    // The caret's client point at the current scroll position.
    QPoint caretPoint() const { return toClient(m_caretImage); }

    // Input (client pixels). OnKeyDown answers true when it used the key
    // (arrows and Delete; keys are Qt key codes).
    bool OnKeyDown(int key);
    void OnChar(char16_t character);
    void OnLButtonUp(int x, int y);
    // The right button: the caret goes to the character under the pointer
    // and its candidate menu opens at screen, the pointer's screen point.
    void OnRButtonUp(int x, int y, QPoint screen);
    // The candidate menu of the caret's character at a screen point; the
    // lines follow the text the choice changed.
    void ShowCandidateMenuAt(QPoint screen);

    // Caret point of a record, the picture scrolled to it when it leaves
    // the client area (the scroll request goes to scrollTo); 0 when the index
    // is in no line.
    int MoveCaretToChar(int index, bool show);
    // Record under a client point, or -1.
    int IndexAtPoint(int x, int y) const;

    const std::vector<OverlayLine>& lines() const { return m_lines; }
    int currentLine() const { return m_nCurItem; }
    // Image point where character d of a line starts (image pixels).
    static QPoint charPosition(const OverlayLine& line, int d);

    // The overlay asks the view to scroll to (x, y) in view pixels.
    void setScrollRequest(std::function<void(int, int)> scrollTo);

private:
    void buildLines();
    void drawLines(QPainter& painter, int zoom, QPoint scroll, const QFont& font) const;
    QFont fontAt(int zoom) const;
    void recreateFont();
    int lineOfIndex(int index) const;
    int nextIndex(int index, int step) const;
    int indexOnOtherLine(int index, int step) const;
    void moveCaret(int index);
    QPoint toClient(QPoint image) const;

    OverlayText* m_text = nullptr;
    std::vector<OverlayLine> m_lines;
    int m_nCurItem = 0;
    int m_nCaretState = 0;  // 0 none, 1 created, 3 shown
    QPoint m_caretImage;  // image pixels, so that scrolling moves the caret with the text
    PictureTextFont m_pictureFont;
    QFont m_font;
    QColor m_crText;
    bool m_bVerticalFont = false;
    int m_cxImage = 1, m_cyImage = 1;
    int m_nZoom = 1;
    int m_scrollX = 0, m_scrollY = 0;
    int m_cxClient = 0, m_cyClient = 0;
    std::function<void(int, int)> m_scrollTo;
};

}  // namespace varnel::picture
