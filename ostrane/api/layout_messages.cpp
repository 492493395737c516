#include "api/layout_messages.h"

#include <string>

#include "codepage.h"  // for win::utf8ToSjis, IsDBCSLeadByte
#include "records/library_state.h"
#include "api/message_switch.h"
#include "msgbox.h"     // for MessageBoxA
#include "resources.h"  // for AfxFindStringResource

namespace ostrane {

namespace {

constexpr const char* kCaption = "ﾚｲｱｳﾄ処理";
constexpr const char* kFallbackText = "処理中にエラーが発生しました";
// Longest message text, as the string buffer holds it.
constexpr std::size_t kMaxMessageBytes = kPathCapacity - 1;

int showWarning(HWND owner, const std::string& sjisText) {
    return MessageBoxA(owner, sjisText.c_str(), win::utf8ToSjis(kCaption).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

// Cuts CP932 text to at most limit bytes without splitting a character.
std::string cutSjis(std::string text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t width = IsDBCSLeadByte(static_cast<BYTE>(text[end])) ? 2 : 1;
        if (end + width > limit) break;
        end += width;
    }
    text.resize(std::min(end, text.size()));
    return text;
}

}  // namespace

int showLayoutWarning(const char* text) {
    if (!messagesEnabled()) return 1;
    return showWarning(libraryState().callerWindow, text != nullptr ? text : "");
}

int showLayoutError(HWND window, UINT stringId) {
    if (!messagesEnabled()) return 1;
    const char* text = AfxFindStringResource(stringId);
    return showWarning(window, cutSjis(win::utf8ToSjis(text != nullptr ? text : kFallbackText), kMaxMessageBytes));
}

}  // namespace ostrane
