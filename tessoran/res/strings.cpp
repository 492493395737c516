/*
 * Keeps the library's own texts and language pictures in constant tables and hands them out whole
 * as spans, or one text by its id. Both tables list the languages in the same order, with one more
 * picture, txbEuro, at the end.
 */
#include "tessoran_resources.h"

namespace tessoran::res {

namespace {

// Language names take consecutive ids from 1000 to 1011, so id minus kFirstLanguageName is the
// language's place in the list.
const AFX_STRING_ENTRY kStrings[] = {
    {kLearningFileTitle, "学習ﾌｧｲﾙの指定"},
    {kLearningFileFilter, "学習ﾌｧｲﾙ|*.TRN|"},
    {kFirstLanguageName + 0, "英語"},
    {kFirstLanguageName + 1, "ﾄﾞｲﾂ語"},
    {kFirstLanguageName + 2, "ﾌﾗﾝｽ語"},
    {kFirstLanguageName + 3, "ｽﾍﾟｲﾝ語"},
    {kFirstLanguageName + 4, "ｲﾀﾘｱ語"},
    {kFirstLanguageName + 5, "ｵﾗﾝﾀﾞ語"},
    {kFirstLanguageName + 6, "ｽｴｰﾃﾞﾝ語"},
    {kFirstLanguageName + 7, "ﾉﾙｳｪｰ語"},
    {kFirstLanguageName + 8, "ﾌｨﾝﾗﾝﾄﾞ語"},
    {kFirstLanguageName + 9, "ﾃﾞﾝﾏｰｸ語"},
    {kFirstLanguageName + 10, "ﾎﾟﾙﾄｶﾞﾙ語"},
    {kFirstLanguageName + 11, "ﾛｼｱ語"},
};

// Flag-like colours with the language's short name.
const LanguagePicture kPictures[] = {
    {"txbEng", RGB(0, 36, 125), RGB(255, 255, 255), "EN"},
    {"txbGer", RGB(0, 0, 0), RGB(255, 206, 0), "DE"},
    {"txbFrc", RGB(0, 85, 164), RGB(255, 255, 255), "FR"},
    {"txbSpn", RGB(198, 11, 30), RGB(255, 196, 0), "ES"},
    {"txbIta", RGB(0, 146, 70), RGB(255, 255, 255), "IT"},
    {"txbDut", RGB(174, 28, 40), RGB(255, 255, 255), "NL"},
    {"txbSwe", RGB(0, 106, 167), RGB(254, 204, 0), "SV"},
    {"txbNor", RGB(186, 12, 47), RGB(255, 255, 255), "NO"},
    {"txbFin", RGB(255, 255, 255), RGB(0, 47, 108), "FI"},
    {"txbDan", RGB(198, 12, 48), RGB(255, 255, 255), "DA"},
    {"txbPor", RGB(0, 102, 0), RGB(255, 0, 0), "PT"},
    {"txbRus", RGB(0, 57, 166), RGB(255, 255, 255), "RU"},
    {"txbEuro", RGB(0, 51, 153), RGB(255, 204, 0), "EU"},
};

}  // namespace

// The span views static data and stays valid for the whole run.
std::span<const AFX_STRING_ENTRY> libraryStrings() { return kStrings; }

const char* libraryString(UINT id) {
    // The first match wins, so an id entered twice would hide its later text.
    for (const AFX_STRING_ENTRY& entry : kStrings)
        if (entry.id == id) return entry.text;
    return "";
}
std::span<const LanguagePicture> languagePictures() { return kPictures; }

}  // namespace tessoran::res
