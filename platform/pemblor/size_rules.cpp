/*
 * Sorts a code into a shape class and gives the share of the character cell that its ink fills, so
 * that a box size can be turned back into a cell size. The class tests run from special codes to
 * general ones, and the first match wins. Two separate lists answer whether a code can be the left
 * or right half of a split character.
 */
#include "size_rules.h"

#include <algorithm>
#include <array>

#include "char_kinds.h"  // for isKanji, isKana, isSmallKana

namespace pemblor {
namespace {

// Measured on IPA Mincho and IPA Gothic: kanji fill about 92 % of the cell,
// kana 85 %, small kana 60 %.
constexpr CellShare kKanji{0.92f, 0.92f, true};
constexpr CellShare kKana{0.85f, 0.85f, true};
// A box 30 wide stands for a cell of 30 / 0.6 = 50, against about 35 for a full-size kana.
constexpr CellShare kSmallKana{0.6f, 0.6f, false};
constexpr CellShare kDigit{0.5f, 0.72f, false};
constexpr CellShare kCapital{0.7f, 0.72f, false};
constexpr CellShare kSmallLetter{0.55f, 0.55f, false};
constexpr CellShare kLongBar{0.9f, 0.08f, false};  // ー and 一
constexpr CellShare kPunctuation{0.25f, 0.25f, false};
constexpr CellShare kSymbol{0.7f, 0.7f, false};
constexpr CellShare kHalfWidth{0.45f, 0.7f, false};

// Kana whose shape is much flatter or narrower than the cell.
constexpr std::array<std::uint16_t, 7> kUnstableKana = {0x82AD, 0x82B5, 0x82C2, 0x82D6, 0x836D, 0x8377, 0x8393};

// The array length must equal the number of codes: a larger one would add zero entries, and code 0
// would then be listed.
constexpr std::array<std::uint16_t, 37> kLeftRadicals = {
    0x8343, 0x96D8, 0x89D1, 0x8DCB, 0x8CBE, 0x8E85, 0x8BE0, 0x93FA, 0x8C8E, 0x8CFB, 0x9379, 0x8F97, 0x89A4,
    0x90CE, 0x89CE, 0x95C4, 0x8ED4, 0x96DA, 0x8E52, 0x8B7C, 0x95FB, 0x91AB, 0x9067, 0x8F4D, 0x8EA8, 0x8B8D,
    0x95D0, 0x96EE, 0x97A7, 0x88DF, 0x8EA6, 0x9048, 0x946E, 0x8B9B, 0x92B9, 0x9C65, 0x8356};  // イ木禾才言糸金日月口土女王石火米車目山弓方足身舟耳牛片矢立衣示食馬魚鳥彳シ
// 0x8CFB and 0x8C8E stand in both lists, so a code alone does not settle the side.
constexpr std::array<std::uint16_t, 22> kRightRadicals = {
    0x90A1, 0x838A, 0x97CD, 0x8BD2, 0x8C87, 0x95C5, 0x8CA9, 0xE8B0, 0x9694, 0x966D, 0x8E9B,
    0x936C, 0x8CC8, 0x9462, 0x96E7, 0x8CFB, 0x8C8E, 0x929A, 0x8AB1, 0x8D48, 0x8B79, 0x8371};  // 寸リ力斤欠頁見隹又卜寺斗己巴也口月丁干工及ヒ

template <std::size_t N>
bool listed(const std::array<std::uint16_t, N>& list, std::uint16_t code) {
    return std::find(list.begin(), list.end(), code) != list.end();
}

}  // namespace

CellShare cellShareOf(std::uint16_t code) {
    // Must precede the kanji test: 0x88EA would otherwise get a height share of 0.92, and a stroke
    // 4 high would give a cell of about 4 instead of 50.
    if (code == 0x815B || code == 0x88EA) return kLongBar;
    if (isKanji(code)) return kKanji;
    if (isSmallKana(code)) return kSmallKana;
    // Flat or narrow kana keep the ordinary shares and lose only the stable mark.
    if (isKana(code)) return listed(kUnstableKana, code) ? CellShare{kKana.width, kKana.height, false} : kKana;
    if (code >= 0x824F && code <= 0x8258) return kDigit;
    if (code >= 0x8260 && code <= 0x8279) return kCapital;
    if (code >= 0x8281 && code <= 0x829A) return kSmallLetter;
    if (code >= 0x8141 && code <= 0x8145) return kPunctuation;  // 、。，．・
    if (code < 0x100) return kHalfWidth;
    return kSymbol;
}

bool isLeftRadical(std::uint16_t code) { return listed(kLeftRadicals, code); }
bool isRightRadical(std::uint16_t code) { return listed(kRightRadicals, code); }

}  // namespace pemblor
