// The text size and line spacing of EPUB books, as the settings
// "EpubUseFixedFontSize", "EpubFontSize" and "EpubLinePitchType" choose them.
#pragma once

namespace varnel::writers::office {

// The line spacings of "EpubLinePitchType".
enum EpubLinePitch : int { kPitchTwoLines = 0, kPitchOneAndAHalfLines = 1, kPitchOneLine = 2 };

struct EpubFontInfo {
    // With a fixed size the body text is size / 10 times the reading
    // system's text size (20 "大", 15 "中", 10 "小"; 0 leaves it as it is),
    // headings about one and a half times that, and every line takes the
    // line pitch. Without it the reading system chooses both.
    bool fixedSize = false;
    int size = 0;
    int linePitch = kPitchTwoLines;
};

}  // namespace varnel::writers::office
