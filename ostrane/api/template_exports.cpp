// The template exports the program uses: automatic matching before layout,
// reading a chosen template onto the page, the list of template names and
// registering the page's areas as a new template through the template
// dialog's registering form.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "api/areas.h"  // for releaseAreaList
#include "api/layout_messages.h"
#include "api/screen.h"
#include "api/template_match.h"
#include "api/template_store.h"
#include "codepage.h"  // for win::utf8ToSjis, win::sjisToUtf8, IsDBCSLeadByte
#include "fld.h"
#include "globalmem.h"
#include "msgbox.h"
#include "ostrane/ostrane.h"
#include "records/layout_lists.h"
#include "records/library_state.h"
#include "records/status.h"

namespace ostrane {

namespace {

namespace fs = std::filesystem;

// Messages by string id.
enum TemplateMessage : UINT {
    kMsgNoFields = 2103,
    kMsgNoFileName = 2104,
    kMsgCannotOpenFile = 2105,
    kMsgCannotReadFile = 2106,
    kMsgCannotWriteFile = 2107,
    kMsgOutOfMemory = 2108,
    kMsgCannotOpenStore = 2109,
    kMsgCannotReadTemplate = 2110,
    kMsgNoMatch = 2111,
    kMsgNoStoreYet = 2114,
};

constexpr char kRegisterCaption[] = "テンプレート登録";
constexpr char kNameTaken[] = "この名称は既に使用されています。別の名前にしてください";
constexpr char kCannotCreateStore[] = "テンプレートのファイルが作成もしくは開けません。";
constexpr char kStoreFull[] =
    "テンプレートの登録が最大数300を超えています。\r\n別のテンプレートフォルダに保存するか、\r\n"
    "不要なテンプレートを削除してから登録してください。";
constexpr char kProposedName[] = "テンプレート %d";

// The threshold (%) a match needs; the template dialog may change it.
std::int32_t workingThreshold = 70;

// The folder of a call: the caller's text without a trailing separator.
fs::path folderOf(const char* folder) {
    std::string text = folder != nullptr ? folder : "";
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return fs::path(text);
}

// Copies the loaded template's fields into the caller's area list in place
// of its areas: each copy to be laid out, no longer fixed, owning copies of
// its character boxes and excluded rectangles.
int handToPage(const Fld* templateFields, Fld** pageFields) {
    Fld* copies = nullptr;
    if (templateFields != nullptr) {
        for (const Fld* f = templateFields->next; f != templateFields; f = f->next) {
            if (appendFldCopy(f, &copies) != kSuccess) {
                freeFldList(&copies);
                return kOutOfMemory;
            }
            Fld* copy = copies->prev;
            copy->laidOut = 0;
            copy->attr.fixedArea = kAreaOrdinary;
        }
    }
    releaseAreaList(pageFields);
    *pageFields = copies;
    return kSuccess;
}

void showTemplateError(HWND window, int code) {
    switch (code) {
    case kTemplateNoMatch: showLayoutError(window, kMsgNoMatch); break;
    case kDamagedFile: showLayoutError(window, kMsgCannotReadTemplate); break;
    case kCannotCreateFile: showLayoutError(window, kMsgCannotOpenStore); break;
    case kOutOfMemory: showLayoutError(window, kMsgOutOfMemory); break;
    default: break;
    }
}

void showText(HWND owner, const char* utf8) {
    MessageBoxA(owner, win::utf8ToSjis(utf8).c_str(), win::utf8ToSjis(kRegisterCaption).c_str(), MB_OK);
}

// Cuts Shift-JIS text to at most limit bytes without splitting a character.
std::string cutSjis(const std::string& text, std::size_t limit) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t width = IsDBCSLeadByte(static_cast<BYTE>(text[end])) ? 2 : 1;
        if (end + width > limit) break;
        end += width;
    }
    return text.substr(0, end);
}

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(prefix[i]);
        if (a != b && !(a < 0x80 && b < 0x80 && std::tolower(a) == std::tolower(b))) return false;
    }
    return true;
}

// The registration in progress: what the registering form registers.
struct Registration {
    const TemplateStore* store;
    const Fld* fields;
};
Registration registration{};

int registerResultMessage(int code) {
    switch (code) {
    case kTemplateNoFields: return kMsgNoFields;
    case kTemplateNoFileName: return kMsgNoFileName;
    case kDamagedFile: return kMsgCannotReadFile;
    case kWriteFailed: return kMsgCannotWriteFile;
    case kCannotCreateFile: return kMsgCannotOpenFile;
    case kOutOfMemory: return kMsgOutOfMemory;
    default: return 0;
    }
}

// OK of the registering form: a name not yet used (nor the beginning of a
// name in use, as the names list finds names), room in the store, then the
// name record and the template.
bool acceptRegistration(TemplateRegisterForm& form, HWND dialog) {
    const TemplateStore& store = *registration.store;
    const std::string name = cutSjis(win::utf8ToSjis(form.name), kTemplateNameCapacity - 1);
    if (!store.exists() && store.create() != kSuccess) {
        showText(dialog, kCannotCreateStore);
        return false;
    }
    TemplateIndex index;
    std::vector<TemplateNameRecord> names;
    if (store.readIndex(index) != kSuccess || store.listNames(names) != kSuccess) {
        showText(dialog, kCannotCreateStore);
        return false;
    }
    for (const TemplateNameRecord& r : names) {
        if (startsWithIgnoringCase(r.name, name)) {
            showText(dialog, kNameTaken);
            return false;
        }
    }
    if (index.liveCount() >= kTemplateCapacity) {
        showText(dialog, kStoreFull);
        return false;
    }
    LibraryState& state = libraryState();
    int slot = -1;
    // The slot registration takes gets the name first.
    TemplateNameRecord record;
    record.slot = index.slotCounter < kTemplateCapacity ? index.slotCounter : -1;
    for (int s = 0; record.slot < 0 && s < kTemplateCapacity; ++s)
        if (index.states[s] == kSlotDeleted) record.slot = s;
    record.useTemplateLines = form.useTemplateLines ? 1 : 0;
    record.noAdjustment = form.noAdjustment ? 1 : 0;
    std::memcpy(record.name, name.data(), name.size());
    int result = store.writeName(record);
    if (result == kSuccess)
        result = store.registerTemplate(registration.fields, state.layoutResult.blockFlds, state.ruledLineSet,
                                        state.binaryImage[0], form.excluded ? kSlotExcluded : kSlotActive, name,
                                        slot);
    if (const int message = registerResultMessage(result)) showLayoutError(dialog, static_cast<UINT>(message));
    return true;
}

}  // namespace

}  // namespace ostrane

using namespace ostrane;

extern "C" int Auto_template_matching(HWND window, const FldAttr* /*attributes*/, Fld** pageFields,
                                      std::int16_t /*value*/, int, int, const char* folder, std::int16_t* slotOut) {
    LibraryState& state = libraryState();
    if (state.binaryImage[0].bits == nullptr) return -1;
    const TemplateStore store(folderOf(folder));
    Fld* fields = nullptr;
    RuledLineSet lines{};
    int slot = -1;
    double best = 0.0;
    int result = matchTemplateStore(store, state.ruledLineSet, state.binaryImage[0], state.userPatterns,
                                    workingThreshold, &fields, lines, slot, best);
    if (result == kSuccess && pageFields != nullptr) result = handToPage(fields, pageFields);
    freeFldList(&fields);
    freeRuledLineSet(lines);
    if (result != kSuccess) {
        showTemplateError(window, result);
        return result;
    }
    if (slotOut != nullptr) *slotOut = static_cast<std::int16_t>(slot);
    return 0;
}

extern "C" int ReadTemplate(HWND, const FldAttr*, Fld** pageFields, std::int16_t, int, int, char* folder, int slot,
                            std::int16_t* slotOut) {
    LibraryState& state = libraryState();
    const TemplateStore store(folderOf(folder));
    TemplateNameRecord record;
    if (store.readName(slot, record) != 0) return -1;
    Fld* fields = nullptr;
    RuledLineSet lines{};
    int result = placeTemplate(store, slot, record.noAdjustment == 0, state.ruledLineSet, state.binaryImage[0],
                               nullptr, workingThreshold, &fields, lines);
    // A template placed below the threshold is still read: the user chose it.
    if (result == kSuccess || result == kTemplateNoMatch) {
        result = pageFields != nullptr ? handToPage(fields, pageFields) : kSuccess;
        if (result == kSuccess && record.useTemplateLines == 1) {
            freeRuledLineSet(state.ruledLineSet);
            state.ruledLineSet = lines;
            lines = RuledLineSet{};
        }
        if (result == kSuccess && slotOut != nullptr) *slotOut = static_cast<std::int16_t>(slot);
    }
    freeFldList(&fields);
    freeRuledLineSet(lines);
    return result == kSuccess ? 0 : result;
}

extern "C" int GetTemplateRefnameAll(HGLOBAL* names, const char* folder) {
    if (names == nullptr) return -1;
    const TemplateStore store(folderOf(folder));
    std::vector<TemplateNameRecord> records;
    if (const int result = store.listNames(records); result != kSuccess) return result;
    if (records.empty()) return 0;
    constexpr std::size_t kRecordSize = 88;
    HGLOBAL block = GlobalAlloc(GHND, records.size() * kRecordSize);
    if (block == nullptr) return kOutOfMemory;
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::uint8_t* p = bytes + i * kRecordSize;
        const TemplateNameRecord& r = records[i];
        std::memcpy(p, &r.slot, 4);
        p[4] = static_cast<std::uint8_t>(r.useTemplateLines);
        p[5] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(r.useTemplateLines) >> 8);
        p[6] = r.noAdjustment;
        std::memcpy(p + 8, r.name, kTemplateNameCapacity);
    }
    GlobalUnlock(block);
    *names = block;
    return static_cast<int>(records.size());
}

extern "C" int RegTemplate(HWND window, const FldAttr*, Fld** pageFields, std::int16_t, std::int16_t, std::int16_t,
                           char* folder) {
    const ScreenCalls* shown = screen();
    if (shown == nullptr) return -1;
    const fs::path path = folderOf(folder);
    const TemplateStore store(path);
    TemplateRegisterForm form;
    form.folder = path.string();
    form.caption = std::string(kRegisterCaption) + " : " + form.folder;
    TemplateIndex index;
    const int read = store.readIndex(index);
    // A folder without a store gets one on OK.
    if (read != kSuccess) showLayoutError(window, kMsgNoStoreYet);
    form.liveCount = read == kSuccess ? index.liveCount() : 0;
    char proposal[64];
    std::snprintf(proposal, sizeof proposal, kProposedName, (read == kSuccess ? index.slotCounter : 0) + 1);
    form.name = proposal;
    form.accept = acceptRegistration;
    registration = {&store, pageFields != nullptr ? *pageFields : nullptr};
    const int confirmed = shown->runTemplateRegisterBox(window, &form);
    registration = {};
    if (confirmed != 1) return -1;
    // The folder in use goes back to the caller's buffer.
    if (folder != nullptr) {
        std::strncpy(folder, form.folder.c_str(), kPathCapacity - 1);
        folder[kPathCapacity - 1] = '\0';
    }
    return 0;
}
