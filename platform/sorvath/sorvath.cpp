// The GBK engine: one recognition engine of the core per language, made when
// the language is first read.
#include "sorvath.h"

#include <memory>

#include "cpict_info.h"          // for CPICT_INFO
#include "field_records.h"       // for readFieldLines
#include "lumbrik.h"             // for Gbk_Language, Gbk_Direction
#include "module.h"              // for VARNEL_ORDINAL_TABLE
#include "recg.h"                // for Recg
#include "recg_io.h"             // for boxOfRecord, writeReading
#include "recognition_engine.h"  // for RecognitionEngine

VARNEL_ORDINAL_TABLE({4, "Gbk_OpenEngine"}, {5, "Gbk_RecognizeBox"}, {6, "Gbk_RecognizeField"},
                     {9, "Gbk_CloseEngine"}, {24, "Gbk_RecognizeCharBits"});

namespace {

constexpr int kDictionaryUnreadable = -121;

// Vertical lines have no Tesseract model here: they are read by shape alone.
engine::EngineProfile profileOf(int language) {
    switch (language) {
    case kGbkTraditional:
        return {engine::Script::TraditionalChinese, {"Noto Serif CJK TC", "Noto Sans CJK TC"}, "chi_tra", ""};
    case kGbkKorean:
        return {engine::Script::Korean, {"Noto Serif CJK KR", "Noto Sans CJK KR"}, "kor", ""};
    default:
        return {engine::Script::SimplifiedChinese, {"Noto Serif CJK SC", "Noto Sans CJK SC"}, "chi_sim", ""};
    }
}

// Set when the engines are destroyed at exit. The layout library may close
// them later, from its own clean-up at exit: there is nothing left to close.
bool enginesDestroyed = false;

struct Engines {
    bool open = false;
    std::unique_ptr<engine::RecognitionEngine> byLanguage[3];
    ~Engines() { enginesDestroyed = true; }
};

Engines& engines() {
    static Engines all;
    return all;
}

// The engine of lumbrik's current language, opened; null when the engine is
// closed or the language's data is missing.
engine::RecognitionEngine* current() {
    if (!engines().open) return nullptr;
    const int language = Gbk_Language() == kGbkOff ? kGbkSimplified : Gbk_Language();
    auto& slot = engines().byLanguage[language / 100 - 1];
    if (!slot) slot = std::make_unique<engine::RecognitionEngine>(profileOf(language));
    if (!slot->isOpen() && !slot->open()) return nullptr;
    return slot.get();
}

}  // namespace

extern "C" {

int Gbk_OpenEngine() {
    engine::RecognitionEngine simplified(profileOf(kGbkSimplified));
    engines().open = simplified.open();
    return engines().open ? 1 : kDictionaryUnreadable;
}

int Gbk_CloseEngine() {
    if (enginesDestroyed) return 1;
    for (auto& engine : engines().byLanguage) {
        if (engine) engine->close();
    }
    return 1;
}

int Gbk_RecognizeBox(const CPICT_INFO* image, Recg* record, const FldLine* line) {
    engine::RecognitionEngine* recogniser = current();
    if (!recogniser || !image || !record) return 0;
    const auto reading = recogniser->readBox(*image, engine::boxOfRecord(*record), engine::lineCharSize(line), {});
    if (!reading) return 0;
    engine::writeReading(*record, *reading, engine::imageDpi(*image), *recogniser->classifier());
    return 1;
}

int Gbk_RecognizeField(const CPICT_INFO* image, Fld* field) {
    engine::RecognitionEngine* recogniser = current();
    if (!recogniser || !image || !field) return 0;
    const bool vertical = Gbk_Direction() == 1;
    // Korean parts its words with spaces, as European text does: its
    // horizontal lines are read word by word and keep the spaces between
    // them. Chinese runs on without spaces. Every line, ruby too, may read
    // as any code of the language: the kana chosen for Japanese ruby are
    // not what Chinese and Korean set beside their lines.
    const bool words = Gbk_Language() == kGbkKorean && !vertical;
    return engine::readFieldLines(*recogniser, *image, *field,
                                  vertical ? engine::Writing::Vertical : engine::Writing::Horizontal, {}, {},
                                  words ? engine::Spacing::EuropeanWords : engine::Spacing::None);
}

int Gbk_RecognizeCharBits(const std::uint8_t* bits, int widthInBits, int height, const RECT* box, std::uint16_t* codes,
                          int limit) {
    engine::RecognitionEngine* recogniser = current();
    if (!recogniser || !bits || widthInBits < 8 || height < 1 || !box || !codes || limit < 1) return 0;
    const auto reading =
        recogniser->readBox(engine::imageOverBits(bits, widthInBits, height), {box->left, box->top, box->right, box->bottom}, 0, {});
    return reading ? engine::copyCodes(*reading, codes, limit) : 0;
}

}  // extern "C"
