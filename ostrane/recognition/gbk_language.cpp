/*
 * Holds the one current GBK language, replaced only after the helper engine has accepted the same
 * value.
 */
#include "recognition/gbk_language.h"

#include "lumbrik.h"  // for Gbk_SetLanguage (ordinal 3), GbkLanguage

namespace ostrane {

namespace {
int gbkLanguage = kGbkOff;

bool isGbkLanguage(int language) {
    return language == kGbkOff || language == kGbkSimplified || language == kGbkTraditional ||
           language == kGbkKorean;
}
}  // namespace

int SetGBKLang(int language) {
    // The list comes first: 150 returns 0 without reaching the engine.
    if (!isGbkLanguage(language) || Gbk_SetLanguage(language) < 0) return 0;
    gbkLanguage = language;
    return 1;
}

int GetGBKLang() { return gbkLanguage; }

}  // namespace ostrane
