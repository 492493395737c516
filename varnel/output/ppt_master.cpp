/*
 * Writes the text defaults and the fixed placeholder shapes of a PowerPoint master into a record
 * stream owned by the caller. There are two ways in, WriteTextMasterStyle and
 * WriteMasterPlaceholders, and neither keeps state between calls. The first has levelsOf build a
 * list of style levels in memory, then writes each as a paragraph part and a character part, both
 * led by a mask telling which values follow. The second walks a constant table and writes one
 * shape container per entry, with anchor, placeholder data and text nested inside. Every record
 * opened with begin gives a position that must go back to end, inner records before the outer
 * ones.
 */
#include <optional>
#include <string_view>
#include <vector>

#include "output/ppt_records.h"

namespace varnel::writers::ppt {

namespace {

using namespace art;

// Paragraph settings of a style level; each one present sets its mask bit.
struct ParagraphSettings {
    // Presence and value are separate here: bullet = false still sets the mask and writes 0, which
    // turns the bullet off, while an unset bullet writes nothing at all.
    std::optional<bool> bullet;
    std::optional<char16_t> bulletChar;
    std::optional<std::uint16_t> bulletFont, bulletSize;
    std::optional<std::uint8_t> bulletColour;  // scheme index
    std::optional<std::uint16_t> align, lineSpacing, spaceBefore, spaceAfter, margin, indent, tab, fontAlign, wrap,
        direction;
    // A plain bool is enough since the only list ever written is the empty one, a count of 0.
    bool tabStops = false;  // an empty tab stop list
};

// Character settings of a style level; each one present sets its mask bit.
struct CharacterSettings {
    // allCharacterSettings fills this struct by position. Reordering these members would compile
    // and silently put values into the wrong fields.
    std::optional<std::uint16_t> style, font, asianFont, ansiFont, symbolFont, points, position;
    std::optional<std::uint8_t> colour;  // scheme index
};

// A default StyleLevel is valid: it writes as two zero masks with no values behind them.
struct StyleLevel {
    ParagraphSettings paragraph;
    CharacterSettings character;
};

// Mask bits of the paragraph settings, in the order the values follow.
enum ParagraphMask : std::uint32_t {
    kHasBullet = 1u << 0, kBulletHasFont = 1u << 1, kBulletHasColour = 1u << 2, kBulletHasSize = 1u << 3,
    kBulletFont = 1u << 4, kBulletColour = 1u << 5, kBulletSize = 1u << 6, kBulletChar = 1u << 7,
    kLeftMargin = 1u << 8, kIndent = 1u << 10, kAlign = 1u << 11, kLineSpacing = 1u << 12, kSpaceBefore = 1u << 13,
    kSpaceAfter = 1u << 14, kDefaultTab = 1u << 15, kFontAlign = 1u << 16, kCharWrap = 1u << 17,
    kWordWrap = 1u << 18, kOverflow = 1u << 19, kTabStops = 1u << 20, kTextDirection = 1u << 21,
};
// The four bullet flags share one 16-bit value. Setting all four mask bits and writing 1 therefore
// turns the bullet on and states the own font, colour and size flags as off.
constexpr std::uint32_t kBulletFlagMasks = kHasBullet | kBulletHasFont | kBulletHasColour | kBulletHasSize;
// Three mask bits, but a single value follows for them; kAllWrapping (7) has one bit on for each.
constexpr std::uint32_t kWrapMasks = kCharWrap | kWordWrap | kOverflow;

// Mask bits of the character settings, in the order the values follow.
enum CharacterMask : std::uint32_t {
    // Style bits also share one value. With this mask a value of kKumiStyle states all seven
    // styles: the spacing on and the other six off.
    kStyleBits = 0x000002B7,  // bold, italic, underline, shadow, hint, kumi, emboss
    kTypeface = 1u << 16, kSize = 1u << 17, kColour = 1u << 18, kPosition = 1u << 19, kAsianTypeface = 1u << 21,
    kAnsiTypeface = 1u << 22, kSymbolTypeface = 1u << 23,
};

constexpr char16_t kBulletDot = u'\u2022', kBulletDash = u'\u2013', kBulletGuillemet = u'\u00BB';
constexpr std::uint16_t kAlignLeft = 0, kAlignCentre = 1;
constexpr std::uint16_t kNoFont = 0xFFFF;
constexpr std::uint16_t kKumiStyle = 0x0080;  // the East Asian character spacing on
constexpr std::uint16_t kFullSpacing = 100;     // line spacing and bullet size in percent
constexpr std::uint16_t kMasterTab = 576;       // one inch in master units
constexpr std::uint16_t kAllWrapping = 7;       // character and word wrap, hanging punctuation
constexpr std::uint8_t kSchemeText = 1, kSchemeTitle = 3;
// Margins of the outline levels 2 to 5 of the notes and other text.
constexpr std::uint16_t kLevelSteps[4] = {288, 576, 864, 1152};

// The mask goes first because a reader learns only from it which values follow and how long the
// part is. A setting added here needs both its bit and its write. Example: the second body level
// has a bullet character, margin and indent, so the mask is 0x80 + 0x100 + 0x400 = 0x580, followed
// by 0x2013, 468 and 288.
void writeParagraph(Records& r, const ParagraphSettings& p) {
    std::uint32_t mask = 0;
    if (p.bullet) mask |= kBulletFlagMasks;
    if (p.bulletChar) mask |= kBulletChar;
    if (p.bulletFont) mask |= kBulletFont;
    if (p.bulletSize) mask |= kBulletSize;
    if (p.bulletColour) mask |= kBulletColour;
    if (p.align) mask |= kAlign;
    if (p.lineSpacing) mask |= kLineSpacing;
    if (p.spaceBefore) mask |= kSpaceBefore;
    if (p.spaceAfter) mask |= kSpaceAfter;
    if (p.margin) mask |= kLeftMargin;
    if (p.indent) mask |= kIndent;
    if (p.tab) mask |= kDefaultTab;
    if (p.tabStops) mask |= kTabStops;
    if (p.fontAlign) mask |= kFontAlign;
    if (p.wrap) mask |= kWrapMasks;
    if (p.direction) mask |= kTextDirection;
    r.u32(mask);
    if (p.bullet) r.w.u16(*p.bullet ? 1 : 0);
    if (p.bulletChar) r.w.u16(*p.bulletChar);
    if (p.bulletFont) r.w.u16(*p.bulletFont);
    if (p.bulletSize) r.w.u16(*p.bulletSize);
    if (p.bulletColour) WriteColour(r, 0, *p.bulletColour);
    // The list order is the order in the file, and it is not that of the bits: the alignment (bit
    // 11) comes before the margin (bit 8).
    for (const auto& v : {p.align, p.lineSpacing, p.spaceBefore, p.spaceAfter, p.margin, p.indent, p.tab})
        if (v) r.w.u16(*v);
    if (p.tabStops) r.w.u16(0);
    for (const auto& v : {p.fontAlign, p.wrap, p.direction})
        if (v) r.w.u16(*v);
}

// Works as writeParagraph does, and here too the values do not follow bit order: the Asian, ANSI
// and symbol fonts (bits 21 to 23) precede the size (bit 17). A level with only a size of 28 gives
// the mask 0x20000 and then 28.
void writeCharacter(Records& r, const CharacterSettings& c) {
    std::uint32_t mask = 0;
    if (c.style) mask |= kStyleBits;
    if (c.font) mask |= kTypeface;
    if (c.asianFont) mask |= kAsianTypeface;
    if (c.ansiFont) mask |= kAnsiTypeface;
    if (c.symbolFont) mask |= kSymbolTypeface;
    if (c.points) mask |= kSize;
    if (c.colour) mask |= kColour;
    if (c.position) mask |= kPosition;
    r.u32(mask);
    // The colour takes four bytes rather than two, so it cannot join this loop and is written
    // between the size and the position.
    for (const auto& v : {c.style, c.font, c.asianFont, c.ansiFont, c.symbolFont, c.points})
        if (v) r.w.u16(*v);
    if (c.colour) WriteColour(r, 0, *c.colour);
    if (c.position) r.w.u16(*c.position);
}

// Every paragraph setting, without bullet, left aligned.
ParagraphSettings allParagraphSettings() {
    ParagraphSettings p;
    p.bullet = false;
    p.bulletChar = kBulletDot;
    p.bulletFont = 0;
    p.bulletSize = kFullSpacing;
    p.bulletColour = kSchemeText;
    p.align = kAlignLeft;
    p.lineSpacing = kFullSpacing;
    p.spaceBefore = 0;
    p.spaceAfter = 0;
    p.margin = 0;
    p.indent = 0;
    p.tab = kMasterTab;
    p.tabStops = true;
    p.fontAlign = 0;
    p.wrap = kAllWrapping;
    p.direction = 0;
    return p;
}

// Every character setting at the size and scheme colour.
CharacterSettings allCharacterSettings(std::uint16_t points, std::uint8_t colour, std::uint16_t asianFont) {
    return {kKumiStyle, 0, asianFont, 0, kNoFont, points, 0, colour};
}

// One level only, as a title has no outline. It starts from the full set and replaces just the
// left alignment.
StyleLevel titleLevel() {
    StyleLevel level{allParagraphSettings(), allCharacterSettings(44, kSchemeTitle, 1)};
    level.paragraph.align = kAlignCentre;
    return level;
}

// The first level of the notes and of other text, then four indented levels.
std::vector<StyleLevel> notesLevels(std::uint16_t spaceBefore, std::uint16_t asianFont, std::uint16_t points) {
    // The first level states every setting, so that nothing is left open for the sparse levels
    // after it.
    StyleLevel first{allParagraphSettings(), allCharacterSettings(points, kSchemeText, asianFont)};
    first.paragraph.spaceBefore = spaceBefore;
    std::vector<StyleLevel> levels{first};
    for (std::uint16_t step : kLevelSteps) {
        StyleLevel level;
        // Margin and indent are equal, so the first line of a paragraph starts where its other
        // lines do. No bullet needs room here.
        level.paragraph.margin = step;
        level.paragraph.indent = step;
        levels.push_back(level);
    }
    return levels;
}

std::vector<StyleLevel> bodyLevels() {
    StyleLevel first{allParagraphSettings(), allCharacterSettings(32, kSchemeText, 1)};
    first.paragraph.bullet = true;
    first.paragraph.spaceBefore = 20;
    // The indent stays 0 from the full set, so the bullet hangs 216 units to the left of the text.
    // The deeper levels keep a gap of 180 or 144 units: 468 - 288 = 180, 1296 - 1152 = 144.
    first.paragraph.margin = 216;
    std::vector<StyleLevel> levels{first};
    struct Outline {
        char16_t bullet;
        std::uint16_t margin, indent;
        std::optional<std::uint16_t> points;
    };
    for (const Outline& o : {Outline{kBulletDash, 468, 288, 28}, Outline{kBulletDot, 720, 576, 24},
                             Outline{kBulletDash, 1008, 864, 20}, Outline{kBulletGuillemet, 1296, 1152, {}}}) {
        StyleLevel level;
        level.paragraph.bulletChar = o.bullet;
        level.paragraph.margin = o.margin;
        level.paragraph.indent = o.indent;
        // The last outline level has no size, so its mask lacks the size bit.
        level.character.points = o.points;
        levels.push_back(level);
    }
    return levels;
}

// Levels that differ in size alone; their paragraph mask is 0.
std::vector<StyleLevel> sizedLevels(std::initializer_list<std::uint16_t> sizes) {
    std::vector<StyleLevel> levels;
    for (std::uint16_t points : sizes) {
        StyleLevel level;
        level.character.points = points;
        levels.push_back(level);
    }
    return levels;
}

std::vector<StyleLevel> levelsOf(TextType type) {
    switch (type) {
    case kTextTitle: return {titleLevel()};
    case kTextBody: return bodyLevels();
    case kTextNotes: return notesLevels(30, 2, 12);
    case kTextOther: return notesLevels(0, 1, 24);
    case kTextCentreBody: {
        std::vector<StyleLevel> levels;
        for (std::uint16_t margin : {0, 288, 576, 864, 1152}) {
            StyleLevel level;
            // Set to false on purpose: leaving it out would state nothing about the bullet.
            level.paragraph.bullet = false;
            level.paragraph.align = kAlignCentre;
            level.paragraph.margin = margin;
            levels.push_back(level);
        }
        return levels;
    }
    // One empty level, not an empty list: the record still counts one level, with its number and
    // two zero masks.
    case kTextCentreTitle: return {StyleLevel{}};
    case kTextHalfBody: return sizedLevels({28, 24, 20, 18, 18});
    case kTextQuarterBody: return sizedLevels({24, 20, 18, 16, 16});
    }
    // A type without a case gives no levels, and its record then holds just a count of 0.
    return {};
}

// A master placeholder: its shape and its fixed text.
struct Placeholder {
    int left, top, right, bottom;  // master units
    std::uint32_t textId;
    std::uint32_t lineStyle;       // property 0x01BF
    bool anchoredCentre;           // the title: text anchored in the middle
    std::uint8_t placement;        // which master placeholder
    std::uint8_t size;             // full, half, quarter
    std::u16string_view text;
    TextType textType;
    std::uint16_t metaCharacter;   // the field record of a "*" text, or 0
    std::string_view styleRuns;    // the StyleTextPropAtom of a "*" text
};

// The text runs of the title (one line) and of the body (five outline levels).
constexpr std::uint32_t kTitleRun = 15;
// Each run counts the paragraph end as well, even after the last line, which has no \r in the
// text. "第 2 レベル" has 7 characters, so its run is 8. Changing a text in kPlaceholders means
// changing these counts or kTitleRun.
constexpr std::uint32_t kBodyRuns[5] = {15, 8, 8, 8, 8};

// The lengths are given because the strings contain zero bytes; without them the view would end at
// the first one.
constexpr std::string_view kDateRuns{"\x02\0\0\0\0\0\0\0\0\0\x02\0\0\0\0\0\x02\0\x0E\0", 20};
constexpr std::string_view kFooterRuns{"\x02\0\0\0\0\0\0\x08\0\0\x01\0\x02\0\0\0\0\0\x02\0\x0E\0", 22};
constexpr std::string_view kNumberRuns{"\x02\0\0\0\0\0\0\x08\0\0\x02\0\x02\0\0\0\0\0\x02\0\x0E\0", 22};

enum Placement : std::uint8_t { kMasterTitle = 1, kMasterBody = 2, kMasterDate = 7, kMasterSlideNumber = 8,
                                kMasterFooter = 9 };
enum PlaceholderSize : std::uint8_t { kFullSize = 0, kHalfSize = 1, kQuarterSize = 2 };

// The order matters: an entry's position is written into its placeholder record and also decides
// which shape id it gets.
constexpr Placeholder kPlaceholders[] = {
    {432, 384, 5328, 1104, 0x761F94, 0x00100001, true, kMasterTitle, kFullSize, u"マスター タイトルの書式設定",
     kTextTitle, 0, {}},
    {432, 1248, 5328, 3840, 0x761ED4, 0x00110001, false, kMasterBody, kFullSize,
     u"マスター テキストの書式設定\r第 2 レベル\r第 3 レベル\r第 4 レベル\r第 5 レベル", kTextBody, 0, {}},
    {432, 3936, 1632, 4424, 0x761E74, 0x00110001, false, kMasterDate, kHalfSize, u"*", kTextOther,
     kGenericDateMetaCharAtom, kDateRuns},
    {1968, 3936, 3792, 4224, 0x761E14, 0x00110001, false, kMasterFooter, kQuarterSize, u"*", kTextOther,
     kFooterMetaCharAtom, kFooterRuns},
    {4128, 3936, 5328, 4224, 0x761C94, 0x00110001, false, kMasterSlideNumber, kQuarterSize, u"*", kTextOther,
     kSlideNumberMetaCharAtom, kNumberRuns},
};

void writeRuns(Records& r, const Placeholder& p) {
    // A "*" text takes its ready-made style runs and a field record, and returns before the master
    // runs and spelling record, which belong to the fixed texts only.
    if (p.metaCharacter != 0) {
        std::size_t at = r.begin(kStyleTextPropAtom, 0);
        r.w.bytes(p.styleRuns.data(), p.styleRuns.size());
        r.end(at);
        at = r.begin(p.metaCharacter, 0);
        r.u32(0);  // at the text's first character
        r.end(at);
        return;
    }
    std::size_t at = r.begin(kMasterTextPropAtom, 0);
    std::uint32_t characters = 0;
    if (p.textType == kTextTitle) {
        r.u32(kTitleRun);
        r.w.u16(0);
        characters = kTitleRun;
    } else {
        std::uint16_t level = 0;
        for (std::uint32_t run : kBodyRuns) {
            r.u32(run);
            r.w.u16(level++);
            characters += run;
        }
    }
    r.end(at);
    constexpr std::uint32_t kSpellingMask = 1;
    at = r.begin(kTextSpecialInfoAtom, 0);
    // Must equal the sum of the runs above: 15 for the title, 15 + 4 * 8 = 47 for the body.
    r.u32(characters);
    r.u32(kSpellingMask);
    r.w.u16(0);
    r.end(at);
}

void writePlaceholder(Records& r, const Placeholder& p, std::uint32_t id) {
    const std::size_t shape = r.begin(kSpContainer);
    WriteFsp(r, kShapeRectangle, id, kHasAnchorAndType);
    // The two lists differ only in property 0x0087, placed so that the numbers keep rising. A
    // change to any other property has to be made in both.
    if (p.anchoredCentre)
        WriteOpt(r, {{0x007F, 0x00010001}, {0x0080, p.textId}, {0x0087, 1}, {0x0181, 0x08000004},
                     {0x0183, 0x08000000}, {0x01BF, p.lineStyle}, {0x01C0, 0x08000001}, {0x01FF, 0x00090001},
                     {0x0201, 0x08000002}});
    else
        WriteOpt(r, {{0x007F, 0x00010001}, {0x0080, p.textId}, {0x0181, 0x08000004}, {0x0183, 0x08000000},
                     {0x01BF, p.lineStyle}, {0x01C0, 0x08000001}, {0x01FF, 0x00090001}, {0x0201, 0x08000002}});
    std::size_t at = r.begin(kClientAnchor, 0);
    // The order is top, left, right, bottom, unlike the struct's. The title gives 384, 432, 5328,
    // 1104. Values must fit 16 signed bits.
    for (int v : {p.top, p.left, p.right, p.bottom}) r.w.i16(static_cast<std::int16_t>(v));
    r.end(at);
    const std::size_t data = r.begin(kClientData);
    at = r.begin(kPlaceholderAtom, 0);
    // Pointer arithmetic works only while p refers to the table element itself; a copied
    // Placeholder would give a meaningless position.
    r.u32(static_cast<std::uint32_t>(&p - kPlaceholders));  // position among the master's placeholders
    r.w.u8(p.placement);
    r.w.u8(p.size);
    r.w.u16(0);
    r.end(at);
    r.end(data);
    const std::size_t textbox = r.begin(kClientTextbox);
    at = r.begin(kTextHeaderAtom, 0);
    r.u32(p.textType);
    r.end(at);
    at = r.begin(kTextCharsAtom, 0);
    r.units(p.text);
    r.end(at);
    writeRuns(r, p);
    r.end(textbox);
    r.end(shape);
}

}  // namespace

// Takes the colour as 0xRRGGBB and writes red, green, blue and then the index: 0x123456 with index
// 1 becomes 12 34 56 01. The style writers pass 0 for the colour, since they choose by scheme
// index.
void WriteColour(Records& r, std::uint32_t rgb, std::uint8_t index) {
    r.w.u8(static_cast<std::uint8_t>(rgb >> 16));
    r.w.u8(static_cast<std::uint8_t>(rgb >> 8));
    r.w.u8(static_cast<std::uint8_t>(rgb));
    r.w.u8(index);
}

void WriteTextMasterStyle(Records& r, TextType type) {
    // Styles of the types from centre body on name each level's number.
    constexpr TextType kFirstNumberedType = kTextCentreBody;
    const std::vector<StyleLevel> levels = levelsOf(type);
    // The text type is handed to begin and is not repeated in the body, which starts with the
    // level count.
    const std::size_t at = r.begin(kTextMasterStyleAtom, 0, type);
    r.w.u16(static_cast<std::uint16_t>(levels.size()));
    std::uint16_t number = 0;
    for (const StyleLevel& level : levels) {
        // Numbers count from 0 and stand before the level's paragraph mask. The comparison relies
        // on the order of the TextType values.
        if (type >= kFirstNumberedType) r.w.u16(number++);
        writeParagraph(r, level.paragraph);
        writeCharacter(r, level.character);
    }
    r.end(at);
}

void WriteMasterPlaceholders(Records& r, std::uint32_t firstId) {
    // Uses up one id per table entry, five in a row from firstId. The loop must stay by reference,
    // as writePlaceholder works out the position from the element's address.
    for (const Placeholder& p : kPlaceholders) writePlaceholder(r, p, firstId++);
}

}  // namespace varnel::writers::ppt
