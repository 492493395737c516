// The template exports the program uses: automatic matching before layout,
// reading a chosen template onto the page, the list of template names, the
// template dialog (registering the page's areas, reading or matching a
// template onto the page, modifying and deleting templates) and the export
// dialog. A folder holding an older store is converted before a dialog uses it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "api/areas.h"  // for releaseAreaList
#include "api/char_kind_areas.h"
#include "api/layout_messages.h"
#include "afxmsg.h"  // for WM_LBUTTONDOWN, WM_MOUSEMOVE, MK_LBUTTON
#include "api/screen.h"
#include "api/template_match.h"
#include "api/template_store.h"
#include "api/template_transfer.h"
#include "api/xor_draw.h"
#include "cpict_info.h"
#include "codepage.h"  // for win::utf8ToSjis, win::sjisToUtf8, IsDBCSLeadByte
#include "fld.h"
#include "globalmem.h"
#include "msgbox.h"
#include "ostrane/ostrane.h"
#include "records/layout_lists.h"
#include "records/library_state.h"
#include "records/status.h"
#include "recognition/multilingual_server.h"  // for multilingualServerModule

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
    kMsgCannotWriteTemplate = 2113,
    kMsgNoStoreYet = 2114,
    kMsgTemplateBeyondImage = 2115,
    kMsgNoLiveTemplates = 2116,
    kMsgDestinationExists = 2118,
};

constexpr char kRegisterCaption[] = "テンプレート登録";
constexpr char kNameTaken[] = "この名称は既に使用されています。別の名前にしてください";
constexpr char kCannotCreateStore[] = "テンプレートのファイルが作成もしくは開けません。";
constexpr char kStoreFull[] =
    "テンプレートの登録が最大数300を超えています。\r\n別のテンプレートフォルダに保存するか、\r\n"
    "不要なテンプレートを削除してから登録してください。";
constexpr char kProposedName[] = "テンプレート %d";
constexpr char kNoTemplates[] = "有効なテンプレートがありません。";
constexpr char kDeleteQuestion[] = "削除してよろしいですか?";
constexpr char kDeleteCaption[] = "ﾃﾝﾌﾟﾚｰﾄ削除";
constexpr char kCannotConvert[] = "このテンプレートは変換できません。";
constexpr char kConvertCaption[] = "テンプレート変換";
// The folder a new store of an export goes into, inside the folder chosen.
constexpr char kExportFolderName[] = "Template";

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
    case kWriteFailed: showLayoutError(window, kMsgCannotWriteTemplate); break;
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

// Whether a stored name other than exceptSlot's begins with name (as a
// drop-down list's prefix search finds names).
bool nameTaken(const std::vector<TemplateNameRecord>& records, const std::string& sjisName, int exceptSlot = -1) {
    return std::any_of(records.begin(), records.end(), [&](const TemplateNameRecord& r) {
        return r.slot != exceptSlot && startsWithIgnoringCase(r.name, sjisName);
    });
}

// The dialog in progress: its store, the page's areas to register, and the
// template shown on the page or matched, handed to the page on OK.
struct DialogSession {
    std::optional<TemplateStore> store;
    // The caller's window: it shows the template placed or matched on its
    // page while the dialog is still open.
    HWND owner = nullptr;
    const Fld* pageFields = nullptr;
    // Registration: the copy of the page's fields the dialog edits and
    // registers.
    Fld* working = nullptr;
    Fld* loaded = nullptr;
    RuledLineSet lines{};
    // The candidates of the last match, for "次候補".
    TemplateRanking ranking;
    // The current template as stored, for the preview.
    Fld* preview = nullptr;
    RuledLineSet previewLines{};

    void dropLoaded() {
        freeFldList(&loaded);
        freeRuledLineSet(lines);
    }
    void dropPreview() {
        freeFldList(&preview);
        freeRuledLineSet(previewLines);
    }
};
DialogSession session;

// Has the owner window draw its page again, with or without the template
// the dialog placed on it.
void repaintOwner() {
    const ScreenCalls* shown = screen();
    if (shown != nullptr && session.owner != nullptr) shown->repaintWindow(session.owner);
}

// Ends a dialog's session, freeing what it holds.
void endSession() {
    session.dropLoaded();
    session.dropPreview();
    freeFldList(&session.working);
    session = {};
}

// A template confirmed in the read or match dialog for a caller that gave no
// area list: it stays loaded while the caller shows it over its page and the
// user moves it into place, until GetReadinTemplate hands it over or drops it.
struct ReadIn {
    Fld* fields = nullptr;
    RuledLineSet lines{};
    int slot = -1;
    bool useTemplateLines = false;
    std::string folder;
    int lastX = 0, lastY = 0;  // the pointer's last position (window pixels)

    void drop() {
        freeFldList(&fields);
        freeRuledLineSet(lines);
        slot = -1;
    }
};
ReadIn readIn;

// Colours of a template shown over the page while it is moved into place.
constexpr COLORREF kReadInFieldColour = RGB(127, 0, 127);
constexpr COLORREF kReadInLineColour = RGB(0, 68, 0);

// The live templates of the store into the form; false when it cannot be read.
bool listInto(TemplateForm& form) {
    std::vector<TemplateNameRecord> records;
    form.names.clear();
    form.liveCount = 0;
    if (session.store->listNames(records) != kSuccess) return false;
    for (const TemplateNameRecord& r : records) form.names.emplace_back(r.slot, win::sjisToUtf8(r.name));
    form.liveCount = static_cast<int>(records.size());
    return true;
}

// The name and flags of form.slot; a template shown or matched before is
// dropped, so OK needs the new one shown first.
void showSlot(TemplateForm& form, HWND) {
    session.dropLoaded();
    if (form.mode == TemplateDialogMode::Read || form.mode == TemplateDialogMode::Match) form.confirmable = false;
    TemplateNameRecord record;
    TemplateIndex index;
    if (session.store->readName(form.slot, record) != 0 || session.store->readIndex(index) != kSuccess) return;
    form.name = win::sjisToUtf8(record.name);
    form.useTemplateLines = record.useTemplateLines == 1;
    form.noAdjustment = record.noAdjustment != 0;
    form.excluded = index.states[static_cast<std::size_t>(std::clamp(form.slot, 0, kTemplateCapacity - 1))] ==
                    kSlotExcluded;
    session.dropPreview();
    if (session.store->loadTemplate(form.slot, nullptr, &session.preview, session.previewLines) != kSuccess)
        session.dropPreview();
    form.previewFields = session.preview;
    form.previewLines = &session.previewLines;
    form.selectedField = session.preview != nullptr ? 1 : 0;
}

bool withinImage(const Fld* fields, const CPICT_INFO& image) {
    if (fields == nullptr) return true;
    for (const Fld* f = fields->next; f != fields; f = f->next)
        if (f->left < 0 || f->top < 0 || f->right > image.width || f->bottom > image.height) return false;
    return true;
}

// Makes a matched slot current, keeping the template matched to the page.
void showMatched(TemplateForm& form, HWND dialog, int slot) {
    form.slot = slot;
    Fld* loaded = std::exchange(session.loaded, nullptr);
    RuledLineSet lines = std::exchange(session.lines, RuledLineSet{});
    showSlot(form, dialog);
    session.loaded = loaded;
    session.lines = lines;
}

// The action button: read places the current template on the page, match
// matches the page against the store.
void actOnPage(TemplateForm& form, HWND dialog) {
    LibraryState& state = libraryState();
    session.dropLoaded();
    form.confirmable = false;
    int result = kSuccess;
    if (form.mode == TemplateDialogMode::Read) {
        result = placeTemplate(*session.store, form.slot, !form.noAdjustment, state.ruledLineSet, state.binaryImage[0],
                               nullptr, workingThreshold, &session.loaded, session.lines);
        // The user chose this template: a placing below the threshold still shows it.
        if (result == kTemplateNoMatch) result = kSuccess;
        if (result == kSuccess && !withinImage(session.loaded, state.binaryImage[0])) {
            showLayoutError(dialog, kMsgTemplateBeyondImage);
            session.dropLoaded();
            repaintOwner();
            return;
        }
    } else {
        int slot = -1;
        double best = 0.0;
        result = matchTemplateStore(*session.store, state.ruledLineSet, state.binaryImage[0], state.userPatterns,
                                    workingThreshold, &session.loaded, session.lines, slot, best, &session.ranking);
        if (result == kSuccess) showMatched(form, dialog, slot);
    }
    repaintOwner();
    if (result != kSuccess) {
        session.dropLoaded();
        showTemplateError(dialog, result);
        return;
    }
    form.confirmable = true;
}

// "次候補": the next template of the last match's ranking in place of the
// one matched; a failure leaves nothing to hand over.
void nextCandidateOnPage(TemplateForm& form, HWND dialog) {
    LibraryState& state = libraryState();
    session.dropLoaded();
    form.confirmable = false;
    int slot = -1;
    double score = 0.0;
    const int result = nextTemplateCandidate(*session.store, session.ranking, state.ruledLineSet,
                                             state.binaryImage[0], state.userPatterns, workingThreshold,
                                             &session.loaded, session.lines, slot, score);
    repaintOwner();
    if (result != kSuccess) {
        session.dropLoaded();
        showTemplateError(dialog, result);
        return;
    }
    showMatched(form, dialog, slot);
    form.confirmable = true;
}

// OK of registration: a name not yet used (nor the beginning of a name in
// use), room in the store, then the name record and the template. A failure
// is shown and keeps the dialog open, so that closing with OK always means
// registered.
bool acceptRegistration(TemplateForm& form, HWND dialog) {
    const TemplateStore& store = *session.store;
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
    if (nameTaken(names, name)) {
        showText(dialog, kNameTaken);
        return false;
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
        result = store.registerTemplate(session.working, state.layoutResult.blockFlds, state.ruledLineSet,
                                        state.binaryImage[0], form.excluded ? kSlotExcluded : kSlotActive, name, slot);
    if (result == kSuccess) return true;
    if (const int message = registerResultMessage(result)) showLayoutError(dialog, static_cast<UINT>(message));
    return false;
}

// Modify: writes a changed name, flags or exclusion of the current
// template. A name another template's name begins with is refused and the
// old name put back; an empty name keeps the old one.
bool acceptModification(TemplateForm& form, HWND dialog) {
    const TemplateStore& store = *session.store;
    TemplateNameRecord record;
    TemplateIndex index;
    std::vector<TemplateNameRecord> names;
    if (form.slot < 0 || store.readName(form.slot, record) != 0 || store.readIndex(index) != kSuccess ||
        store.listNames(names) != kSuccess || !index.live(form.slot))
        return true;  // nothing stored to modify
    std::string name = cutSjis(win::utf8ToSjis(form.name), kTemplateNameCapacity - 1);
    if (name.empty()) name = record.name;
    if (name != record.name && nameTaken(names, name, form.slot)) {
        showText(dialog, kNameTaken);
        form.name = win::sjisToUtf8(record.name);
        return false;
    }
    TemplateNameRecord changed = record;
    changed.slot = form.slot;
    std::memset(changed.name, 0, sizeof changed.name);
    std::memcpy(changed.name, name.data(), name.size());
    changed.useTemplateLines = form.useTemplateLines ? 1 : 0;
    changed.noAdjustment = form.noAdjustment ? 1 : 0;
    int result = kSuccess;
    if (std::memcmp(&changed, &record, sizeof record) != 0) result = store.writeName(changed);
    const std::uint8_t state = form.excluded ? kSlotExcluded : kSlotActive;
    if (result == kSuccess && index.states[form.slot] != state) result = store.setSlotState(form.slot, state);
    if (result != kSuccess) {
        showLayoutError(dialog, kMsgCannotWriteTemplate);
        return false;
    }
    listInto(form);
    form.name = win::sjisToUtf8(name.c_str());
    return true;
}

// Delete: asks, then marks the slot deleted (which removes its data file).
bool acceptDeletion(TemplateForm& form, HWND dialog) {
    if (form.slot < 0) return false;
    if (MessageBoxA(dialog, win::utf8ToSjis(kDeleteQuestion).c_str(), win::utf8ToSjis(kDeleteCaption).c_str(),
                    MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    if (session.store->setSlotState(form.slot, kSlotDeleted) != kSuccess) {
        showLayoutError(dialog, kMsgCannotWriteTemplate);
        return false;
    }
    return true;
}

bool acceptTemplate(TemplateForm& form, HWND dialog) {
    switch (form.mode) {
    case TemplateDialogMode::Register: return acceptRegistration(form, dialog);
    case TemplateDialogMode::Modify: return acceptModification(form, dialog);
    case TemplateDialogMode::Delete: return acceptDeletion(form, dialog);
    case TemplateDialogMode::Read:
    case TemplateDialogMode::Match: return session.loaded != nullptr;
    // Browsing only chooses the template shown.
    case TemplateDialogMode::Browse: return true;
    }
    return false;
}

// Titles of the dialog and of its message when the store holds no template.
struct ModeTitle {
    TemplateDialogMode mode;
    const char* title;
    const char* caption;
};
constexpr ModeTitle kModeTitles[] = {
    {TemplateDialogMode::Read, "テンプレート読込 : ", "テンプレート読込"},
    {TemplateDialogMode::Register, "テンプレート登録 : ", "テンプレート登録"},
    {TemplateDialogMode::Delete, "テンプレート削除 : ", "テンプレート削除"},
    {TemplateDialogMode::Modify, "テンプレート修正 : ", "テンプレート修正"},
    {TemplateDialogMode::Match, "テンプレート照合 : ", "テンプレート照合"},
    {TemplateDialogMode::Browse, "テンプレート参照: ", "テンプレート参照"},
};

// The folder an older store was last converted into since the library was
// loaded; the folder browser starts there the next time.
std::string lastConversionTarget;

constexpr char kConversionTargetTitle[] = "更新テンプレートフォルダの選択";
constexpr char kTargetHoldsStore[] = "すでにこのフォルダにはテンプレートが存在します。\n別のフォルダを選択してください";
constexpr char kTargetCaption[] = "テンプレートフォルダの選択";

// Whether the folder holds a store index that opens for writing.
bool holdsWritableStore(const fs::path& folder) {
    std::FILE* index = std::fopen((folder / kTemplateIndexName).c_str(), "r+b");
    if (index == nullptr) return false;
    std::fclose(index);
    return true;
}

// The folder an older store that cannot be converted in its own folder goes
// into: asked for until it holds no store; empty when the user cancels.
fs::path askConversionTarget(HWND window) {
    const ScreenCalls* shown = screen();
    if (shown == nullptr || shown->chooseFolder == nullptr) return {};
    for (;;) {
        char chosen[kPathCapacity] = {};
        shown->chooseFolder(window, kConversionTargetTitle, lastConversionTarget.c_str(), chosen, sizeof chosen);
        if (chosen[0] == '\0') return {};
        const fs::path target = folderOf(chosen);
        if (!holdsWritableStore(target)) {
            lastConversionTarget = target.string();
            return target;
        }
        MessageBoxA(window, win::utf8ToSjis(kTargetHoldsStore).c_str(), win::utf8ToSjis(kTargetCaption).c_str(), MB_OK);
    }
}

// Makes a folder's store current before a dialog uses it: an older store is
// converted in its own folder or, when nothing can be written there (a
// store on read-only media), into a folder the user chooses, which then
// takes the folder's place. False (with a message) when the folder holds a
// store that cannot be used or cannot be converted; false without one when
// the user cancels the choice of the target folder.
bool prepareStore(HWND window, fs::path& folder) {
    const TemplateStoreVersion version = templateStoreVersion(folder);
    if (version == TemplateStoreVersion::Current || version == TemplateStoreVersion::Missing) return true;
    if (version == TemplateStoreVersion::Unknown || version == TemplateStoreVersion::Short) {
        MessageBoxA(window, win::utf8ToSjis(kCannotConvert).c_str(), win::utf8ToSjis(kConvertCaption).c_str(), MB_OK);
        return false;
    }
    const fs::path target = canConvertInPlace(folder) ? folder : askConversionTarget(window);
    if (target.empty()) return false;
    int dropped = 0;
    if (convertTemplateStore(folder, target, dropped) != kSuccess) {
        showLayoutError(window, kMsgCannotOpenStore);
        return false;
    }
    folder = target;
    return true;
}

const ModeTitle& modeTitle(TemplateDialogMode mode) {
    return *std::find_if(std::begin(kModeTitles), std::end(kModeTitles),
                         [&](const ModeTitle& t) { return t.mode == mode; });
}

// The proposed name of a registration: the slot it will take, counted from 1.
std::string proposedName(int slotCounter) {
    char proposal[64];
    std::snprintf(proposal, sizeof proposal, kProposedName, slotCounter + 1);
    return proposal;
}

// "変更...": another template folder. Registration takes any folder (a store
// is made there on OK); the other modes need a readable store with a live
// template, and otherwise keep the folder they had.
bool changeTemplateFolder(TemplateForm& form, HWND dialog, const char* chosen) {
    fs::path path = folderOf(chosen);
    const bool prepared = prepareStore(dialog, path);
    const TemplateStore store(path);
    TemplateIndex index;
    std::vector<TemplateNameRecord> records;
    const bool registering = form.mode == TemplateDialogMode::Register;
    const bool usable = prepared && store.readIndex(index) == kSuccess;
    if (!registering) {
        if (!prepared) return false;
        if (!usable || store.listNames(records) != kSuccess) {
            showLayoutError(dialog, kMsgCannotOpenStore);
            return false;
        }
        if (records.empty()) {
            showLayoutError(dialog, kMsgNoLiveTemplates);
            return false;
        }
    }
    session.dropLoaded();
    session.ranking = TemplateRanking{};
    session.store.emplace(path);
    form.folder = path.string();
    form.caption = modeTitle(form.mode).title + form.folder;
    if (registering) {
        form.liveCount = usable ? index.liveCount() : 0;
        form.name = proposedName(usable ? index.slotCounter : 0);
        return true;
    }
    listInto(form);
    form.slot = form.names.front().first;
    showSlot(form, dialog);
    form.confirmable = form.mode != TemplateDialogMode::Read && form.mode != TemplateDialogMode::Match;
    return true;
}

Fld* selectedField(const TemplateForm& form, int* tableOrdinal = nullptr) {
    if (form.previewFields == nullptr || form.selectedField < 1) return nullptr;
    int position = 0, tables = 0;
    for (Fld* f = form.previewFields->next; f != form.previewFields; f = f->next) {
        if (++position == form.selectedField) {
            if (tableOrdinal != nullptr) *tableOrdinal = tables;
            return f;
        }
        if (isTableField(*f)) ++tables;
    }
    return nullptr;
}

// An attribute of the selected field changed: registration keeps it in its
// copy until OK; the other modes rewrite the template's stored field at once.
bool storeChangedField(TemplateForm& form, HWND dialog) {
    const Fld* field = selectedField(form);
    if (form.mode == TemplateDialogMode::Register || field == nullptr) return true;
    const int result = session.store->writeTemplateField(form.slot, form.selectedField, *field);
    if (result == kSuccess) return true;
    showTemplateError(dialog, result);
    return false;
}

// "変更..." of the character kinds: the table dialog for a table field (its
// cells), else the area dialog for the field's two words.
bool changeFieldKinds(TemplateForm& form, HWND dialog) {
    int ordinal = 0;
    Fld* field = selectedField(form, &ordinal);
    if (field == nullptr) return false;
    const bool registering = form.mode == TemplateDialogMode::Register;
    int result = 0;
    if (isTableField(*field)) {
        result = openTableKindDialog(dialog, registering ? nullptr : &*session.store, form.slot, ordinal,
                                     libraryState().layoutResult.blockFlds, *field);
        if (result < 0) showTemplateError(dialog, result);
    } else {
        result = openAreaKindDialog(dialog, field->attr.charKinds[0], field->attr.charKinds[1], nullptr);
    }
    return result == kSuccess && storeChangedField(form, dialog);
}

// Runs the template dialog in a mode over the folder (the folder in use
// goes back into it on OK). 1 confirmed, 0 cancelled, -1 nothing shown.
int runTemplateDialog(HWND window, Fld** pageFields, char* folder, TemplateDialogMode mode, int& slot) {
    const ScreenCalls* shown = screen();
    if (shown == nullptr) return -1;
    fs::path path = folderOf(folder);
    if (!prepareStore(window, path)) return -1;
    // A store converted into another folder is used from there on.
    if (folder != nullptr && path != folderOf(folder)) {
        std::strncpy(folder, path.c_str(), kPathCapacity - 1);
        folder[kPathCapacity - 1] = '\0';
    }
    session.store.emplace(path);
    session.owner = window;
    const TemplateStore& store = *session.store;
    session.pageFields = pageFields != nullptr ? *pageFields : nullptr;
    const ModeTitle& title = modeTitle(mode);
    TemplateForm form;
    form.mode = mode;
    form.folder = path.string();
    form.caption = title.title + form.folder;
    form.show = showSlot;
    form.act = actOnPage;
    form.nextCandidate = nextCandidateOnPage;
    if (mode == TemplateDialogMode::Register) {
        for (const Fld* f = session.pageFields != nullptr ? session.pageFields->next : nullptr;
             f != nullptr && f != session.pageFields; f = f->next)
            if (appendFldCopy(f, &session.working) != kSuccess) {
                showLayoutError(window, kMsgOutOfMemory);
                endSession();
                return -1;
            }
        form.previewFields = session.working;
        form.previewLines = &libraryState().ruledLineSet;
        form.selectedField = session.working != nullptr ? 1 : 0;
    }
    form.europeanLanguages = !libraryState().englishOnlyMixing && multilingualServerModule() != nullptr;
    form.fieldChanged = storeChangedField;
    form.changeKinds = changeFieldKinds;
    form.changeFolder = changeTemplateFolder;
    form.accept = acceptTemplate;
    TemplateIndex index;
    const int read = store.readIndex(index);
    if (mode == TemplateDialogMode::Register) {
        // A folder without a store gets one on OK.
        if (read != kSuccess) showLayoutError(window, kMsgNoStoreYet);
        form.liveCount = read == kSuccess ? index.liveCount() : 0;
        form.name = proposedName(read == kSuccess ? index.slotCounter : 0);
    } else if (read != kSuccess || !listInto(form)) {
        showLayoutError(window, kMsgCannotOpenStore);
        endSession();
        return -1;
    } else if (form.names.empty()) {
        MessageBoxA(window, win::utf8ToSjis(kNoTemplates).c_str(), win::utf8ToSjis(title.caption).c_str(), MB_OK);
        form.confirmable = false;
    } else {
        form.slot = form.names.front().first;
        showSlot(form, window);
        form.confirmable = mode != TemplateDialogMode::Read && mode != TemplateDialogMode::Match;
    }
    const int confirmed = shown->runTemplateBox(window, &form);
    slot = form.slot;
    if (confirmed == 1 && folder != nullptr) {
        std::strncpy(folder, form.folder.c_str(), kPathCapacity - 1);
        folder[kPathCapacity - 1] = '\0';
    }
    if (confirmed != 1) session.dropLoaded();
    return confirmed;
}

// Hands the template shown or matched in the dialog to the page: slot + 1,
// or 0 when none was.
int handLoadedToPage(Fld** pageFields, bool useTemplateLines, int slot) {
    if (session.loaded == nullptr) return 0;
    int result = pageFields != nullptr ? handToPage(session.loaded, pageFields) : kSuccess;
    if (result == kSuccess && useTemplateLines) {
        LibraryState& state = libraryState();
        freeRuledLineSet(state.ruledLineSet);
        state.ruledLineSet = std::exchange(session.lines, RuledLineSet{});
    }
    session.dropLoaded();
    return result == kSuccess ? slot + 1 : result;
}

// The export's source chosen in the folder browser: its store, converted
// when older, must be readable.
bool changeExportSource(TemplateExportForm& form, HWND dialog, const char* chosen) {
    fs::path path = folderOf(chosen);
    if (!prepareStore(dialog, path)) return false;
    const TemplateStore store(path);
    TemplateIndex index;
    std::vector<TemplateNameRecord> records;
    if (store.readIndex(index) != kSuccess || store.listNames(records) != kSuccess) {
        showLayoutError(dialog, kMsgCannotOpenStore);
        return false;
    }
    session.store.emplace(path);
    form.source = (path / kTemplateIndexName).string();
    form.names.clear();
    for (const TemplateNameRecord& r : records) form.names.emplace_back(r.slot, win::sjisToUtf8(r.name));
    form.chosen.clear();
    return true;
}

// The folder chosen for the new store: its "Template" folder, which must
// not exist yet.
bool chooseExportDestination(TemplateExportForm& form, HWND dialog, const char* chosen) {
    const fs::path destination = folderOf(chosen) / kExportFolderName;
    std::error_code error;
    if (fs::exists(destination, error) || error) {
        showLayoutError(dialog, kMsgDestinationExists);
        return false;
    }
    form.destination = destination.string();
    return true;
}

// OK of the export dialog: the chosen templates into the new folder. A
// destination that exists is refused with the dialog left open; a failed
// export is reported (and leaves no partial store).
bool acceptExport(TemplateExportForm& form, HWND dialog) {
    std::vector<int> slots;
    for (const int position : form.chosen)
        if (position >= 0 && position < static_cast<int>(form.names.size()))
            slots.push_back(form.names[static_cast<std::size_t>(position)].first);
    const int result = exportTemplates(*session.store, slots, folderOf(form.destination.c_str()));
    if (result == kExportDestinationExists) {
        showLayoutError(dialog, kMsgDestinationExists);
        return false;
    }
    if (result != kSuccess) {
        showLayoutError(dialog, result == kWriteFailed ? kMsgCannotWriteFile : kMsgCannotOpenStore);
        return false;
    }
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

extern "C" int ConfTemplate(HWND window, const FldAttr*, Fld**, std::int16_t, std::int16_t, std::int16_t,
                            char* folder, int) {
    int slot = -1;
    const int confirmed = runTemplateDialog(window, nullptr, folder, TemplateDialogMode::Browse, slot);
    endSession();
    return confirmed == 1 ? slot : -1;
}

extern "C" int RegTemplate(HWND window, const FldAttr*, Fld** pageFields, std::int16_t, std::int16_t, std::int16_t,
                           char* folder) {
    int slot = -1;
    const int confirmed = runTemplateDialog(window, pageFields, folder, TemplateDialogMode::Register, slot);
    endSession();
    return confirmed == 1 ? 0 : -1;
}

namespace {

// Read and match: the dialog, then the template shown or matched to the
// page, or kept for the caller's read-in when it gave no area list.
int readOrMatch(HWND window, Fld** pageFields, char* folder, TemplateDialogMode mode) {
    int slot = -1;
    const int confirmed = runTemplateDialog(window, pageFields, folder, mode, slot);
    TemplateNameRecord record;
    const bool useLines = session.store && session.store->readName(slot, record) == 0 &&
                          record.useTemplateLines == 1;
    int result = -1;
    if (confirmed == 1 && pageFields == nullptr) {
        readIn.drop();
        result = session.loaded != nullptr ? slot + 1 : 0;
        readIn.fields = std::exchange(session.loaded, nullptr);
        readIn.lines = std::exchange(session.lines, RuledLineSet{});
        readIn.slot = slot;
        readIn.useTemplateLines = useLines;
        readIn.folder = folder != nullptr ? folder : "";
    } else if (confirmed == 1) {
        result = handLoadedToPage(pageFields, useLines, slot);
    }
    session.dropLoaded();
    endSession();
    return result;
}

}  // namespace

extern "C" int RedTemplate(HWND window, const FldAttr*, Fld** pageFields, std::int16_t, std::int16_t, std::int16_t,
                           char* folder) {
    return readOrMatch(window, pageFields, folder, TemplateDialogMode::Read);
}

extern "C" int MatTemplate(HWND window, const FldAttr*, Fld** pageFields, std::int16_t, std::int16_t, std::int16_t,
                           char* folder) {
    return readOrMatch(window, pageFields, folder, TemplateDialogMode::Match);
}

extern "C" int ModTemplate(HWND window, const FldAttr*, Fld**, std::int16_t, std::int16_t, std::int16_t,
                           char* folder) {
    int slot = -1;
    const int confirmed = runTemplateDialog(window, nullptr, folder, TemplateDialogMode::Modify, slot);
    endSession();
    return confirmed == 1 ? 0 : -1;
}

extern "C" int DelTemplate(HWND window, const FldAttr*, Fld**, std::int16_t, std::int16_t, std::int16_t,
                           char* folder) {
    int slot = -1;
    const int confirmed = runTemplateDialog(window, nullptr, folder, TemplateDialogMode::Delete, slot);
    endSession();
    return confirmed == 1 ? 1 : -1;
}

extern "C" int ExportTemplate(HWND window, const char* folder) {
    const ScreenCalls* shown = screen();
    if (shown == nullptr) return 0;
    fs::path path = folderOf(folder);
    if (!prepareStore(window, path)) return 0;
    session.store.emplace(path);
    std::vector<TemplateNameRecord> records;
    if (session.store->listNames(records) != kSuccess) {
        endSession();
        showLayoutError(window, kMsgCannotOpenStore);
        return 0;
    }
    TemplateExportForm form;
    form.source = (path / kTemplateIndexName).string();
    for (const TemplateNameRecord& r : records) form.names.emplace_back(r.slot, win::sjisToUtf8(r.name));
    form.accept = acceptExport;
    form.changeSource = changeExportSource;
    form.chooseDestination = chooseExportDestination;
    const int confirmed = shown->runTemplateExportBox(window, &form);
    endSession();
    return confirmed;
}

extern "C" void DispTemplate(CDC* dc, std::int16_t scale, std::int16_t xOffset, std::int16_t yOffset) {
    // While the read or match dialog is open, the template it placed on the
    // page; afterwards the one kept for the read-in.
    const bool inDialog = session.loaded != nullptr;
    const Fld* fields = inDialog ? session.loaded : readIn.fields;
    const RuledLineSet& lines = inDialog ? session.lines : readIn.lines;
    if (dc == nullptr || scale < 1 || fields == nullptr) return;
    for (const Fld* f = fields->next; f != fields; f = f->next)
        if (f->left < f->right && f->top < f->bottom)
            drawXorFilledRect(dc, f->left, f->top, f->right, f->bottom, scale, xOffset, yOffset, kReadInFieldColour);
    drawXorRuledLines(dc, &lines, kReadInLineColour, scale, xOffset, yOffset);
}

extern "C" int ProcTemplateLButton(HWND, UINT message, WPARAM keys, int x, int y, std::int16_t scale, std::int16_t,
                                   std::int16_t) {
    if (message == WM_LBUTTONDOWN) {
        readIn.lastX = x;
        readIn.lastY = y;
        return 1;
    }
    if (message != WM_MOUSEMOVE || (keys & MK_LBUTTON) == 0 || readIn.fields == nullptr) return 0;
    moveTemplate(readIn.fields, readIn.lines, scale * (x - readIn.lastX), scale * (y - readIn.lastY));
    readIn.lastX = x;
    readIn.lastY = y;
    return 1;
}

extern "C" int GetReadinTemplate(std::int16_t confirm, Fld** pageFields, char* folder) {
    if (confirm != 1) {
        readIn.drop();
        return -1;
    }
    if (folder != nullptr) {
        std::strncpy(folder, readIn.folder.c_str(), kPathCapacity - 1);
        folder[kPathCapacity - 1] = '\0';
    }
    if (readIn.fields == nullptr) return 0;
    int result = pageFields != nullptr ? handToPage(readIn.fields, pageFields) : kSuccess;
    if (result == kSuccess && readIn.useTemplateLines) {
        LibraryState& state = libraryState();
        freeRuledLineSet(state.ruledLineSet);
        state.ruledLineSet = std::exchange(readIn.lines, RuledLineSet{});
    }
    if (result == kSuccess) result = readIn.slot + 1;
    readIn.drop();
    return result;
}
