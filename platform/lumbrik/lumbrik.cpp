/*
 * Keeps the language and line direction that the GBK engine reads back through Gbk_Language and
 * Gbk_Direction. Both setters check their argument before they store it, so a refused value leaves
 * the earlier choice in force.
 */
#include "lumbrik.h"

#include "module.h"            // for VARNEL_ORDINAL_TABLE
#include "tessdata_folder.h"   // for findTessdata

VARNEL_ORDINAL_TABLE({3, "Gbk_SetLanguage"}, {4, "Gbk_Open"}, {5, "Gbk_SetDirection"});

namespace {

int currentLanguage = kGbkOff;
int currentDirection = 0;

// Null stands for a language without a model, kGbkOff included, so Gbk_SetLanguage has to deal
// with "off" before it asks here.
const char* tesseractLanguage(int language) {
    switch (language) {
    case kGbkSimplified: return "chi_sim";
    case kGbkTraditional: return "chi_tra";
    case kGbkKorean: return "kor";
    default: return nullptr;
    }
}

}  // namespace

extern "C" {

int Gbk_Open(const char*) { return 1; }

int Gbk_SetLanguage(int language) {
    if (language == kGbkOff) {
        currentLanguage = kGbkOff;
        return 0;
    }
    const char* model = tesseractLanguage(language);
    if (!model || engine::findTessdata(model).empty()) return -1;
    currentLanguage = language;
    return 1;
}

int Gbk_SetDirection(int direction) {
    if (direction != 0 && direction != 1) return -1;
    currentDirection = direction;
    return 1;
}

int Gbk_Language() { return currentLanguage; }
int Gbk_Direction() { return currentDirection; }

}  // extern "C"
