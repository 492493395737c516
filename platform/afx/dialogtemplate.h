// A dialog template as resource data: the dialog's font, size, style and
// caption, and its controls, all geometry in dialog units. Texts are UTF-8.
#pragma once

#include <span>

#include "windef.h"  // for DWORD, UINT, WORD, SHORT

// Control class names as templates give them.
inline constexpr const char* WC_BUTTON = "Button";
inline constexpr const char* WC_EDIT = "Edit";
inline constexpr const char* WC_STATIC = "Static";
inline constexpr const char* WC_COMBOBOX = "ComboBox";
inline constexpr const char* WC_LISTBOX = "ListBox";
inline constexpr const char* WC_LISTVIEW = "SysListView32";
inline constexpr const char* WC_TREEVIEW = "SysTreeView32";
inline constexpr const char* WC_TABCONTROL = "SysTabControl32";
inline constexpr const char* PROGRESS_CLASS = "msctls_progress32";
inline constexpr const char* TRACKBAR_CLASS = "msctls_trackbar32";
inline constexpr const char* UPDOWN_CLASS = "msctls_updown32";
inline constexpr const char* ANIMATE_CLASS = "SysAnimate32";

struct DialogItemTemplate {
    const char* className;  // one of the names above (compared without case)
    UINT id;
    const char* text;
    DWORD style;  // control style bits; WS_VISIBLE unless hidden
    SHORT x, y, cx, cy;
    DWORD exStyle = 0;
};

struct DialogTemplate {
    DWORD style;
    const char* caption;
    const char* fontFace;  // e.g. "ＭＳ Ｐゴシック"
    WORD pointSize;
    SHORT x, y, cx, cy;    // cx, cy: client area size
    std::span<const DialogItemTemplate> items;
};
