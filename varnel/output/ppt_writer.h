// The binary PowerPoint presentation (.ppt): one slide per page that keeps
// the page layout, every text area a text box and every table cell a ruled
// box with its text, every figure a picture frame, placed in master units
// (576 per inch). The records go into the streams "PowerPoint Document",
// "Current User" and "Pictures" of an OLE compound file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/stored_bytes.h"  // for Bytes

namespace varnel::writers {

inline constexpr int kMasterUnitsPerInch = 576;

// A rectangle in master units.
struct SlideRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct SlideTextBox {
    SlideRect rect;
    std::u16string text;     // lines parted by carriage returns
    bool vertical = false;   // text flows top to bottom
    bool ruled = false;      // a table cell: drawn with its border
    int font = 0;            // index into the presentation's fonts
    bool asianFont = true;   // the font is referred to as the East Asian one
    int points = 12;
    std::uint32_t colour = 0;  // 0xRRGGBB
};

struct SlidePicture {
    SlideRect rect;
    int image = 1;  // 1-based place in the presentation's pictures
};

struct SlideContent {
    std::vector<SlideTextBox> boxes;
    std::vector<SlidePicture> pictures;
};

struct PresentationFont {
    std::u16string face;
    int charset = 128;
};

struct Presentation {
    int width = 0, height = 0;  // slide size in master units
    std::vector<PresentationFont> fonts;
    std::vector<SlideContent> slides;
    std::vector<std::string> pictures;  // JPEG or PNG files, by image number
};

// Pixels at a resolution in master units (multiplied before divided).
int PixelsToMasterUnits(int pixels, int resolution);

// The stream "PowerPoint Document" and the offset of its UserEditAtom.
document::Bytes BuildPowerPointDocument(const Presentation& presentation, std::uint32_t& userEditOffset);
// The stream "Current User" naming the edit at the offset.
document::Bytes BuildCurrentUser(std::uint32_t userEditOffset, const std::string& userName);

// The stream "Pictures": the blip of every picture in order.
document::Bytes BuildPicturesStream(const Presentation& presentation);

// Writes the presentation beside path and puts it in its place only when complete.
bool WritePresentation(const std::string& path, const Presentation& presentation);

}  // namespace varnel::writers
