// Record types of the binary presentation and the constant content of its
// main master: the master text styles of every text type and the five
// placeholder shapes (title, body, date, footer, slide number).
#pragma once

#include <cstdint>

#include "output/office_art.h"  // for Records

namespace varnel::writers::ppt {

// Record types, in hex as the format lists them.
enum PptRecord : std::uint16_t {
    kDocument = 0x03E8, kDocumentAtom = 0x03E9, kEndDocumentAtom = 0x03EA, kSlide = 0x03EE, kSlideAtom = 0x03EF,
    kEnvironment = 0x03F2, kSlidePersistAtom = 0x03F3, kMainMaster = 0x03F8, kSlideViewInfo = 0x03FA,
    kGuideAtom = 0x03FB, kViewInfoAtom = 0x03FD, kSlideViewInfoAtom = 0x03FE, kDrawingGroup = 0x040B,
    kDrawing = 0x040C, kList = 0x07D0, kFontCollection = 0x07D5, kColorSchemeAtom = 0x07F0,
    kPlaceholderAtom = 0x0BC3, kTextHeaderAtom = 0x0F9F, kTextCharsAtom = 0x0FA0, kStyleTextPropAtom = 0x0FA1,
    kMasterTextPropAtom = 0x0FA2, kTextMasterStyleAtom = 0x0FA3, kTextSpecialInfoDefaultAtom = 0x0FA9,
    kTextSpecialInfoAtom = 0x0FAA, kFontEntityAtom = 0x0FB7, kKinsoku = 0x0FC8, kKinsokuAtom = 0x0FD2,
    kSlideNumberMetaCharAtom = 0x0FD8, kHeadersFooters = 0x0FD9, kHeadersFootersAtom = 0x0FDA,
    kSlideListWithText = 0x0FF0, kUserEditAtom = 0x0FF5, kCurrentUserAtom = 0x0FF6,
    kGenericDateMetaCharAtom = 0x0FF8, kFooterMetaCharAtom = 0x0FFA, kPersistDirectoryAtom = 0x1772,
    kColorMru = 0xF11A,
};

// The kinds of text a text box or a master text style is for.
enum TextType : std::uint16_t {
    kTextTitle = 0, kTextBody = 1, kTextNotes = 2, kTextOther = 4, kTextCentreBody = 5, kTextCentreTitle = 6,
    kTextHalfBody = 7, kTextQuarterBody = 8,
};

// The colour index of a colour given as RGB, not as a scheme colour.
inline constexpr std::uint8_t kRgbColour = 0xFE;

// A colour: RGB with the scheme index, or kRgbColour.
void WriteColour(art::Records& r, std::uint32_t rgb, std::uint8_t index);

// The master's text style of the type, its levels with paragraph and character settings.
void WriteTextMasterStyle(art::Records& r, TextType type);

// The master's five placeholder shapes, from firstId on, inside its shape group.
void WriteMasterPlaceholders(art::Records& r, std::uint32_t firstId);

}  // namespace varnel::writers::ppt
