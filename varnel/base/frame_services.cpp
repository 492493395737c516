/*
 * Converts between menu commands and the values they select, parses short lists, picks gradient
 * colours and asks the file system about folders. Language codes map to commands by a constant
 * offset, zoom divisors by their index in one ordered table that the zoom functions share. Nothing
 * is kept between calls, so the functions can be called in any order. Input outside a range or
 * table gets a fixed fallback or comes back unchanged.
 */
#include "base/frame_services.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "base/command_ids.h"
#include "base/settings_store.h"  // for ParseIntList

namespace varnel {
namespace {

constexpr int kFirstLanguageCode = 1002;
constexpr int kLastLanguageCode = 1056;
constexpr int kOtherLanguageCode = 1100;
// The European language commands follow the codes one by one.
static_assert(kCmdLangEuropeanDialogLast - kCmdLangEuropeanFirst == kLastLanguageCode - kFirstLanguageCode);

// The index is the offset from kCmdTextScaleFirst, and StepTextZoomDivisor takes neighbours as the
// next size, so the order must stay ascending and in step with the commands.
constexpr std::array<int, 9> kZoomDivisors = {1, 2, 3, 4, 5, 6, 8, 12, 16};

// Red goes in the low byte: rgb(255, 255, 239) gives 0xEFFFFF.
constexpr COLORREF rgb(int red, int green, int blue) {
    return static_cast<COLORREF>(red | (green << 8) | (blue << 16));
}

}  // namespace

int LanguageCodeToCommandId(int code) {
    if (code >= kFirstLanguageCode && code <= kLastLanguageCode) return code - kFirstLanguageCode + kCmdLangEuropeanFirst;
    return code == kOtherLanguageCode ? int{kCmdLangEuropeanMulti} : -1;
}

int CommandIdToLanguageCode(int id) {
    if (id >= kCmdLangEuropeanFirst && id <= kCmdLangEuropeanDialogLast) return id - kCmdLangEuropeanFirst + kFirstLanguageCode;
    return id == kCmdLangEuropeanMulti ? kOtherLanguageCode : -1;
}

int TextZoomCommandToDivisor(UINT id) {
    // The lower bound is tested first because id is unsigned and the subtraction below would wrap.
    // Command 33951 has offset 6 and gives divisor 8.
    if (id < kCmdTextScaleFirst || id >= kCmdTextScaleFirst + kZoomDivisors.size()) return 1;
    return kZoomDivisors[id - kCmdTextScaleFirst];
}

UINT TextZoomDivisorToCommandId(int divisor) {
    const auto* found = std::find(kZoomDivisors.begin(), kZoomDivisors.end(), divisor);
    return kCmdTextScaleFirst + (found == kZoomDivisors.end() ? 0 : static_cast<UINT>(found - kZoomDivisors.begin()));
}

int StepTextZoomDivisor(int divisor, int direction) {
    const auto* found = std::find(kZoomDivisors.begin(), kZoomDivisors.end(), divisor);
    if (found == kZoomDivisors.end()) return divisor;
    // A larger divisor means smaller text: from 6, direction 0 gives 8 and direction 1 gives 5.
    if (direction <= 0) return found + 1 == kZoomDivisors.end() ? divisor : *(found + 1);
    return found == kZoomDivisors.begin() ? divisor : *(found - 1);
}

int ParseShortList(const char* text, std::span<short> values) {
    std::vector<int> parsed(values.size());
    const size_t count = ParseIntList(text != nullptr ? text : "", parsed);
    // Relies on count being no more than values.size(). The cast keeps the low 16 bits, so 40000
    // would become -25536.
    std::transform(parsed.begin(), parsed.begin() + static_cast<long>(count), values.begin(),
                   [](int value) { return static_cast<short>(value); });
    return static_cast<int>(count);
}

void GetColorSchemeColors(int scheme, COLORREF& top, COLORREF& bottom) {
    static constexpr COLORREF kBottoms[] = {rgb(195, 210, 249), rgb(203, 236, 239), rgb(203, 239, 224),
                                            rgb(218, 239, 203), rgb(198, 211, 165), rgb(236, 239, 203),
                                            rgb(239, 201, 172), rgb(239, 203, 236), rgb(206, 203, 239),
                                            rgb(229, 233, 239)};
    constexpr int kOliveScheme = 5;
    if (scheme >= 1 && scheme <= static_cast<int>(std::size(kBottoms))) {
        top = scheme == kOliveScheme ? rgb(255, 255, 239) : rgb(255, 255, 255);
        bottom = kBottoms[scheme - 1];
        return;
    }
    // Read from the palette at each call, so a changed palette shows at the next call.
    const QColor menu = QApplication::palette().color(QPalette::Window);
    top = bottom = rgb(menu.red(), menu.green(), menu.blue());
}

int IsFolder(const char* path) {
    // The error_code overload does not throw on a file-system error; a failed query counts as no
    // folder.
    std::error_code error;
    return path != nullptr && std::filesystem::is_directory(path, error) ? 1 : 0;
}

int CountFolderEntries(const char* folder) {
    constexpr int kCannotList = -99;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder != nullptr ? folder : "", error);
    if (error) return kCannotList;
    // Only direct entries are counted, without "." and "..", so an empty folder gives 0, distinct
    // from kCannotList.
    int count = 0;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) return kCannotList;
        ++count;
    }
    return count;
}

}  // namespace varnel
