/*
 * Answers language questions by linear search in small constant tables. A field's code leads
 * through kCodes to an engine number, which leads through kIndexes to a list index, which picks
 * the status picture. Code 1005, for example, gives engine number 13, index 4 and "txbIta". A
 * value that a table does not hold gets a fixed answer instead of an error.
 */
#include "language_table.h"

#include <iterator>

#include "kernel_languages.h"  // for tesseractName, languageInstalled

namespace tessoran {

namespace {

struct CodeRow {
    std::int16_t code;
    LanguageEntry entry;
};

// Codes are unique but engine numbers are not: 1006 and 1041 both give 3, and 1055 and 1056 both
// give 114. An engine number therefore cannot always be turned back into one code.
constexpr CodeRow kCodes[] = {
    {0, {119, "日本語"}},           {1, {0, "英語"}},
    {1002, {1, "ドイツ語"}},        {1003, {2, "フランス語"}},
    {1004, {10, "スペイン語"}},     {1005, {13, "イタリア語"}},
    {1006, {3, "オランダ語"}},      {1007, {5, "スウェーデン語"}},
    {1008, {4, "ノルウェー語"}},    {1009, {6, "フィンランド語"}},
    {1010, {7, "デンマーク語"}},    {1011, {9, "ポルトガル語"}},
    {1012, {36, "ロシア語"}},       {1013, {8, "アイスランド語"}},
    {1014, {40, "アイマラ語"}},     {1015, {39, "アフリカーンス語"}},
    {1016, {23, "アルバニア語"}},   {1017, {63, "インドネシア語"}},
    {1018, {113, "ウェールズ語"}},  {1019, {35, "ウクライナ語"}},
    {1020, {25, "エストニア語"}},   {1021, {11, "カタロニア語"}},
    {1022, {15, "ギリシア語"}},     {1023, {51, "グリーンランド語"}},
    {1024, {70, "クルド語"}},       {1025, {21, "クロアチア語"}},
    {1026, {56, "ゲール語(Irish)"}}, {1027, {57, "ゲール語(Scottish)"}},
    {1028, {118, "ズールー語"}},    {1029, {18, "スロバキア語"}},
    {1030, {20, "スロベニア語"}},   {1031, {105, "スワヒリ語"}},
    {1032, {30, "セルビア語"}},     {1033, {21, "セルボクロアチア語"}},
    {1034, {108, "タヒチ語"}},      {1035, {17, "チェコ語"}},
    {1036, {24, "トルコ語"}},       {1037, {41, "バスク語"}},
    {1038, {61, "ハワイ語"}},       {1039, {19, "ハンガリー語"}},
    {1040, {52, "フェロー語"}},     {1041, {3, "フラマン語"}},
    {1042, {55, "フリウリ語"}},     {1043, {33, "ブルガリア語"}},
    {1044, {44, "ブルトン語"}},     {1045, {34, "ベラルーシ語"}},
    {1046, {16, "ポーランド語"}},   {1047, {31, "マケドニア語"}},
    {1048, {75, "マレー語"}},       {1049, {71, "ラテン語"}},
    {1050, {26, "ラトビア語"}},     {1051, {27, "リトアニア語"}},
    {1052, {22, "ルーマニア語"}},   {1053, {87, "英語（ニュージーランド）"}},
    {1054, {54, "西フリースランド語"}}, {1055, {114, "南ソルビア語"}},
    {1056, {114, "北ソルビア語"}},  {1100, {kMultiEuropean, "欧文マルチ言語"}},
    {2001, {120, "簡体字"}},        {2002, {121, "繁体字"}},
    {2003, {122, "ハングル"}},
};

struct IndexRow {
    int engineNumber, index;
};

// The first twelve rows are the reverse of kDialogEngineNumbers and must change together with it.
// Indexes from 12 on have neither a dialog entry nor a picture of their own.
constexpr IndexRow kIndexes[] = {
    {0, 0},   {1, 1},   {2, 2},   {10, 3},  {13, 4},   {3, 5},   {5, 6},   {4, 7},   {6, 8},   {7, 9},
    {9, 10},  {36, 11}, {16, 12}, {45, 12}, {17, 13},  {19, 14}, {24, 15}, {15, 16}, {39, 17}, {23, 18},
    {40, 19}, {41, 20}, {44, 21}, {33, 22}, {11, 23},  {25, 24}, {56, 25}, {57, 26}, {61, 27}, {8, 28},
    {71, 29}, {26, 30}, {27, 31}, {31, 32}, {87, 33},  {22, 34}, {30, 35}, {18, 36}, {20, 37}, {105, 38},
    {108, 39}, {35, 40}, {113, 41}, {54, 42}, {118, 43}, {34, 44}, {52, 45}, {55, 46}, {51, 47}, {63, 48},
    {70, 49}, {114, 50}, {75, 51},
};

// Engine numbers of the dialog's twelve languages, by index.
constexpr int kDialogEngineNumbers[kDialogLanguageCount] = {0, 1, 2, 10, 13, 3, 5, 4, 6, 7, 9, 36};

// Kept in the order of kDialogEngineNumbers: position 3 holds 10 there and "txbSpn" here.
constexpr const char* kStatusBitmaps[kDialogLanguageCount] = {
    "txbEng", "txbGer", "txbFrc", "txbSpn", "txbIta", "txbDut",
    "txbSwe", "txbNor", "txbFin", "txbDan", "txbPor", "txbRus",
};
constexpr const char* kEuropeanBitmap = "txbEuro";
constexpr std::int16_t kFlemishCode = 1041;
constexpr int kDutchIndex = 5;

}  // namespace

LanguageEntry languageOfCode(std::int16_t code) {
    for (const CodeRow& row : kCodes)
        if (row.code == code) return row.entry;
    return {kEngineEnglish, ""};
}

// Unlike languageOfCode, this does not fall back on English for an unknown code. Installation is
// asked about only when a model exists.
LanguageSupport supportOfCode(std::int16_t code) {
    for (const CodeRow& row : kCodes) {
        if (row.code != code) continue;
        const char* model = kernelapi::tesseractName(row.entry.engineNumber);
        return {row.entry.name, model, model != nullptr && kernelapi::languageInstalled(row.entry.engineNumber)};
    }
    return {"", nullptr, false};
}

int indexOfEngineNumber(int engineNumber) {
    for (const IndexRow& row : kIndexes)
        if (row.engineNumber == engineNumber) return row.index;
    return -1;
}

int engineNumberOfIndex(int index) {
    // Tested before the range, because -9 lies below 0 and would otherwise come back as English.
    if (index == kMultiEuropean) return kMultiEuropean;
    if (index < 0 || index >= kDialogLanguageCount) return kEngineEnglish;
    return kDialogEngineNumbers[index];
}

const char* statusBitmapName(int engineNumber, std::int16_t code) {
    const int index = indexOfEngineNumber(engineNumber);
    // The CJK numbers and kMultiEuropean have no row in kIndexes, so they arrive as -1 and get the
    // general picture, as does engine number 16 with its index 12.
    if (index < 0 || index >= kDialogLanguageCount) return kEuropeanBitmap;
    // Flemish is read with the Dutch model but is not shown as Dutch.
    if (index == kDutchIndex && code == kFlemishCode) return kEuropeanBitmap;
    return kStatusBitmaps[index];
}

// Relies on the four CJK numbers being consecutive, 119 to 122.
bool isCjk(int engineNumber) { return engineNumber >= kEngineJapanese && engineNumber <= kEngineKorean; }

}  // namespace tessoran
