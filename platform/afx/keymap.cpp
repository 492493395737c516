/*
 * Translates key codes between Windows and Qt by a shared table of named keys, then by ranges for
 * letters, digits and function keys. Both functions must cover the same keys for a code to survive
 * the round trip.
 */
#include "keymap.h"

#include <Qt>
#include <array>
#include <utility>

#include "afxmsg.h"

namespace {

// Searched from either side, so each code and each Qt key may appear just once.
constexpr std::array<std::pair<UINT, int>, 17> kNamedKeys{{
    {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},     {VK_RETURN, Qt::Key_Return},
    {VK_SHIFT, Qt::Key_Shift},    {VK_CONTROL, Qt::Key_Control}, {VK_MENU, Qt::Key_Alt},
    {VK_ESCAPE, Qt::Key_Escape},  {VK_SPACE, Qt::Key_Space}, {VK_PRIOR, Qt::Key_PageUp},
    {VK_NEXT, Qt::Key_PageDown},  {VK_END, Qt::Key_End},     {VK_HOME, Qt::Key_Home},
    {VK_LEFT, Qt::Key_Left},      {VK_UP, Qt::Key_Up},       {VK_RIGHT, Qt::Key_Right},
    {VK_DOWN, Qt::Key_Down},      {VK_DELETE, Qt::Key_Delete},
}};

}  // namespace

UINT virtualKeyFromQt(int qtKey)
{
    // The keypad's Enter shares a code with Return, so translating back gives Key_Return.
    if (qtKey == Qt::Key_Enter)
        return VK_RETURN;
    if (qtKey == Qt::Key_Insert)
        return VK_INSERT;
    for (const auto& [vk, key] : kNamedKeys)
        if (key == qtKey)
            return vk;
    // Letters and digits share their codes with Qt's keys.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return static_cast<UINT>(qtKey);
    // Both sets number F1 to F24 in sequence: F5 is offset 4 from F1 in each.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
    return 0;
}

int qtKeyFromVirtualKey(UINT virtualKey)
{
    if (virtualKey == VK_INSERT)
        return Qt::Key_Insert;
    for (const auto& [vk, key] : kNamedKeys)
        if (vk == virtualKey)
            return key;
    // Only capital letters are key codes here; the code of 'a' ends as Key_unknown.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return static_cast<int>(virtualKey);
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 24)
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    return Qt::Key_unknown;
}
