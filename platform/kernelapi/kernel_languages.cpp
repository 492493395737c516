#include "kernel_languages.h"

#include "tessdata_folder.h"  // for findTessdata

namespace kernelapi {

namespace {

struct LanguageData {
    int number;            // engine language number
    const char* tesseract; // Tesseract's language name
};

// Engine language numbers that Tesseract has a model for. The others are
// refused: there is nothing to read them with.
constexpr LanguageData kLanguages[] = {
    {0, "eng"},   {1, "deu"},   {2, "fra"},   {3, "nld"},   {4, "nor"},   {5, "swe"},   {6, "fin"},
    {7, "dan"},   {8, "isl"},   {9, "por"},   {10, "spa"},  {11, "cat"},  {13, "ita"},  {15, "ell"},
    {16, "pol"},  {17, "ces"},  {18, "slk"},  {19, "hun"},  {20, "slv"},  {21, "hrv"},  {22, "ron"},
    {23, "sqi"},  {24, "tur"},  {25, "est"},  {26, "lav"},  {27, "lit"},  {30, "srp"},  {31, "mkd"},
    {33, "bul"},  {34, "bel"},  {35, "ukr"},  {36, "rus"},  {39, "afr"},  {41, "eus"},  {44, "bre"},
    {52, "fao"},  {54, "fry"},  {56, "gle"},  {57, "gla"},  {63, "ind"},  {70, "kmr"},  {71, "lat"},
    {75, "msa"},  {87, "eng"},  {105, "swa"}, {113, "cym"}, {119, "jpn"}, {120, "chi_sim"},
    {121, "chi_tra"}, {122, "kor"},
};

}  // namespace

const char* tesseractName(int number) {
    for (const LanguageData& language : kLanguages)
        if (language.number == number) return language.tesseract;
    return nullptr;
}

bool languageInstalled(int number) {
    const char* name = tesseractName(number);
    return name != nullptr && !engine::findTessdata(name).empty();
}

}  // namespace kernelapi
