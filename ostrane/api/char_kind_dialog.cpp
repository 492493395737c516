// The character-kind table editor: registers a new user table, modifies or
// deletes one, or picks a table of either catalogue for use. The dialog on
// the screen shows the form built here; what its buttons do to the files is
// done here, on the catalogue functions of char_kind_files.h.
#include <algorithm>
#include <cstring>
#include <string>

#include "api/char_kind_files.h"
#include "api/layout_messages.h"  // for showLayoutError
#include "api/screen.h"
#include "codepage.h"  // for win::utf8ToSjis, win::sjisToUtf8
#include "msgbox.h"
#include "ostrane/ostrane.h"
#include "pemblor.h"  // for GetDefaultRcgCharSpec, UpdateCharSpecTable

namespace ostrane {
namespace {

constexpr char kNothingRegistered[] = "登録されている文字種がありません。";
constexpr char kChangedQuestion[] = "現在のテーブルは変更されています。変更を保存しますか";
constexpr char kSaveFailed[] = "変更の保存に失敗しました";
constexpr char kDeleteQuestion[] = "文字種設定 %s を削除しますか";
constexpr char kDeleteCaption[] = "文字種削除";

// Messages of the library's string table.
enum CharKindMessage : UINT {
    kMsgCharKindTitleTaken = 3575,
    kMsgCharKindCannotWrite = 3576,
    kMsgCharKindNotFound = 3577,
    kMsgCharKindCannotDelete = 3578,
    kMsgCharKindSystemUndeletable = 3579,
    kMsgCharKindSystemUnchangeable = 3580,
};

// Save's answer for a new title that the user catalogue already has.
constexpr int kTitleTaken = -1100;

struct ModeLook {
    CharKindDialogMode mode;
    const char* caption;
    const char* ok;
};
constexpr ModeLook kLooks[] = {
    {CharKindDialogMode::Register, "文字種テーブルの登録", "登録"},
    {CharKindDialogMode::Modify, "文字種テーブルの修正", "修正"},
    {CharKindDialogMode::Delete, "文字種テーブルの削除", "削除"},
    {CharKindDialogMode::Pick, "文字種テーブルの参照", "使用"},
};

int box(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return MessageBoxA(owner, win::utf8ToSjis(text).c_str(), win::utf8ToSjis(caption).c_str(), type);
}

const CharKindForm::Item* chosenItem(const CharKindForm& form) {
    if (form.chosen < 0 || form.chosen >= static_cast<int>(form.items.size())) return nullptr;
    return &form.items[static_cast<std::size_t>(form.chosen)];
}

void loadChosen(CharKindForm& form) {
    const CharKindForm::Item* item = chosenItem(form);
    if (item == nullptr) return;
    CharKindTable table;
    const std::string& index = item->system ? systemCharKindIndex() : userCharKindIndex();
    // A table that cannot be read leaves the grid as it was.
    if (readCharKindTable(index, item->position, item->system, table) == kCharKindOk)
        form.targets.assign(table.targets.begin(), table.targets.end());
    form.title = item->title;
    form.changed = false;
}

void fillDefaults(CharKindForm& form) {
    form.targets.assign(kCharKindCodes, 0);
    GetDefaultRcgCharSpec(form.targets.data(), static_cast<int>(form.targets.size()));
}

// Writes the shown table under the form's title into the user catalogue:
// a catalogue status, or kTitleTaken.
int save(const CharKindForm& form, int& number) {
    if (form.mode == CharKindDialogMode::Register &&
        std::any_of(form.items.begin(), form.items.end(),
                    [&](const CharKindForm::Item& i) { return !i.system && i.title == form.title; }))
        return kTitleTaken;
    // Without a catalogue or a title there is nowhere to save: a failure,
    // never a save reported done.
    if (userCharKindIndex().empty()) return kCharKindCannotOpen;
    if (form.title.empty()) return kCharKindBadTitle;
    CharKindTable table;
    table.title = form.title;
    table.targets.assign(form.targets.begin(), form.targets.end());
    table.setTarget(kCharKindFirstCode, false);
    const int result = saveCharKindTable(userCharKindIndex(), table);
    number = table.number;
    return result;
}

bool saveShowingErrors(CharKindForm& form, HWND dialog) {
    int number = 0;
    const int result = save(form, number);
    if (result == kCharKindOk) {
        form.changed = false;
        return true;
    }
    showLayoutError(dialog, result == kTitleTaken ? kMsgCharKindTitleTaken : kMsgCharKindCannotWrite);
    return false;
}

bool leaveChosen(CharKindForm& form, HWND dialog) {
    if (!form.changed) return true;
    if (box(dialog, kChangedQuestion, form.caption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return true;
    const bool listed = std::any_of(form.items.begin(), form.items.end(),
                                    [&](const CharKindForm::Item& i) { return !i.system && i.title == form.title; });
    if (!listed) {
        box(dialog, kSaveFailed, form.caption, MB_OK);
        return false;
    }
    saveShowingErrors(form, dialog);
    return true;
}

bool acceptMode(CharKindForm& form, HWND dialog) {
    const CharKindForm::Item* item = chosenItem(form);
    switch (form.mode) {
    case CharKindDialogMode::Register: return saveShowingErrors(form, dialog);
    case CharKindDialogMode::Modify: {
        if (item == nullptr) return false;
        if (item->system) {
            showLayoutError(dialog, kMsgCharKindSystemUnchangeable);
            return false;
        }
        if (!saveShowingErrors(form, dialog)) return false;
        UpdateCharSpecTable(static_cast<std::int16_t>(item->number));
        return true;
    }
    case CharKindDialogMode::Delete: {
        if (item == nullptr) return false;
        if (item->system) {
            showLayoutError(dialog, kMsgCharKindSystemUndeletable);
            return false;
        }
        std::string question = kDeleteQuestion;
        question.replace(question.find("%s"), 2, item->title);
        if (box(dialog, question, kDeleteCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
        const int result = deleteCharKindTable(userCharKindIndex(), static_cast<std::int16_t>(item->number));
        if (result == kCharKindOk) return true;
        showLayoutError(dialog, result == kCharKindNoEntry ? kMsgCharKindNotFound : kMsgCharKindCannotDelete);
        return false;
    }
    case CharKindDialogMode::Pick:
        if (item == nullptr) return false;
        form.title = item->title;
        return true;
    }
    return false;
}

// The tables of a catalogue as list items; a catalogue that does not open
// has none, a damaged one is left out too.
void addItems(CharKindForm& form, const std::string& indexPath, bool system) {
    CharKindIndex index;
    if (indexPath.empty() || readCharKindIndex(indexPath, index) != kCharKindOk) return;
    for (std::size_t i = 0; i < index.entries.size(); ++i)
        form.items.push_back({index.entries[i].title(), index.entries[i].number, static_cast<int>(i), system});
}

}  // namespace
}  // namespace ostrane

using namespace ostrane;

extern "C" int CharSpecset(HWND owner, const char* userIndexPath, char* title, int mode) {
    const auto* look = std::find_if(std::begin(kLooks), std::end(kLooks),
                                    [&](const ModeLook& l) { return static_cast<int>(l.mode) == mode; });
    const ScreenCalls* shown = screen();
    if (look == std::end(kLooks) || shown == nullptr) return -1;
    const std::string path = userIndexPath == nullptr ? std::string() : std::string(userIndexPath);
    if (path.size() > kCharKindPathMax) return -1;
    setUserCharKindIndex(path);

    CharKindForm form;
    form.mode = look->mode;
    form.caption = look->caption;
    form.okText = look->ok;
    form.title = title == nullptr ? std::string() : win::sjisToUtf8(title);
    form.load = loadChosen;
    form.defaults = fillDefaults;
    form.leave = leaveChosen;
    form.accept = acceptMode;
    form.targets.assign(kCharKindCodes, 0);
    if (form.mode == CharKindDialogMode::Pick) addItems(form, systemCharKindIndex(), true);
    addItems(form, path, false);
    // The list is sorted by title; the current title is chosen, else the first.
    std::stable_sort(form.items.begin(), form.items.end(),
                     [](const CharKindForm::Item& a, const CharKindForm::Item& b) { return a.title < b.title; });
    if (form.mode == CharKindDialogMode::Register) {
        fillDefaults(form);
    } else {
        if (form.items.empty()) {
            box(owner, kNothingRegistered, form.caption, MB_OK);
            return -1;
        }
        const auto at = std::find_if(form.items.begin(), form.items.end(),
                                     [&](const CharKindForm::Item& i) { return i.title == form.title; });
        form.chosen = at == form.items.end() ? 0 : static_cast<int>(at - form.items.begin());
        loadChosen(form);
    }
    if (shown->runCharKindBox(owner, &form) != 1) return -1;
    if (title != nullptr) {
        const std::string stored = win::utf8ToSjis(form.title);
        const std::size_t length = std::min(stored.size(), kCharKindPathMax);
        std::memcpy(title, stored.data(), length);
        title[length] = '\0';
    }
    return 1;
}
