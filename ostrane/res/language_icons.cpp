/*
 * Pairs each language icon id with a background colour, a foreground colour and a short UTF-8
 * label, in one constant table that is handed out as a span without copying it.
 */
#include "ostrane_resources.h"

namespace ostrane::res {

namespace {

const LanguageIcon kIcons[] = {
    {kIconJapanese, RGB(190, 30, 45), RGB(255, 255, 255), "あ"},
    {kIconEuropeanMixed, RGB(0, 51, 153), RGB(255, 204, 0), "Éa"},
    {kIconEnglish, RGB(40, 90, 170), RGB(255, 255, 255), "A"},
    {kIconKorean, RGB(0, 120, 110), RGB(255, 255, 255), "가"},
    {kIconSimplifiedChinese, RGB(200, 60, 20), RGB(255, 220, 0), "简"},
    {kIconTraditionalChinese, RGB(120, 40, 140), RGB(255, 255, 255), "繁"},
    {kIconEnglishMixed, RGB(60, 60, 60), RGB(255, 255, 255), "Aあ"},
};

}  // namespace

std::span<const LanguageIcon> languageIcons() { return kIcons; }

}  // namespace ostrane::res
