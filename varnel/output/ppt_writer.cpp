/*
 * Builds a binary PowerPoint file in memory as nested records and saves it as a compound file. The
 * main stream holds the document record, the main master, one record per slide, then a directory
 * of their offsets and the edit record that points to that directory. The user stream can only be
 * built afterwards, because it stores where the edit record landed. Records refer to each other by
 * persist ids, slide ids, shape ids, font positions and picture numbers, which are handed out in
 * separate functions and must stay in step. Each record is opened with begin and closed by passing
 * the result to end, inner records before outer ones.
 */
#include "output/ppt_writer.h"

#include <algorithm>

#include "document/compound_file.h"  // for WriteCompoundFile
#include "output/office_art.h"     // for Records, WriteFbse, WriteBlip
#include "output/ppt_records.h"    // for PptRecord, WriteTextMasterStyle, WriteMasterPlaceholders

namespace varnel::writers {

namespace {

using document::Bytes;

using namespace art;
using namespace ppt;
// Slide ids link slides to their entries in the document's lists and to their master. They are
// separate from the persist ids below, which lead to file offsets.
constexpr std::uint32_t kMasterSlideId = 0x80000000, kFirstSlideId = 0x100;
// A persist id is the one-based place of a record in the offsets list of BuildPowerPointDocument,
// so these values fix the writing order: document, master, slides.
constexpr std::uint32_t kDocumentPersist = 1, kMasterPersist = 2, kFirstSlidePersist = 3;
// The master's shapes count up from 1024 and those of the slides from 2048, so the master may use
// at most 1024 ids before the two ranges meet.
constexpr int kMasterGroupShape = 1024, kFirstSlideShape = 2048;
constexpr int kNotesWidth = 4320, kNotesHeight = 5760;
constexpr std::uint32_t kBackgroundShape = 0x0C00;
constexpr int kFaceUnits = 32;  // UTF-16 units of a font entry's face
// The master's colour schemes, the first the one in use: background, text
// and lines, shadows, title text, fills, accent, accent and hyperlink,
// accent and followed hyperlink.
constexpr std::uint32_t kSchemes[7][8] = {
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0x00CC99, 0x3333CC, 0xCCCCFF, 0xB2B2B2},
    {0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00, 0xFF9900, 0x00FFFF, 0xFF0000, 0x969696},
    {0xFFFFCC, 0x000000, 0x666633, 0x808000, 0x339933, 0x800000, 0x0033CC, 0xFFCC66},
    {0xFFFFFF, 0x000000, 0x333333, 0x000000, 0xDDDDDD, 0x808080, 0x4D4D4D, 0xEAEAEA},
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0xFFCC66, 0x0000FF, 0xCC00CC, 0xC0C0C0},
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0xC0C0C0, 0x0066FF, 0xFF0000, 0x009900},
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0x3399FF, 0x99FFCC, 0xCC00CC, 0xB2B2B2},
};
// Instances of a colour scheme: one offered by the master, the one a slide uses.
constexpr std::uint16_t kOfferedScheme = 6, kSchemeInUse = 1;
// Each mask announces which character fields follow it in a text run. writeTextBox writes one font
// index after the Asian mask and two after the other, so a mask and the fields written for it must
// change together.
constexpr std::uint32_t kCharacterMaskAsian = 0x00260000, kCharacterMaskOther = 0x00470000;
constexpr std::uint32_t kUserEditTail = 0x0062;
constexpr std::uint32_t kCurrentUserToken = 0xE391C05F;
constexpr std::uint16_t kDocFileVersion = 1012;
constexpr std::uint32_t kReleaseVersion = 8;
// Compound files normally keep streams shorter than 4096 bytes in a separate mini stream.
// BuildCurrentUser pads its short stream up to this size.
constexpr std::size_t kMinimumStreamBytes = 4096;
// The identifier every picture store entry of a presentation carries.
constexpr std::uint8_t kStoreIdentifier[16] = {0xC7, 0x0B, 0xB0, 0x5D, 0x38, 0xC0, 0x88, 0xBD,
                                               0x1C, 0x3B, 0x59, 0xB5, 0x5F, 0xB8, 0xE0, 0x42};
constexpr std::array<std::uint8_t, 16> kPresentationClass{0x10, 0x8D, 0x81, 0x64, 0x9B, 0x4F, 0xCF, 0x11,
                                                          0x86, 0xEA, 0x00, 0xAA, 0x00, 0xB9, 0x29, 0xE8};

// The background has no anchor or text. Callers write it after closing the group container, as a
// sibling of the group inside the drawing.
void writeBackgroundShape(Records& r, std::uint32_t id) {
    const std::size_t shape = r.begin(kSpContainer);
    WriteFsp(r, kShapeRectangle, id, kBackgroundShape);
    WriteOpt(r, {{0x0181, 0x08000000}, {0x0183, 0x08000005}, {0x0193, 9150350}, {0x0194, 6864350},
                 {0x01BF, 0x00120012}, {0x01FF, 0x00080000}, {0x0304, 9}, {0x033F, 0x00010001}});
    r.end(shape);
}

// Without a scheme argument this writes the first scheme, which is how the master and the slides
// all come to use the same one. The eight colours must keep the order of the table, since their
// position gives them their role.
void writeColourScheme(Records& r, std::uint16_t instance, const std::uint32_t (&scheme)[8] = kSchemes[0]) {
    const std::size_t at = r.begin(kColorSchemeAtom, 0, instance);
    for (std::uint32_t c : scheme) WriteColour(r, c, 0);
    r.end(at);
}

// The layout record has exactly eight placeholder slots, so at most eight types may be passed.
// Unused slots stay 0: the master's {1, 2, 7, 9, 8} becomes 1, 2, 7, 9, 8, 0, 0, 0, and a slide's
// empty list gives eight zeros. The master passes 0 as its own master.
void writeSlideAtom(Records& r, std::uint32_t layout, std::initializer_list<std::uint8_t> placeholders,
                    std::uint32_t master, std::uint16_t flags) {
    const std::size_t at = r.begin(kSlideAtom, 2);
    r.u32(layout);
    std::array<std::uint8_t, 8> types{};
    std::copy(placeholders.begin(), placeholders.end(), types.begin());
    for (std::uint8_t t : types) r.w.u8(t);
    r.u32(master);
    r.u32(0);  // notes
    r.w.u16(flags);
    r.w.u16(0);
    r.end(at);
}

// A text box or one table cell, depending on box.ruled. The text is declared as kTextOther, so
// whatever the runs leave unset comes from the style that writeEnvironment writes for that type.
void writeTextBox(Records& r, const SlideTextBox& box, std::uint32_t id) {
    const std::size_t shape = r.begin(kSpContainer);
    WriteFsp(r, box.ruled ? kShapeRectangle : kShapeTextBox, id, kHasAnchorAndType);
    // Text margins 0, no fill; a table cell keeps a 1-point black line.
    const std::uint32_t line = box.ruled ? 0x00080008 : 0x00080000;
    WriteOpt(r, {{0x0081, 0}, {0x0082, 0}, {0x0083, 0}, {0x0084, 0}, {0x0087, box.ruled ? 1u : 0u},
                 {0x0088, box.vertical ? 1u : 0u}, {0x01BF, 0x00100000}, {0x01C0, 0x00000000}, {0x01CB, 12700},
                 {0x01FF, line}});
    const std::size_t anchor = r.begin(kClientAnchor, 0);
    // The anchor's order is top, left, right, bottom, not that of the rectangle's fields. Each
    // value is stored in 16 bits, so coordinates must lie within -32768 to 32767 master units.
    for (int v : {box.rect.top, box.rect.left, box.rect.right, box.rect.bottom}) r.w.i16(static_cast<std::int16_t>(v));
    r.end(anchor);
    const std::size_t textbox = r.begin(kClientTextbox);
    std::size_t at = r.begin(kTextHeaderAtom, 0);
    r.u32(kTextOther);
    r.end(at);
    // An empty box, such as a table cell without text, gets a single space, so the text record
    // always holds at least one character.
    const std::u16string text = box.text.empty() ? std::u16string(u" ") : box.text;
    at = r.begin(kTextCharsAtom, 0);
    r.units(text);
    r.end(at);
    at = r.begin(kStyleTextPropAtom, 0);
    // Runs also cover the closing paragraph mark, which is not in the text itself. "AB" gives 3
    // and the space of an empty box gives 2. The count is in UTF-16 units, so a surrogate pair
    // counts as two, and a carriage return inside the text counts as one.
    const auto count = static_cast<std::uint32_t>(text.size() + 1);
    r.u32(count);  // one paragraph run over the text
    // Indent level 0 and an empty mask: no paragraph settings follow, and the paragraphs keep
    // those of the style.
    r.w.u16(0);
    r.u32(0);
    r.u32(count);  // one character run: font, size and colour
    r.u32(box.asianFont ? kCharacterMaskAsian : kCharacterMaskOther);
    r.w.u16(static_cast<std::uint16_t>(box.font));
    // The mask for other fonts announces a second font field, filled with the same index. Leaving
    // it out would make the reader take the size as a font.
    if (!box.asianFont) r.w.u16(static_cast<std::uint16_t>(box.font));
    r.w.u16(static_cast<std::uint16_t>(std::clamp(box.points, 1, 4000)));
    WriteColour(r, box.colour, kRgbColour);
    r.end(at);
    r.end(textbox);
    r.end(shape);
}

// A picture frame showing the presentation's image at the rectangle.
void writePicture(Records& r, const SlidePicture& picture, std::uint32_t id) {
    // picture.image counts from 1 in the order of presentation.pictures, the order in which
    // writeDrawingGroup fills the store. The name property holds only a length; the characters are
    // handed to WriteOpt separately.
    const std::size_t shape = r.begin(kSpContainer);
    WriteFsp(r, kShapePictureFrame, id, kHasAnchorAndType);
    const std::string name = PictureName(picture.image, true);
    WriteOpt(r,
             {{0x0085, 2}, {0x0087, 1}, {kPropertyBlipIndex, static_cast<std::uint32_t>(picture.image)},
              {kPropertyBlipName, static_cast<std::uint32_t>(name.size())}, {0x0106, 2}, {0x0181, 0x08000004},
              {0x0183, 0x08000000}, {0x01BF, 0x00100000}, {0x01C0, 0x08000001}, {0x01FF, 0x00080000},
              {0x0201, 0x08000002}},
             name);
    const std::size_t anchor = r.begin(kClientAnchor, 0);
    for (int v : {picture.rect.top, picture.rect.left, picture.rect.right, picture.rect.bottom})
        r.w.i16(static_cast<std::int16_t>(v));
    r.end(anchor);
    r.end(shape);
}

// Expects nextId to be groupId + 1 and leaves it at the first id not yet used. With group 2048,
// two boxes and one picture, the boxes take 2049 and 2050, the picture 2051 and the background
// 2052, and the next slide's group gets 2053.
void writeDrawing(Records& r, const SlideContent& slide, std::uint32_t groupId, std::uint32_t& nextId) {
    const std::size_t drawing = r.begin(kDrawing);
    const std::size_t dg = r.begin(kDgContainer);
    const std::size_t fdg = r.begin(kFdg, 0, 1);
    const auto shapes = static_cast<std::uint32_t>(slide.boxes.size() + slide.pictures.size());
    // The 2 adds the group shape and the background to the boxes and pictures. Both this count and
    // the last id are written before the shapes, so a new kind of shape has to be added here as
    // well as below.
    r.u32(shapes + 2);
    r.u32(groupId + shapes + 1);
    r.end(fdg);
    const std::size_t group = r.begin(kSpgrContainer);
    WriteGroupShape(r, groupId);
    for (const SlideTextBox& box : slide.boxes) writeTextBox(r, box, nextId++);
    // Shapes written later lie on top, so pictures cover text boxes where they overlap.
    for (const SlidePicture& picture : slide.pictures) writePicture(r, picture, nextId++);
    r.end(group);
    writeBackgroundShape(r, nextId++);
    r.end(dg);
    r.end(drawing);
}

// Line breaking rules, the fonts, the default language and the style of other text.
void writeEnvironment(Records& r, const std::vector<PresentationFont>& fontList) {
    constexpr std::uint16_t kKinsokuInstance = 2, kKinsokuAtomInstance = 3;
    constexpr std::uint32_t kStandardKinsoku = 1;
    // Spelling info 2, language Japanese, alternative language US English.
    constexpr std::uint8_t kDefaultSpecialInfo[] = {0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x11, 0x04, 0x09, 0x04};
    const std::size_t environment = r.begin(kEnvironment);
    const std::size_t kinsoku = r.begin(kKinsoku, kContainerVersion, kKinsokuInstance);
    std::size_t at = r.begin(kKinsokuAtom, 0, kKinsokuAtomInstance);
    r.u32(kStandardKinsoku);
    r.end(at);
    r.end(kinsoku);
    const std::size_t fonts = r.begin(kFontCollection);
    for (std::size_t i = 0; i < fontList.size(); ++i) {
        // The instance is the font's position in the list, the number that SlideTextBox::font
        // refers to. Sorting or filtering the list here would give text the wrong font.
        at = r.begin(kFontEntityAtom, 0, static_cast<std::uint16_t>(i));
        // The face field has a fixed 32 units. Cutting to 31 before filling up with zeros keeps a
        // terminator in every case: a 40-unit name becomes 31 units and one zero, a 5-unit name is
        // followed by 27 zeros.
        std::u16string face = fontList[i].face.substr(0, kFaceUnits - 1);
        face.resize(kFaceUnits, u'\0');
        r.units(face);
        r.w.u8(static_cast<std::uint8_t>(fontList[i].charset));
        r.w.u8(0);
        r.w.u8(0);
        r.w.u8(0);  // pitch and family: not known
        r.end(at);
    }
    r.end(fonts);
    at = r.begin(kTextSpecialInfoDefaultAtom, 0);
    r.w.bytes(kDefaultSpecialInfo, sizeof kDefaultSpecialInfo);
    r.end(at);
    // This is the only text type whose style belongs to the environment; the other seven are
    // written with the main master.
    WriteTextMasterStyle(r, kTextOther);
    r.end(environment);
}

// The drawing counts of the presentation's n pictures: one id cluster
// of the master (7 shapes) and one of 3 shapes per picture.
void writeDrawingGroup(Records& r, const std::vector<std::string>& pictures) {
    const std::size_t group = r.begin(kDrawingGroup);
    const std::size_t dgg = r.begin(kDggContainer);
    const auto n = static_cast<std::uint32_t>(pictures.size());
    std::size_t at = r.begin(kFdgg, 0);
    for (std::uint32_t v : {std::max(2051u, 1024 * n + 1027), n + 2, 2 * n + 6, n + 1}) r.u32(v);
    r.u32(1);
    r.u32(7);
    for (std::uint32_t i = 0; i < n; ++i) {
        r.u32(i + 2);
        r.u32(3);
    }
    r.end(at);
    // A presentation without pictures gets no store at all, just as WritePresentation then leaves
    // out the "Pictures" stream.
    if (n > 0) {
        // The store names each picture by its place in the "Pictures" stream.
        const std::size_t store = r.begin(kBStoreContainer, kContainerVersion, static_cast<std::uint16_t>(n));
        std::uint32_t offset = 0;
        for (const std::string& picture : pictures) {
            WriteFbse(r, picture, kStoreIdentifier, offset, false);
            // The offset must grow by exactly what WriteBlip puts out for the same picture in
            // BuildPicturesStream, which goes through the list in the same order. The first
            // picture is at 0, the second at the first one's BlipSize.
            offset += BlipSize(picture);
        }
        r.end(store);
    }
    WriteOpt(r, {{0x0181, 0x08000004}, {0x0183, 0x08000000}, {0x01BF, 0x00100010}, {0x01C0, 0x08000001},
                 {0x01FF, 0x00080008}, {0x0201, 0x08000002}});
    // The recently used colours (blue, green, red) and the colours offered
    // first for fills, lines and shadows.
    at = r.begin(kColorMru, 0, 3);
    for (std::uint32_t c : {0x000000FFu, 0x0000FF00u, 0x00FF0000u}) r.u32(c);
    r.end(at);
    // The instance gives the number of colours that follow, 4 here and 3 in the record above, so
    // it changes with the list.
    at = r.begin(kSplitMenuColors, 0, 4);
    for (std::uint32_t c : {0x08000004u, 0x08000001u, 0x08000002u, 0x100000F7u}) r.u32(c);
    r.end(at);
    r.end(dgg);
    r.end(group);
}

// The slide view: its snapping, its scale and position and two guides.
void writeViewSettings(Records& r) {
    constexpr std::uint32_t kHorizontalGuide = 0, kVerticalGuide = 1;
    constexpr std::int32_t kViewScale[8] = {37, 100, 37, 100, 0x0062B27C, 0x3003DF0B, 0x0062B274, 8};
    constexpr std::int32_t kViewPlace[4] = {6054, 1782, -1962, -90};  // size, then origin
    const std::size_t list = r.begin(kList);
    const std::size_t view = r.begin(kSlideViewInfo);
    std::size_t at = r.begin(kSlideViewInfoAtom, 0);
    for (std::uint8_t v : {0, 1, 0}) r.w.u8(v);  // snap to grid, snap to shapes
    r.end(at);
    at = r.begin(kViewInfoAtom, 0);
    for (std::int32_t v : kViewScale) r.w.i32(v);
    for (std::int32_t v : kViewPlace) r.w.i32(v);
    for (std::uint8_t v : {1, 0, 0, 0}) r.w.u8(v);  // zoom to fit, no draft mode
    r.end(at);
    for (const auto& [type, position] : {std::pair{kHorizontalGuide, 2160u}, std::pair{kVerticalGuide, 2880u}}) {
        at = r.begin(kGuideAtom, 0);
        r.u32(type);
        r.u32(position);
        r.end(at);
    }
    r.end(view);
    r.end(list);
}

// The order of the parts inside the document record is fixed by the format: settings, fonts and
// pictures first, then the master list, the view, the footers and the slide list, and an end mark.
void writeDocument(Records& r, const Presentation& p) {
    constexpr std::uint16_t kSlideHeadersFooters = 3;
    constexpr std::uint16_t kFootersShown = 0x0025;  // date, slide number and footer placeholders on
    const std::size_t document = r.begin(kDocument);
    std::size_t at = r.begin(kDocumentAtom, 1);
    for (std::uint32_t v : {static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height),
                            static_cast<std::uint32_t>(kNotesWidth), static_cast<std::uint32_t>(kNotesHeight), 5u, 10u,
                            0u, 0u})
        r.u32(v);
    r.w.u16(1);  // first slide number
    r.w.u16(6);  // slide size type
    for (std::uint8_t v : {0, 0, 0, 1}) r.w.u8(v);
    r.end(at);

    writeEnvironment(r, p.fonts);
    writeDrawingGroup(r, p.pictures);

    // Writes a list whose entries pair a persist id with a slide id, both counting up together.
    // For slides, the third entry has persist id 5 and slide id 0x102. The instance tells the
    // lists apart: 1 for masters, 0 for slides.
    const auto persistList = [&r](std::uint16_t instance, std::uint32_t firstPersist, std::uint32_t firstId,
                                  std::size_t count) {
        const std::size_t list = r.begin(kSlideListWithText, kContainerVersion, instance);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t atom = r.begin(kSlidePersistAtom, 0);
            r.u32(firstPersist + static_cast<std::uint32_t>(i));
            r.u32(0);
            r.u32(0);
            r.u32(firstId + static_cast<std::uint32_t>(i));
            r.u32(0);
            r.end(atom);
        }
        r.end(list);
    };
    persistList(1, kMasterPersist, kMasterSlideId, 1);
    writeViewSettings(r);
    const std::size_t footers = r.begin(kHeadersFooters, kContainerVersion, kSlideHeadersFooters);
    at = r.begin(kHeadersFootersAtom, 0);
    r.w.u16(0);  // date format
    r.w.u16(kFootersShown);
    r.end(at);
    r.end(footers);
    // Entry i must describe the slide whose offset BuildPowerPointDocument stores under persist id
    // 3 + i, so both go through the slides in the same order. Without slides the list is written
    // empty.
    persistList(0, kFirstSlidePersist, kFirstSlideId, p.slides.size());
    // A record without content that marks the end of the document's parts.
    r.end(r.begin(kEndDocumentAtom, 0));
    r.end(document);
}

void writeMainMaster(Records& r) {
    const std::size_t master = r.begin(kMainMaster);
    writeSlideAtom(r, 1, {1, 2, 7, 9, 8}, 0, 0);
    for (const auto& scheme : kSchemes) writeColourScheme(r, kOfferedScheme, scheme);
    // kTextOther is missing on purpose of the format: its style is in the environment record.
    for (TextType type : {kTextTitle, kTextBody, kTextNotes, kTextCentreBody, kTextCentreTitle, kTextHalfBody,
                          kTextQuarterBody})
        WriteTextMasterStyle(r, type);
    // The group shape, the five placeholders, then the background shape
    // that takes the id after the group's.
    constexpr std::uint32_t kMasterShapes = 7, kBackground = kMasterGroupShape + 1;
    const std::size_t drawing = r.begin(kDrawing);
    const std::size_t dg = r.begin(kDgContainer);
    const std::size_t fdg = r.begin(kFdg, 0, 1);
    r.u32(kMasterShapes - 1);
    // The highest shape id of the master: the group is 1024, the background 1025 and the five
    // placeholders 1026 to 1030, which is 1024 + 7 - 1.
    r.u32(kMasterGroupShape + kMasterShapes - 1);
    r.end(fdg);
    const std::size_t group = r.begin(kSpgrContainer);
    WriteGroupShape(r, kMasterGroupShape);
    WriteMasterPlaceholders(r, kBackground + 1);
    r.end(group);
    writeBackgroundShape(r, kBackground);
    r.end(dg);
    r.end(drawing);
    writeColourScheme(r, kSchemeInUse);
    r.end(master);
}

// nextShape runs on across all slides, so no two slides share a shape id. Even a slide without
// content uses two, one for its group and one for its background.
void writeSlide(Records& r, const SlideContent& slide, std::uint32_t& nextShape) {
    constexpr std::uint32_t kBlankLayout = 16;
    constexpr std::uint16_t kFollowMaster = 7;  // the master's objects, scheme and background
    const std::size_t at = r.begin(kSlide);
    writeSlideAtom(r, kBlankLayout, {}, kMasterSlideId, kFollowMaster);
    // The group's id has to be taken before the drawing is written, since writeDrawing numbers the
    // other shapes from the advanced counter.
    const std::uint32_t group = nextShape++;
    writeDrawing(r, slide, group, nextShape);
    writeColourScheme(r, kSchemeInUse);
    r.end(at);
}

}  // namespace

// The product is formed in 64 bits so that large pixel values don't overflow, and a resolution of
// 0 or less counts as 1 to avoid dividing by zero. As many pixels as the resolution give exactly
// kMasterUnitsPerInch; fractions are cut off towards zero.
int PixelsToMasterUnits(int pixels, int resolution) {
    return static_cast<int>(static_cast<long long>(pixels) * kMasterUnitsPerInch / std::max(1, resolution));
}

// Notes the position of every top-level record just before writing it, then lists these offsets in
// the directory. userEditOffset is an output, valid once the function returns, and
// BuildCurrentUser needs it.
Bytes BuildPowerPointDocument(const Presentation& presentation, std::uint32_t& userEditOffset) {
    Records r;
    std::vector<std::uint32_t> offsets{r.position()};
    writeDocument(r, presentation);
    offsets.push_back(r.position());
    writeMainMaster(r);
    std::uint32_t nextShape = kFirstSlideShape;
    for (const SlideContent& slide : presentation.slides) {
        offsets.push_back(r.position());
        writeSlide(r, slide, nextShape);
    }
    const std::uint32_t directory = r.position();
    std::size_t at = r.begin(kPersistDirectoryAtom, 0);
    // The lower 20 bits hold the first persist id and the upper 12 the number of offsets that
    // follow. Two slides give four offsets, so the value is 1 | 4 << 20 = 0x00400001.
    r.u32(kDocumentPersist | static_cast<std::uint32_t>(offsets.size()) << 20);
    for (std::uint32_t offset : offsets) r.u32(offset);
    r.end(at);
    userEditOffset = r.position();
    at = r.begin(kUserEditAtom, 0);
    r.u32(kFirstSlideId);
    r.w.u16(0);  // version
    r.w.u8(0);   // minor version
    r.w.u8(3);   // major version
    r.u32(0);    // no earlier edit
    // Readers work backwards: the user stream leads to this record, this offset to the directory,
    // and the persist id after it to the document record.
    r.u32(directory);
    r.u32(kDocumentPersist);
    // Not below any persist id in use (the last slide's).
    r.u32(static_cast<std::uint32_t>(offsets.size()));
    r.w.u16(1);  // last view: slides
    r.w.u16(kUserEditTail);
    r.end(at);
    // bytes is a member of r, so a plain return would copy the whole stream.
    return std::move(r.bytes);
}

Bytes BuildCurrentUser(std::uint32_t userEditOffset, const std::string& userName) {
    Records r;
    const std::size_t at = r.begin(kCurrentUserAtom, 0);
    // The size of the fixed part, this field included: three 32-bit values, two 16-bit values, two
    // single bytes and a last 16-bit value make 12 + 4 + 2 + 2 = 20. The name and the release
    // version after it are not counted.
    r.u32(20);
    r.u32(kCurrentUserToken);
    r.u32(userEditOffset);
    r.w.u16(static_cast<std::uint16_t>(userName.size()));
    r.w.u16(kDocFileVersion);
    r.w.u8(3);
    r.w.u8(0);
    r.w.u16(0);
    // The name is written as single bytes without a terminator; its end is known only from the
    // length stored above.
    r.w.bytes(userName.data(), userName.size());
    r.u32(kReleaseVersion);
    r.end(at);
    // The padding comes after the record is closed, so the zeros are not part of its content.
    if (r.bytes.size() < kMinimumStreamBytes) r.bytes.resize(kMinimumStreamBytes, 0);
    return std::move(r.bytes);
}

// The pictures follow each other without a header or index; they are found only through the
// offsets in the document's picture store.
Bytes BuildPicturesStream(const Presentation& presentation) {
    Records r;
    for (const std::string& picture : presentation.pictures) WriteBlip(r, picture);
    return std::move(r.bytes);
}

bool WritePresentation(const std::string& path, const Presentation& presentation) {
    std::uint32_t userEdit = 0;
    // This has to be a statement of its own before the stream list, because it fills userEdit for
    // the "Current User" stream.
    Bytes document = BuildPowerPointDocument(presentation, userEdit);
    std::vector<document::CompoundStream> streams{{"PowerPoint Document", std::move(document)},
                                        {"Current User", BuildCurrentUser(userEdit, "Varnel")}};
    if (!presentation.pictures.empty()) streams.push_back({"Pictures", BuildPicturesStream(presentation)});
    return document::WriteCompoundFile(path, streams, kPresentationClass);
}

}  // namespace varnel::writers
