// What the settings pages share: their template styles and the small steps
// every page takes on its controls.
#pragma once

#include <initializer_list>
#include <string>

#include "afxwin.h"  // for CWnd, the style bits
#include "output/output_formats.h"  // for FormatNameIn, OfferedFormats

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

// Selects the entry of a list whose item data is data; with none, no entry
// is selected and the answer is false.
inline bool SelectByItemData(CComboBox& list, int data) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (static_cast<int>(list.GetItemData(i)) == data) {
            list.SetCurSel(i);
            return true;
        }
    list.SetCurSel(-1);
    return false;
}

// The selected entry's item data; -1 without a selection.
inline int SelectedItemData(const CComboBox& list) {
    const int at = list.GetCurSel();
    return at >= 0 ? static_cast<int>(list.GetItemData(at)) : -1;
}

// Fills a list with the names of the output types offered by which, each
// carrying its type.
inline void FillSaveKinds(CComboBox& list, document::FormatList which) {
    list.ResetContent();
    for (const int kind : document::OfferedFormats(which))
        list.SetItemData(list.AddString(document::FormatNameIn(which, kind).c_str()), static_cast<DWORD_PTR>(kind));
}

// What AcceptFileName says of an empty file name.
inline constexpr char kNoFileNameMessage[] = "ファイル名が指定されていません。\nファイル名を入力してください。";

// Whether name may name a file: an empty one is refused with emptyMessage,
// one with a character that no file name holds with the list of those, that
// character selected; the focus goes to the box of a refused name.
bool AcceptFileName(CWnd& page, int boxId, const std::string& name, const char* emptyMessage);

}  // namespace varnel::settings_pages
