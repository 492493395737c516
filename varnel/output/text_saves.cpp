#include "output/text_saves.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>  // for getlogin_r

#include "document/page_paths.h"       // for fileStem
#include "document/page_store.h"       // for CDrawListDlg
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_page_store.h"  // for CTextPage
#include "document/table_file.h"       // for LoadFltAreaRecords, FltAreaRecord
#include "files.h"                     // for win::joinPath
#include "output/area_file_name.h"     // for FileNameFromAreaText
#include "output/document_writer.h"    // for DocumentWriter
#include "output/format_saves.h"       // for FormatSave
#include "output/output_formats.h"     // for MakeFormatSave, GetOutputExtension

namespace varnel::writers {

using namespace document;

namespace {

constexpr char kSaveQuestion[] = "認識結果を保存しますか？";
constexpr char kNotBuilt[] = "この形式の保存はまだ用意されていません。";
constexpr char kUntitled[] = "untitled";

std::string existsQuestion(const std::string& name) { return name + " は既に存在します。\n上書きしますか？"; }

std::string pageFailedText(int number, const PageSelectItem& item) {
    return "ページの保存に失敗しました。\n\nPage : " + std::to_string(number) + "\t画像名 : " + item.name;
}


void selectOnly(PageSelection& list, std::size_t index) {
    for (std::size_t i = 0; i < list.size(); ++i) list[i].selected = i == index ? 1 : 0;
}

}  // namespace

std::string LoginUserName() {
    if (const char* name = std::getenv("USER"); name != nullptr && *name != '\0') return name;
    char buffer[256] = {};
    if (getlogin_r(buffer, sizeof buffer) == 0) return buffer;
    return {};
}

std::string noImageText(int number, const PageSelectItem& item) {
    return std::to_string(number) + " ページ目の原稿画像がありません。\nこのページは保存できません。\n\n画像名 : " +
           item.name;
}

std::string noTablesText(const std::string& path) {
    return "認識結果に表領域が１つもありませんでした。\n\nファイル名 : " + path;
}

TextSaveDispatcher::TextSaveDispatcher(COcrTxDoc& document, CDrawListDlg& pages, CTextPage& textPages,
                                       TextSaveHost& host)
    : document_(document), pages_(pages), textPages_(textPages), host_(host) {
    LoadTransferOptions();
    options_.epubTitle.clear();
    options_.epubAuthor.clear();
}

void TextSaveDispatcher::LoadTransferOptions() {
    options_ = host_.outputOptions();
}

void TextSaveDispatcher::StoreOutputOptions() {
    OutputOptions frame = host_.outputOptions();
    frame.formatKind = options_.formatKind;
    frame.imageOutput = options_.imageOutput;
    frame.ruledLines = options_.ruledLines;
    frame.spreadSplit = options_.spreadSplit;
    frame.rtfLayout = options_.rtfLayout;
    frame.rtfMode = options_.rtfMode;
    frame.rtfTableForm = options_.rtfTableForm;
    frame.tablesOnly = options_.tablesOnly;
    frame.numbersFromText = options_.numbersFromText;
    frame.saveRange = options_.saveRange;
    frame.epubTitlePage = options_.epubTitlePage;
    frame.epubTitle = options_.epubTitle;
    frame.epubAuthor = options_.epubAuthor;
    frame.pdfAuthor = options_.pdfAuthor;
    frame.useImageName = options_.useImageName;
    frame.useAreaName = options_.useAreaName;
    frame.areaNameIndex = options_.areaNameIndex;
    host_.storeOutputOptions(frame);
}

int TextSaveDispatcher::textPageNumber(const PageSelectItem& item) const {
    return pages_.GetResultPageNumber(item.pageId);
}

void TextSaveDispatcher::reportFailedPage(int number, const PageSelectItem& item) {
    message(pageFailedText(number, item), MessageIcon::kError);
}

DocumentInfo TextSaveDispatcher::documentInfo() const {
    return {title, subject, author, keywords, creator, producer};
}

int TextSaveDispatcher::writePages(DocumentWriter& writer, const std::string& path, PageSelection& list,
                                   bool progress) {
    if (!writer.begin(path, documentInfo())) {
        message(std::string(kCannotCreateText) + path, MessageIcon::kError);
        return 0;
    }
    SaveProgress& box = host_.progress();
    box.begin(writer.progressText(), path, 2 * static_cast<int>(list.size()) + 1, progress);
    box.advance(1);
    int written = 0;
    bool cancelled = false;
    for (const PageSelectItem& item : list) {
        const int n = textPageNumber(item);
        if (!item.selected || n <= 0) {
            box.advance(2);
            continue;
        }
        PageToWrite page{item, n, {}, {}, [this](const std::string& text) { message(text, MessageIcon::kError); }};
        textPages_.GetTextFilePath(page.textPath, n);
        textPages_.GetTableFilePath(page.tablePath, n);
        box.setLabel(path + " " + std::to_string(n) + "ページ");
        box.advance(1);
        switch (writer.page(page)) {
        case PageWritten::kWritten: ++written; break;
        case PageWritten::kNoImage:
            if (progress) message(noImageText(n, item), MessageIcon::kError);
            break;
        case PageWritten::kFailed: reportFailedPage(n, item); break;
        case PageWritten::kSkipped: break;
        }
        box.advance(1);
        if (box.cancelled()) {
            cancelled = true;
            break;
        }
    }
    writer.end();
    box.end();
    if (cancelled && !writer.commitsWhenCancelled()) return 1;  // the destination stays as it was
    if (const std::string refusal = writer.refusal(); !refusal.empty()) {
        message(refusal, MessageIcon::kError);
        return 0;
    }
    if (written == 0 && !writer.commitsEmpty()) {
        if (const std::string text = writer.nothingWrittenText(); !text.empty()) message(text, MessageIcon::kError);
        return cancelled ? 1 : 0;
    }
    std::string failure;
    if (!writer.commit(failure)) {
        message(failure.empty() ? std::string(kCannotWriteText) + " " + path : failure, MessageIcon::kError);
        return 0;
    }
    if (const std::string notice = writer.notice(); !notice.empty()) message(notice, MessageIcon::kWarning);
    if (written == static_cast<int>(list.size())) document_.SetModifiedFlag(false);
    return 1;
}

int TextSaveDispatcher::SaveByFormat(const std::string& path, int kind, PageSelection& list, bool progress, int extra) {
    LoadTransferOptions();
    // The extra value is the picture mode of the two spreadsheet writers only.
    if (kind == kKindExcel || kind == kKindExcelXml) options_.imageOutput = extra;
    return WriteFormat(path, kind, list, progress, false);
}

int TextSaveDispatcher::SaveForTransfer(const std::string& path, int kind, PageSelection& list,
                                        const OutputOptions& options) {
    const OutputOptions saved = options_;
    options_ = options;
    const int result = WriteFormat(path, kind, list, false, false);
    options_ = saved;
    return result;
}

int TextSaveDispatcher::WriteFormat(const std::string& path, int kind, PageSelection& list, bool progress,
                                      bool appendToFile) {
    creator = producer = host_.productText();
    const std::unique_ptr<FormatSave> save = MakeFormatSave(kind);
    if (!save) {
        message(GetSaveFormatName(kind) + ": " + kNotBuilt, MessageIcon::kError);
        return 0;
    }
    return save->save(*this, {path, kind, list, progress, appendToFile});
}

int TextSaveDispatcher::SaveResultAs(const std::string& folder, const std::string& dialogTitle) {
    if (!document_.attachedView()) return 0;
    document_.SavePageText();
    PageSelection list;
    if (pages_.GetResultPageNameList(list) <= 0 || list.empty()) return 0;
    for (PageSelectItem& item : list) item.selected = 1;
    LoadTransferOptions();
    SaveAsRequest request;
    request.title = dialogTitle;
    request.folder = folder.empty() ? host_.textFolder() : folder;
    for (int kind : OfferedSaveFormats(host_.engineMode()))
        request.formats.push_back({kind, GetSaveFormatName(kind), GetOutputExtension(kind)});
    request.kind = IsSaveFormatBuilt(options_.formatKind) ? options_.formatKind : request.formats.front().kind;
    request.append = append;
    request.options = options_;
    request.pages = list;
    const int current = pages_.GetCurrentPageId();
    request.currentPageId = current > 0 && pages_.GetResultPageNumber(current) > 0 ? current : 0;
    request.areaNames = fileNameAreas(request.currentPageId);
    request.proposedName = proposedFileName(request.areaNames);
    request.options = options_;  // the proposal may have switched the area name off
    const std::string product = host_.productText();
    request.info = {title, subject, options_.pdfAuthor, keywords, product, product};
    if (!host_.chooseSavePath(request)) return 0;
    lastSavedPath = request.path;
    append = request.append;
    options_ = request.options;
    options_.formatKind = request.kind;
    title = request.info.title;
    subject = request.info.subject;
    author = options_.pdfAuthor = request.info.author;
    keywords = request.info.keywords;
    if (request.pages.size() == list.size()) list = request.pages;
    StoreOutputOptions();
    const int result = options_.useImageName != 0
                           ? SaveEachPageByImageName(std::filesystem::path(request.path).parent_path().string(),
                                                     request.kind, list, true)
                           : WriteFormat(request.path, request.kind, list, true, append);
    if (folder.empty()) host_.setTextFolder(std::filesystem::path(request.path).parent_path().string());
    if (result == 0) message(kSaveFailedText, MessageIcon::kError);
    return result;
}

std::vector<SaveAsRequest::AreaName> TextSaveDispatcher::fileNameAreas(int pageId) {
    std::vector<SaveAsRequest::AreaName> names;
    const int number = pageId > 0 ? pages_.GetResultPageNumber(pageId) : 0;
    std::string textPath, tablePath;
    std::vector<FltAreaRecord> areas;
    PageResult result;
    // An unreadable table file counts as a page without areas.
    if (number <= 0 || textPages_.GetTextFilePath(textPath, number) == 0 ||
        textPages_.GetTableFilePath(tablePath, number) == 0 || LoadFltAreaRecords(areas, tablePath) <= 0 ||
        !ReadPageResult(textPath, tablePath, {}, result))
        return names;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (areas[i].classLetter == kAreaClassFigure) continue;  // a picture has no text to name a file
        const int area = static_cast<int>(i) + 1;
        names.push_back({area, FileNameFromAreaText(result, area)});
    }
    return names;
}

std::string TextSaveDispatcher::proposedFileName(const std::vector<SaveAsRequest::AreaName>& areas) {
    // A longer area text is no name to propose.
    constexpr std::size_t kMaxProposedName = 200;  // characters
    if (options_.useAreaName != 1 || options_.areaNameIndex < 0) return kUntitled;
    const auto it = std::find_if(areas.begin(), areas.end(),
                                 [this](const SaveAsRequest::AreaName& a) { return a.number == options_.areaNameIndex; });
    const std::string text = it != areas.end() ? it->text : std::string();
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    if (text.empty() || characters > static_cast<std::ptrdiff_t>(kMaxProposedName)) {
        options_.useAreaName = 0;
        return kUntitled;
    }
    return text;
}

int TextSaveDispatcher::SaveModified() {
    if (!document_.IsModified()) return 1;
    switch (host_.ask(kSaveQuestion, AskStyle::kYesNoCancel)) {
    case Answer::kCancel: return 0;
    case Answer::kYes:
        if (!SaveResultAs("", "")) return 0;
        break;
    default: break;
    }
    document_.SetModifiedFlag(false);
    return 1;
}

int TextSaveDispatcher::SavePagesByFormat(int kind, const std::string& path, bool allPages, bool progress) {
    if (!document_.attachedView()) return 0;
    document_.SavePageText();
    PageSelection list;
    if (pages_.GetResultPageNameList(list) <= 0 || list.empty()) return 0;
    if (allPages) {
        for (PageSelectItem& item : list) item.selected = 1;
    } else {
        const int current = pages_.GetCurrentPageTextId();
        if (current < 1) return 0;
        for (PageSelectItem& item : list) item.selected = item.pageId == pages_.GetCurrentPageId() ? 1 : 0;
    }
    LoadTransferOptions();
    options_.spreadSplit = 0;
    return SaveByFormat(path, kind, list, progress, options_.imageOutput);
}

bool TextSaveDispatcher::confirmOverwrite(const std::string& path, int newPages, bool& yesToAll, bool& cancelled) {
    if (yesToAll || !fileExists(path)) return true;
    const std::string question = existsQuestion(fileNamePart(path));
    if (newPages == 1) return host_.ask(question, AskStyle::kYesNoDefaultNo) == Answer::kYes;
    switch (host_.ask(question, AskStyle::kYesNoCancelAll)) {
    case Answer::kNo: return false;
    case Answer::kCancel: cancelled = true; return false;
    case Answer::kYesToAll: yesToAll = true; return true;
    default: return true;
    }
}

int TextSaveDispatcher::SaveEachPageByImageName(const std::string& folder, int kind, PageSelection& list,
                                                bool progress) {
    const int newPages = pages_.CountNewResultPages();
    if (!document_.attachedView()) return 0;
    document_.SavePageText();
    SaveProgress& box = host_.progress();
    box.begin("ファイル保存中...", folder, 2 * static_cast<int>(list.size()), progress);
    const std::string extension = GetOutputExtension(kind);
    std::vector<std::int16_t> kept;
    for (const PageSelectItem& item : list) kept.push_back(item.selected);
    int written = 0;
    bool yesToAll = false, cancelled = false;
    for (std::size_t i = 0; i < list.size() && !cancelled; ++i) {
        if (!kept[i] || textPageNumber(list[i]) <= 0) {
            box.advance(2);
            continue;
        }
        std::string name = list[i].name;
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        name += extension;
        const std::string path = win::joinPath(folder, name);
        box.setLabel(name);
        if (!confirmOverwrite(path, newPages, yesToAll, cancelled)) continue;
        selectOnly(list, i);
        SaveByFormat(path, kind, list, true, options_.imageOutput);
        ++written;
        box.advance(2);
        if (box.cancelled()) break;
    }
    box.end();
    for (std::size_t i = 0; i < list.size(); ++i) list[i].selected = kept[i];
    if (written == static_cast<int>(list.size())) document_.SetModifiedFlag(false);
    return 1;
}

int TextSaveDispatcher::saveNewResults(const std::string& folder, int kind, const std::string* numberedBase) {
    const int newPages = pages_.CountNewResultPages();
    if (!document_.attachedView()) return 0;
    document_.SavePageText();
    PageSelection list;
    if (pages_.GetResultPageNameList(list) <= 0 || list.empty()) return 0;
    const std::string extension = GetOutputExtension(kind);
    int result = 0, position = 0, n = 0;
    bool yesToAll = false, cancelled = false;
    std::string imagePath;
    for (int id; (id = pages_.GetNextNewResultPage(position, &imagePath)) > 0;) {
        ++n;  // skipped pages keep their number
        std::string name;
        if (numberedBase) {
            char number[16];
            std::snprintf(number, sizeof number, "_%03d", n);
            name = *numberedBase + number + extension;
        } else {
            name = fileStem(imagePath) + extension;
        }
        const std::string path = win::joinPath(folder, name);
        if (!confirmOverwrite(path, newPages, yesToAll, cancelled)) {
            if (cancelled) {
                result = 0;
                break;
            }
            continue;
        }
        const auto it = std::find_if(list.begin(), list.end(), [id](const PageSelectItem& i) { return i.pageId == id; });
        if (it == list.end()) continue;
        selectOnly(list, static_cast<std::size_t>(it - list.begin()));
        result = SaveByFormat(path, kind, list, true, options_.imageOutput);
    }
    return result;
}

int TextSaveDispatcher::SaveNewResultsByImageName(const std::string& folder, int kind) {
    return saveNewResults(folder, kind, nullptr);
}

int TextSaveDispatcher::SaveNewResultsNumbered(const std::string& folder, const std::string& base, int kind) {
    return saveNewResults(folder, kind, &base);
}

int TextSaveDispatcher::SaveAllPagesToNamedFile(const std::string& folder, const std::string& name, int kind) {
    if (!document_.attachedView()) return 0;
    document_.SavePageText();
    const std::string path = win::joinPath(folder, name + GetOutputExtension(kind));
    if (fileExists(path) &&
        host_.ask(existsQuestion(fileNamePart(path)), AskStyle::kOkCancelDefaultCancel) != Answer::kYes)
        return 0;
    PageSelection list;
    if (pages_.GetResultPageNameList(list) <= 0 || list.empty()) return 0;
    for (PageSelectItem& item : list) item.selected = 1;
    const int result = SaveByFormat(path, kind, list, true, options_.imageOutput);
    if (result) document_.SetModifiedFlag(false);
    return result;
}

}  // namespace varnel::writers
