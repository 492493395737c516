// What the settings pages share: their template styles and the small steps
// every page takes on its controls.
#pragma once

#include <initializer_list>

#include "afxwin.h"  // for CWnd, the style bits

namespace varnel::settings_pages {

inline constexpr DWORD kPageStyle = WS_CHILD;
inline constexpr const char* kPageFont = "ＭＳ Ｐゴシック";
inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kTab = kChild | WS_TABSTOP;
inline constexpr DWORD kCheck = kTab | BS_AUTOCHECKBOX;
inline constexpr DWORD kRadioFirst = kTab | BS_AUTORADIOBUTTON | WS_GROUP;
inline constexpr DWORD kRadio = kTab | BS_AUTORADIOBUTTON;
inline constexpr DWORD kCombo = kTab | WS_VSCROLL | CBS_DROPDOWNLIST;
inline constexpr DWORD kComboHidden = WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
inline constexpr DWORD kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
inline constexpr DWORD kPush = kTab;
inline constexpr UINT kLabel = static_cast<UINT>(-1);

inline void EnableItem(CWnd& page, int id, bool on) {
    if (CWnd* item = page.GetDlgItem(id)) item->EnableWindow(on ? TRUE : FALSE);
}

// Empties a drop-down list and fills it with entries, in order.
inline void FillList(CWnd& page, int id, std::initializer_list<const char*> entries) {
    auto* list = static_cast<CComboBox*>(page.GetDlgItem(id));
    if (list == nullptr) return;
    list->ResetContent();
    for (const char* entry : entries) list->AddString(entry);
}

}  // namespace varnel::settings_pages
