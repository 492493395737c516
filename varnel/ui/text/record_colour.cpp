/*
 * Picks the colour a text record is drawn in from the current colour mode, and hands back the
 * caller's previous colour where the record has none of its own.
 */
#include "ui/text/record_colour.h"

#include <algorithm>

#include "document/text_records.h"  // for GetCharClass
#include "ui/color_ref.h"           // for QColorOfColorRef

namespace varnel::text {

// The classColors entry is itself an index into the colour table and is clamped to it; index is
// not checked, so callers must pass a valid slot.
QColor ClassColour(const TextColors& colors, int index) {
    const int i = colors.classColors[static_cast<std::size_t>(index)];
    return QColorOfColorRef(colors.table[static_cast<std::size_t>(std::clamp(i, 0, kClassColorTableSize - 1))]);
}

QColor RecordTextColour(const TextChar& r, const TextColors& colors, const QColor& previous) {
    const bool fullWidthSpace = r.leadByte == 0x81 && r.codeByte == 0x40;
    const QColor text = QColorOfColorRef(colors.text);
    switch (colors.mode) {
    case kColorCharKind: {
        const int cls =
            document::GetCharClass(static_cast<std::uint16_t>(r.leadByte << 8 | r.codeByte), r.leadByte != 0 ? 2 : 1);
        return cls >= 0 && cls < kTabColorIndex && !fullWidthSpace ? ClassColour(colors, cls) : previous;
    }
    case kColorAnalysis: {
        if (fullWidthSpace) return previous;
        // Just the low four bits select the colour: 0x12 gives 2 and so analysis2, while 0x10
        // gives 0 and so the text colour.
        const int nibble = r.markByte & 0x0F;
        return nibble == 1 ? QColorOfColorRef(colors.analysis1) : nibble == 2 ? QColorOfColorRef(colors.analysis2) : text;
    }
    case kColorLetterColour:
        return fullWidthSpace ? previous : QColorOfColorRef(static_cast<ColorRef>(r.letterColor) & 0xFFFFFF);
    default: return text;
    }
}

}  // namespace varnel::text
