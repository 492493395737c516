// The English engine: the entry points over one recognition engine of the
// core with printable ASCII, Latin fonts and Tesseract's English model.
#include "fandrel.h"

#include "code_table.h"          // for decodeCode, kindStandIn
#include "cpict_info.h"          // for CPICT_INFO
#include "field_records.h"       // for readFieldLines
#include "fld.h"                 // for Fld
#include "module.h"              // for VARNEL_ORDINAL_TABLE
#include "pemblor.h"             // for setRecogCharKind
#include "recg.h"                // for Recg
#include "recg_io.h"             // for boxOfRecord, writeReading
#include "recog_target_filter.h"  // for recogTargetFilter: the area's character kinds
#include "recognition_engine.h"  // for RecognitionEngine
#include "source_page.h"         // for setSourcePage

VARNEL_ORDINAL_TABLE({1, "openEnglishRecogDic"}, {2, "closeEnglishRecogDic"}, {3, "recognizeEnglishChar"},
                     {4, "recognizeEnglishAllForWin"});

namespace {

constexpr int kDictionaryUnreadable = -121;

engine::RecognitionEngine& recogniser() {
    static engine::RecognitionEngine english{
        {engine::Script::English, {"DejaVu Serif", "DejaVu Sans", "IPAMincho", "IPAGothic"}, "eng", ""}};
    return english;
}

// The area's character kinds over the engine's Windows-1252 codes. The kind
// filter knows Shift-JIS, whose single bytes above ASCII are half-width kana,
// so a letter, digit or sign above ASCII (é, ß, ¿) is judged by the ASCII one
// of its kind.
engine::CodeFilter westernTargetFilter() {
    auto allowed = recogTargetFilter();
    if (!allowed) return allowed;
    return [allowed](std::uint16_t code) {
        constexpr std::uint16_t kFirstNonAscii = 0x80;
        if (code < kFirstNonAscii) return allowed(code);
        const std::optional<char> standIn = engine::kindStandIn(engine::decodeCode(code, engine::Script::English));
        return standIn && allowed(static_cast<unsigned char>(*standIn));
    };
}

int readField(const CPICT_INFO& image, Fld& field) {
    if (field.attr.classCode == kClassGroup && field.cells) {
        for (Fld* cell = field.cells->next; cell && cell != field.cells; cell = cell->next)
            if (const int result = readField(image, *cell); result != engine::kFieldRead) return result;
        return engine::kFieldRead;
    }
    // It answers only the kinds the area (or cell) allows: its own choice,
    // not one left by the area read before. A table that cannot be used
    // fails the field with pemblor's code, as in the Japanese engine.
    if (const int selected = setRecogCharKind(field.attr.charKinds[0], field.attr.charKinds[1]); selected < 1)
        return selected;
    // Like the engine it stands in for, it reports the spaces of the text
    // itself. European text has no kana ruby: a line the layout took for
    // ruby keeps to the area's kinds as well.
    const engine::CodeFilter allowed = westernTargetFilter();
    return engine::readFieldLines(recogniser(), image, field, engine::Writing::Horizontal, allowed, allowed,
                                  engine::Spacing::EuropeanWords);
}

}  // namespace

extern "C" {

int openEnglishRecogDic(const char*, const char* const*, int, const char*) {
    return recogniser().open() ? 1 : kDictionaryUnreadable;
}

int closeEnglishRecogDic() {
    recogniser().close();
    return 1;
}

int recognizeEnglishChar(const CPICT_INFO* image, Recg* record, int) {
    if (!image || !record) return 0;
    const auto reading = recogniser().readBox(*image, engine::boxOfRecord(*record), 0, westernTargetFilter());
    if (!reading) return 0;
    engine::writeReading(*record, *reading, engine::imageDpi(*image), *recogniser().classifier());
    return 1;
}

int recognizeEnglishAllForWin(Fld* group, int count, const CPICT_INFO* layoutImage, LayoutResult*) {
    if (!layoutImage) return 0;
    Fld* field = group;
    for (int i = 0; i < count && field; ++i, field = field->next)
        if (const int result = readField(*layoutImage, *field); result != engine::kFieldRead) return result;
    return engine::kFieldRead;
}

int setEnglishSourcePage(const CPICT_INFO* gray, double enlargement) {
    engine::setSourcePage(gray, enlargement);
    return 1;
}

}  // extern "C"
