// What the text view asks of the main window and the picture window: the
// busy mode, the text-window colours, messages, the status bar and the
// synchronised display with the picture. Every hook is answered by each
// host.
#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/settings_profile.h"  // for the class colour table
#include "textchar.h"                // for TextRect

namespace varnel::text {

struct CellAttributes;

// Text-colour modes of the text window (commands 3030 to 3034).
enum TextColorMode : int {
    kColorDefault = 0,
    kColorCharKind = 1,
    kColorAnalysis = 2,
    kColorLetterColour = 3,
    kColorReject = 4,
};

// Colours as 0x00BBGGRR values, the way the settings store them.
using ColorRef = std::uint32_t;

// Class colour indexes: the colour of each character class (0 to 12), of
// the tab glyph (13) and of the line-feed mark (14), as indexes into the
// class colour table (kClassColorTableSize entries).
inline constexpr int kClassColorCount = 15;

inline constexpr int kTabColorIndex = 13;
inline constexpr int kLineFeedColorIndex = 14;

constexpr std::array<ColorRef, kClassColorTableSize> defaultClassColorTable() {
    std::array<ColorRef, kClassColorTableSize> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = i < kFixedClassColors.size() ? kFixedClassColors[i] : 0xFFFFFF;
    return table;
}

// The analysis colours the user chooses from ("誤り色", "正・置換色"): red,
// green, blue and black, by their list position. A stored number outside
// the list keeps the mark's default colour.
inline constexpr std::array<ColorRef, 4> kAnalysisColourChoices{0x0000FF, 0x00FF00, 0xFF0000, 0x000000};

constexpr ColorRef analysisColourOf(int choice, ColorRef fallback) {
    const int position = choice & 0xFF;  // only the low byte is the choice
    return choice >= 0 && position < static_cast<int>(kAnalysisColourChoices.size()) ? kAnalysisColourChoices[position]
                                                                                      : fallback;
}

// What asks for a character's shape to be learned: the learn command, or
// a candidate chosen while chosen candidates are learned.
enum class LearnSource { kLearnCommand, kChosenCandidate };

// One piece of a divided character: its text (Shift-JIS, one character)
// and its box on the page image.
struct DividedPiece {
    std::string text;
    TextRect box{};
};

struct TextColors {
    ColorRef text = 0x000000;
    ColorRef background = 0xFFFFFF;
    int mode = kColorDefault;
    // The class colour table: the fixed colours, then the user-defined
    // ones (white until the host defines them).
    std::array<ColorRef, kClassColorTableSize> table = defaultClassColorTable();
    // Kanji black, kana in blue and green, letters dark blue, digits red,
    // symbols purple, the small and voiced kana like their kind; tab and
    // line-feed mark grey.
    std::array<std::int16_t, kClassColorCount> classColors{0, 4, 11, 12, 2, 14, 4, 4, 4, 11, 11, 11, 12, 8, 8};
    // Analysis marks 1 and 2 (red, blue).
    ColorRef analysis1 = 0x0000FF;
    ColorRef analysis2 = 0xFF0000;
};

// The display font of the settings; a page whose header names no font takes it.
struct DisplayFont {
    std::string face;  // UTF-8; empty: the system's font
    int pointSize = 12;
    int charset = 128;
    int weight = 400;
    bool italic = false;
};

class TextViewHost {
public:
    virtual ~TextViewHost() = default;
    // 0 idle; any other value is a busy mode of the main window.
    virtual int busyMode() const = 0;
    // 0 Japanese, 1 multilingual, 2 Asian languages.
    virtual int engineMode() const = 0;
    virtual TextColors colors() const = 0;
    virtual DisplayFont displayFont() const = 0;
    // 1: a block caret half the line height wide; other values a thin one.
    virtual int caretShape() const = 0;
    // A warning box with the message of the string id.
    virtual void showWarning(unsigned messageId) = 0;
    virtual void showPageNumber(int current, int count) = 0;
    // The caret moved or the selection changed (the candidate bar follows).
    virtual void caretMoved() = 0;
    // Synchronised display: marks the caret's character on the page image.
    virtual void showTextCaretInPicture() = 0;
    // The text drawn over the picture follows the caret.
    virtual void updatePictureTextOverlay() = 0;
    virtual void endSyncDisplay() = 0;
    // A page was loaded whose text belongs to the picture page pageId
    // (0 or less: none): the picture window shows that page.
    virtual void showSourcePage(int pageId) = 0;
    // The right button was released over the text: the candidate menu of
    // the caret's character.
    virtual void candidateMenu() = 0;
    // The candidate menu's font: its face and size in points; an empty face
    // keeps the menu's own font.
    struct MenuFont {
        std::string face;
        int points = 0;
    };
    virtual MenuFont candidateMenuFont() const { return {}; }
    // The page's edits were written to its text page after a pause in
    // typing: the work state is kept for a restart after a crash.
    virtual void keepRecoveryCheckpoint() = 0;
    // The image of the picture page pageId, shown behind the layout
    // display's figure areas; null when the page's image is not at hand.
    virtual QImage pageImage(int pageId) const = 0;
    // The resolution (dots per inch) of the picture page pageId's image; 0
    // when the page has none.
    virtual int pageResolution(int pageId) const = 0;
    // Whether the layout display shows the whole page image behind the
    // text (its characters painted out) rather than its figure areas only.
    virtual bool pageImageBehindText() const = 0;
    // The cell attribute dialog on a table cell's attributes; false when
    // it was cancelled or cannot be shown.
    virtual bool editCellAttributes(CellAttributes& cell) = 0;
    // The reduction (1 to 16) the layout display shows the page at when it
    // is entered: the text zoom the settings keep.
    virtual int textReduction() const = 0;
    // The layout display was entered at reduction divisor: the picture
    // window takes it too when the settings couple the two zooms.
    virtual void layoutZoomEntered(int divisor) = 0;
    // The text zoom one step larger (step > 0) or smaller, as the main
    // window's zoom commands step it: it sets the layout display's zoom
    // (and the picture window's when the two go together).
    virtual void stepTextReduction(int step) = 0;
    // The view took a new zoom: the text toolbar's zoom button shows it.
    virtual void textZoomChanged() = 0;
    // Typeface reproduction in the layout display: 0 off, 1 by area, 2 by
    // line, 3 by character; and the font (face, weight, italic) of the
    // recognised typeface 1 to 4, none for another.
    virtual int typefaceMode() const = 0;
    virtual std::optional<DisplayFont> typefaceFont(int typeface) const = 0;
    // Page Up and Page Down of the layout display: the page list's previous
    // (direction -1) or next (1) page.
    virtual void stepPage(int direction) = 0;
    // The area (page-image pixels) of picture page pageId read again as one
    // character: its candidate texts (Shift-JIS), best first; none when the
    // page cannot be shown or read.
    virtual std::vector<std::string> characterCandidates(int pageId, const TextRect& area) = 0;
    // Whether a candidate chosen for one character is first learned into
    // the user's pattern dictionary (the option of the settings).
    virtual bool learnsChosenCandidates() const = 0;
    // Registers the shape in area as the pattern of a character through the
    // registration dialog (character: the suggestion in, the registered
    // character out, Shift-JIS); false when refused or cancelled. A chosen
    // candidate's registration first makes room when the dictionary is full.
    virtual bool learnCharacter(int pageId, const TextRect& area, std::string& character, LearnSource source) = 0;
    // Divides the area into characters through the dividing dialog (vertical:
    // the writing runs top to bottom); false when cancelled.
    virtual bool divideCharacter(int pageId, const TextRect& area, bool vertical, std::vector<DividedPiece>& pieces) = 0;
};

}  // namespace varnel::text
