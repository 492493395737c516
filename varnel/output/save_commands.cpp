/*
 * Carries out the save commands on the recognised text by building a page selection and a path,
 * asking the user where needed, and passing both to the dispatcher's WriteFormat. Most commands
 * follow one order: check for an attached view, call SavePageText, list the result pages, mark the
 * wanted ones, then write. The page-per-file saves repeat that last step with one page marked at a
 * time. The dispatcher's options are shared state that the dialog save edits and stores with the
 * host, while a transfer swaps them for a single write.
 */
#include "output/save_commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "document/page_paths.h"       // for fileStem, fileNamePart
#include "document/page_results.h"     // for ReadPageResult
#include "document/page_store.h"       // for CDrawListDlg
#include "document/stored_bytes.h"     // for fileExists
#include "document/table_file.h"       // for LoadFltAreaRecords, FltAreaRecord
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_page_store.h"  // for CTextPage
#include "files.h"                     // for win::joinPath
#include "output/area_file_name.h"     // for FileNameFromAreaText
#include "output/output_formats.h"     // for GetOutputExtension, OfferedSaveFormats

namespace varnel::writers {

using namespace document;

namespace {

constexpr char kSaveQuestion[] = "認識結果を保存しますか？";
constexpr char kUntitled[] = "untitled";

std::string existsQuestion(const std::string& name) { return name + " は既に存在します。\n上書きしますか？"; }

// Leaves one page marked so that the next write makes a file of that page alone. The earlier marks
// are lost, so a caller that still needs them must copy them first.
void selectOnly(PageSelection& list, std::size_t index) {
    for (std::size_t i = 0; i < list.size(); ++i) list[i].selected = i == index ? 1 : 0;
}

}  // namespace

// Only a reference is kept, so the dispatcher must outlive this object.
SaveCommands::SaveCommands(TextSaveDispatcher& loop) : loop_(loop) {}

void SaveCommands::storeOutputOptions() {
    // The host's copy is the starting point, and a field reaches it only through an assignment
    // below. A new option needs its own line here, or the host keeps the old value.
    OutputOptions frame = loop_.host().outputOptions();
    const OutputOptions& o = options();
    frame.formatKind = o.formatKind;
    frame.imageOutput = o.imageOutput;
    frame.ruledLines = o.ruledLines;
    frame.spreadSplit = o.spreadSplit;
    frame.rtfLayout = o.rtfLayout;
    frame.rtfMode = o.rtfMode;
    frame.rtfTableForm = o.rtfTableForm;
    frame.tablesOnly = o.tablesOnly;
    frame.numbersFromText = o.numbersFromText;
    frame.saveRange = o.saveRange;
    frame.epubTitlePage = o.epubTitlePage;
    frame.epubTitle = o.epubTitle;
    frame.epubAuthor = o.epubAuthor;
    frame.pdfAuthor = o.pdfAuthor;
    frame.useImageName = o.useImageName;
    frame.useAreaName = o.useAreaName;
    frame.areaNameIndex = o.areaNameIndex;
    loop_.host().storeOutputOptions(frame);
}

int SaveCommands::SaveByFormat(const std::string& path, int kind, PageSelection& list, bool progress, int extra) {
    loop_.LoadTransferOptions();
    // The extra value is the picture mode of the two spreadsheet writers only.
    if (kind == kKindExcel || kind == kKindExcelXml) options().imageOutput = extra;
    return loop_.WriteFormat(path, kind, list, progress, false);
}

int SaveCommands::SaveForTransfer(const std::string& path, int kind, PageSelection& list,
                                  const OutputOptions& transferOptions) {
    const OutputOptions saved = options();
    options() = transferOptions;
    // WriteFormat is called directly because SaveByFormat would load the options again between the
    // swap and the write.
    const int result = loop_.WriteFormat(path, kind, list, false, false);
    options() = saved;
    return result;
}

// Returns 0 when no view is attached, no page has a result, the user cancels or the write fails.
// SaveModified relies on that 0 to keep the result from being dropped.
int SaveCommands::SaveResultAs(const std::string& folder, const std::string& dialogTitle) {
    if (!loop_.document().attachedView()) return 0;
    loop_.document().SavePageText();
    PageSelection list;
    if (loop_.pages().GetResultPageNameList(list) <= 0 || list.empty()) return 0;
    for (PageSelectItem& item : list) item.selected = 1;
    loop_.LoadTransferOptions();
    SaveAsRequest request;
    request.title = dialogTitle;
    request.folder = folder.empty() ? loop_.host().textFolder() : folder;
    for (int kind : OfferedSaveFormats(loop_.host().engineMode()))
        request.formats.push_back({kind, GetSaveFormatName(kind), GetOutputExtension(kind)});
    // Preselects the format of the last save, or the first one offered when that format is not
    // built. front() needs at least one offered format.
    request.kind =
        IsSaveFormatBuilt(options().formatKind) ? options().formatKind : request.formats.front().kind;
    request.append = append;
    request.options = options();
    request.pages = list;
    const int current = loop_.pages().GetCurrentPageId();
    // An id of 0 stands for a current page without a result. It yields no area names, and the
    // proposed name then comes from the first listed page.
    request.currentPageId = current > 0 && loop_.pages().GetResultPageNumber(current) > 0 ? current : 0;
    request.areaNames = fileNameAreas(request.currentPageId);
    request.proposedName = proposedFileName(request.areaNames, pageImageName(request.currentPageId, list));
    request.options = options();  // the proposal may have switched the area name off
    const std::string product = loop_.host().productText();
    request.info = {loop_.title, loop_.subject, options().pdfAuthor, loop_.keywords, product, product};
    // A cancelled dialog leaves before anything is stored with the host, and lastSavedPath and
    // append keep their earlier values.
    if (!loop_.host().chooseSavePath(request)) return 0;
    lastSavedPath = request.path;
    append = request.append;
    options() = request.options;
    options().formatKind = request.kind;
    loop_.title = request.info.title;
    loop_.subject = request.info.subject;
    // The author goes into the options as well, because the next dialog is filled from pdfAuthor
    // and storeOutputOptions hands that field to the host.
    loop_.author = options().pdfAuthor = request.info.author;
    loop_.keywords = request.info.keywords;
    // The dialog's marks are taken only when it returns one entry per listed page. With any other
    // count the list stays as built above, with every page selected.
    if (request.pages.size() == list.size()) list = request.pages;
    // Must follow the option changes above and precede the write, since SaveByFormat loads the
    // options again for each page file.
    storeOutputOptions();
    // With image names only the folder of the chosen path counts: out/a.txt sends one file per
    // page into out. The append choice applies only to the single-file branch.
    const int result = options().useImageName != 0
                           ? SaveEachPageByImageName(std::filesystem::path(request.path).parent_path().string(),
                                                     request.kind, list, true)
                           : loop_.WriteFormat(request.path, request.kind, list, true, append);
    // The remembered folder moves only when the caller named none, and it does so even if the
    // write failed.
    if (folder.empty()) loop_.host().setTextFolder(std::filesystem::path(request.path).parent_path().string());
    if (result == 0) loop_.host().showMessage(kSaveFailedText, MessageIcon::kError);
    return result;
}

std::vector<SaveAsRequest::AreaName> SaveCommands::fileNameAreas(int pageId) {
    std::vector<SaveAsRequest::AreaName> names;
    const int number = pageId > 0 ? loop_.pages().GetResultPageNumber(pageId) : 0;
    std::string textPath, tablePath;
    std::vector<FltAreaRecord> areas;
    PageResult result;
    // An unreadable table file counts as a page without areas.
    if (number <= 0 || loop_.textPages().GetTextFilePath(textPath, number) == 0 ||
        loop_.textPages().GetTableFilePath(tablePath, number) == 0 || LoadFltAreaRecords(areas, tablePath) <= 0 ||
        !ReadPageResult(textPath, tablePath, {}, result))
        return names;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (areas[i].classLetter == kAreaClassFigure) continue;  // a picture has no text to name a file
        // Numbers count the pictures too, so they match the remembered areaNameIndex. Text,
        // picture, text gives areas 1 and 3.
        const int area = static_cast<int>(i) + 1;
        names.push_back({area, FileNameFromAreaText(result, area)});
    }
    return names;
}

std::string SaveCommands::pageImageName(int currentPageId, const std::vector<PageSelectItem>& pages) const {
    std::string source;
    if (currentPageId > 0) loop_.pages().GetPageSourceName(currentPageId, source);
    if (source.empty() && !pages.empty()) source = pages.front().name;
    const std::string stem = fileStem(source);
    return stem.empty() ? kUntitled : stem;
}

std::string SaveCommands::proposedFileName(const std::vector<SaveAsRequest::AreaName>& areas,
                                           const std::string& pageName) {
    // A longer area text is no name to propose.
    constexpr std::size_t kMaxProposedName = 200;  // characters
    // The default index of -1 means no area was remembered, so the page name is used.
    if (options().useAreaName != 1 || options().areaNameIndex < 0) return pageName;
    const int remembered = options().areaNameIndex;
    const auto it = std::find_if(areas.begin(), areas.end(),
                                 [remembered](const SaveAsRequest::AreaName& a) { return a.number == remembered; });
    const std::string text = it != areas.end() ? it->text : std::string();
    // Counts UTF-8 characters by skipping continuation bytes, so two kanji of three bytes each
    // count as 2, not 6. A text of 200 characters is still accepted and one of 201 is not.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    if (text.empty() || characters > static_cast<std::ptrdiff_t>(kMaxProposedName)) {
        // This changes the dispatcher's options at once, but the host learns of it only if the
        // dialog is confirmed.
        options().useAreaName = 0;
        return pageName;
    }
    return text;
}

// Returns 1 when the caller may go on. Answering No also clears the modified flag, so the changes
// are given up, while a cancelled or failed save returns 0 and leaves the flag set.
int SaveCommands::SaveModified() {
    if (!loop_.document().IsModified()) return 1;
    switch (loop_.host().ask(kSaveQuestion, AskStyle::kYesNoCancel)) {
    case Answer::kCancel: return 0;
    case Answer::kYes:
        if (!SaveResultAs("", "")) return 0;
        break;
    default: break;
    }
    loop_.document().SetModifiedFlag(false);
    return 1;
}

int SaveCommands::SavePagesByFormat(int kind, const std::string& path, bool allPages, bool progress) {
    if (!loop_.document().attachedView()) return 0;
    loop_.document().SavePageText();
    PageSelection list;
    if (loop_.pages().GetResultPageNameList(list) <= 0 || list.empty()) return 0;
    if (allPages) {
        for (PageSelectItem& item : list) item.selected = 1;
    } else {
        const int current = loop_.pages().GetCurrentPageTextId();
        if (current < 1) return 0;
        // Pages are matched by page id; the text id above only shows that there is a current text
        // page.
        for (PageSelectItem& item : list) item.selected = item.pageId == loop_.pages().GetCurrentPageId() ? 1 : 0;
    }
    loop_.LoadTransferOptions();
    options().spreadSplit = 0;
    return SaveByFormat(path, kind, list, progress, options().imageOutput);
}

// True means the file may be written. False with cancelled unset skips this file only, and false
// with cancelled set ends the run. The caller owns both flags and must keep them across its loop,
// so that one yes to all covers the later files.
bool SaveCommands::confirmOverwrite(const std::string& path, int newPages, bool& yesToAll, bool& cancelled) {
    if (yesToAll || !fileExists(path)) return true;
    const std::string question = existsQuestion(fileNamePart(path));
    // With a single new page there is nothing to apply an answer to, so the plain question is
    // asked and cancelled stays unset.
    if (newPages == 1) return loop_.host().ask(question, AskStyle::kYesNoDefaultNo) == Answer::kYes;
    switch (loop_.host().ask(question, AskStyle::kYesNoCancelAll)) {
    case Answer::kNo: return false;
    case Answer::kCancel: cancelled = true; return false;
    case Answer::kYesToAll: yesToAll = true; return true;
    default: return true;
    }
}

int SaveCommands::SaveEachPageByImageName(const std::string& folder, int kind, PageSelection& list,
                                          bool progress) {
    const int newPages = loop_.pages().CountNewResultPages();
    if (!loop_.document().attachedView()) return 0;
    loop_.document().SavePageText();
    SaveProgress& box = loop_.host().progress();
    // Two steps are planned per listed page, so 3 pages give a total of 6. An unselected page
    // takes its two steps at once.
    box.begin("ファイル保存中...", folder, 2 * static_cast<int>(list.size()), progress);
    const std::string extension = GetOutputExtension(kind);
    // selectOnly overwrites the marks on every turn, so this copy decides which pages are written
    // and restores the caller's list at the end.
    std::vector<std::int16_t> kept;
    for (const PageSelectItem& item : list) kept.push_back(item.selected);
    int written = 0;
    bool yesToAll = false, cancelled = false;
    for (std::size_t i = 0; i < list.size() && !cancelled; ++i) {
        if (!kept[i] || loop_.pages().GetResultPageNumber(list[i].pageId) <= 0) {
            box.advance(2);
            continue;
        }
        std::string name = list[i].name;
        const std::size_t dot = name.rfind('.');
        // Only the last extension is replaced: scan.001.tif becomes scan.001 plus the new one.
        // Images a.tif and a.jpg lead to the same file name, so the second meets the overwrite
        // question once the first file exists.
        if (dot != std::string::npos) name.resize(dot);
        name += extension;
        const std::string path = win::joinPath(folder, name);
        box.setLabel(name);
        if (!confirmOverwrite(path, newPages, yesToAll, cancelled)) continue;
        selectOnly(list, i);
        SaveByFormat(path, kind, list, true, options().imageOutput);
        ++written;
        box.advance(2);
        if (box.cancelled()) break;
    }
    box.end();
    for (std::size_t i = 0; i < list.size(); ++i) list[i].selected = kept[i];
    // Unselected or refused pages keep the document modified: 2 files for 3 listed pages do not
    // clear the flag.
    if (written == static_cast<int>(list.size())) loop_.document().SetModifiedFlag(false);
    return 1;
}

// Shared body of the two saves of new results; a null numberedBase selects the image names. The
// return value is that of the last file written, or 0 when none was written or the user cancelled.
int SaveCommands::saveNewResults(const std::string& folder, int kind, const std::string* numberedBase) {
    const int newPages = loop_.pages().CountNewResultPages();
    if (!loop_.document().attachedView()) return 0;
    loop_.document().SavePageText();
    PageSelection list;
    if (loop_.pages().GetResultPageNameList(list) <= 0 || list.empty()) return 0;
    const std::string extension = GetOutputExtension(kind);
    int result = 0, position = 0, n = 0;
    bool yesToAll = false, cancelled = false;
    std::string imagePath;
    // position is the cursor of the search and must live across the calls; an id of 0 or less ends
    // the loop.
    for (int id; (id = loop_.pages().GetNextNewResultPage(position, &imagePath)) > 0;) {
        ++n;  // skipped pages keep their number
        std::string name;
        if (numberedBase) {
            char number[16];
            // Three digits are a minimum: base scan gives scan_002 for the second page and
            // scan_1000 for the thousandth. The buffer holds the longest int.
            std::snprintf(number, sizeof number, "_%03d", n);
            name = *numberedBase + number + extension;
        } else {
            name = fileStem(imagePath) + extension;
        }
        const std::string path = win::joinPath(folder, name);
        if (!confirmOverwrite(path, newPages, yesToAll, cancelled)) {
            // Cancelling reports 0 for the whole run, though files already written stay. A plain
            // refusal moves on and leaves result alone.
            if (cancelled) {
                result = 0;
                break;
            }
            continue;
        }
        const auto it =
            std::find_if(list.begin(), list.end(), [id](const PageSelectItem& i) { return i.pageId == id; });
        if (it == list.end()) continue;
        selectOnly(list, static_cast<std::size_t>(it - list.begin()));
        result = SaveByFormat(path, kind, list, true, options().imageOutput);
    }
    return result;
}

int SaveCommands::SaveNewResultsByImageName(const std::string& folder, int kind) {
    return saveNewResults(folder, kind, nullptr);
}

int SaveCommands::SaveNewResultsNumbered(const std::string& folder, const std::string& base, int kind) {
    return saveNewResults(folder, kind, &base);
}

int SaveCommands::SaveAllPagesToNamedFile(const std::string& folder, const std::string& name, int kind) {
    if (!loop_.document().attachedView()) return 0;
    loop_.document().SavePageText();
    const std::string path = win::joinPath(folder, name + GetOutputExtension(kind));
    // The question has OK and Cancel, and the host must report OK as kYes; any other answer leaves
    // the file untouched.
    if (fileExists(path) &&
        loop_.host().ask(existsQuestion(fileNamePart(path)), AskStyle::kOkCancelDefaultCancel) != Answer::kYes)
        return 0;
    PageSelection list;
    if (loop_.pages().GetResultPageNameList(list) <= 0 || list.empty()) return 0;
    for (PageSelectItem& item : list) item.selected = 1;
    const int result = SaveByFormat(path, kind, list, true, options().imageOutput);
    // Every page was selected, so a successful write holds the whole result and the flag can go.
    if (result) loop_.document().SetModifiedFlag(false);
    return result;
}

}  // namespace varnel::writers
