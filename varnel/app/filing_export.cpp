/*
 * Hands pages and result documents to another product by filling its import folder and starting
 * its importer. RunFilingExport builds one FilingExport, whose run() keeps a fixed order: find the
 * folder, ask the dialog, check the folder again, create the exchange file, write the page files,
 * write the documents, start the importer. What is written is described key by key in the exchange
 * file, and one counter numbers the items across pages and documents. The free functions that read
 * the registry and the folder serve both the readiness check and the run.
 */
#include "app/filing_export.h"

#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/external_programs.h"     // for StartExternalProgram
#include "app/frame_context.h"
#include "app/recognition_workspace.h"
#include "base/command_ids.h"
#include "base/folders.h"              // for RemoveTrailingSeparator
#include "base/save_formats.h"         // for FileKind
#include "base/settings_keys.h"
#include "base/settings_profile.h"
#include "codepage.h"                  // for win::utf8ToSjis
#include "document/page_paths.h"       // for fileStem
#include "document/page_store.h"       // for CDrawListDlg
#include "document/picture_document.h" // for kFormatTiffG4
#include "inifile.h"                   // for WritePrivateProfileStringA
#include "msgbox.h"                    // for MB_ICONERROR
#include "output/image_saving.h"       // for SaveDibAsJpeg, SaveDibAsTiff
#include "output/saved_pages.h"        // for ImageOutput
#include "output/save_commands.h"      // for SaveCommands
#include "output/text_saves.h"         // for TextSaveDispatcher
#include "registry.h"
#include "ui/dialogs/filing_save_dialog.h"
#include "ui/progress_boxes.h"         // for CProgShow

namespace varnel {
namespace {

namespace fs = std::filesystem;

// Lies under HKEY_CURRENT_USER; each generation is a subkey named kProductName followed directly
// by its number.
constexpr char kProductsKey[] = "Software\\Kestrow";
constexpr char kProductName[] = "Quellory";
// Generations before this one have no importer to hand files to.
constexpr int kFirstUsableVersion = 6;
// Generation 6 is usable only with an importer newer than file version
// 6.0.2.0, which only a Windows version resource tells.
constexpr int kVersionNeedingImporterCheck = 6;
constexpr char kExchangeFile[] = "ImportQuellory.ini";
// Carries its own CR LF pairs because the file is opened in binary mode; the other sections are
// added later by write().
constexpr char kExchangeStart[] = "[Ardentia]\r\nDummy=\r\n\r\n";
constexpr char kCommandSection[] = "Command";
constexpr char kObjectSection[] = "ImportObj1";
constexpr char kProgramName[] = "Varnel";
constexpr char kProfileSection[] = "QuellorySave";
constexpr int kLastUniqueNumber = 9998;

constexpr char kProgressText[] = "インポート中...";
constexpr char kProgressCaption[] = "Quelloryへの保存";
constexpr char kFolderNotEmpty[] = "既に、ｲﾝﾎﾟｰﾄ先ﾌｫﾙﾀﾞにﾌｧｲﾙが存在しています。";
constexpr char kExchangeExists[] = "他のｱﾌﾟﾘｹｰｼｮﾝがｲﾝﾎﾟｰﾄ処理を行っている可能性があります。";
constexpr char kExchangeNotMade[] = "ｲﾝﾎﾟｰﾄﾌｧｲﾙの作成ができません。";
constexpr char kOtherEntry[] = "他のｱﾌﾟﾘｹｰｼｮﾝがｲﾝﾎﾟｰﾄ処理にを行っている可能性があります。";
constexpr char kTransferFailed[] = "転送に失敗しました。\n中断します。";
constexpr char kImporterFailed[] = "アプリケーションが起動できません。";

// For version 7 this gives Software\Kestrow\Quellory7\Importer.
std::string importerKey(int version) {
    return std::string(kProductsKey) + "\\" + kProductName + std::to_string(version) + "\\Importer";
}

// The profile's option keys in the dialog's order.
struct Option {
    const char* key;
    // A pointer to member lets one loop fill the dialog from the profile and another store the
    // answers.
    int CQuellorySaveDlg::*member;
};
constexpr Option kOptions[] = {
    {keys::kSaveText, &CQuellorySaveDlg::m_bText},       {"SaveImage", &CQuellorySaveDlg::m_bImage},
    {"SaveColorImage", &CQuellorySaveDlg::m_nColor}, {keys::kSaveWord, &CQuellorySaveDlg::m_bWord},
    {"SaveExcel", &CQuellorySaveDlg::m_bExcel},     {"SaveIchitaro", &CQuellorySaveDlg::m_bTaro},
    {keys::kSavePDF, &CQuellorySaveDlg::m_bPdf},         {"SavePDFText", &CQuellorySaveDlg::m_bPdfText},
    {keys::kSaveScope, &CQuellorySaveDlg::m_nScope},
};

// The result documents in the order they are written.
struct DocumentItem {
    int CQuellorySaveDlg::*member;
    int kind;
    const char* extension;
};
// The two PDF rows share an extension, so run() has to keep their file names apart when both are
// chosen. The Word option is written as RTF.
constexpr DocumentItem kDocuments[] = {
    {&CQuellorySaveDlg::m_bWord, document::kKindRtf, "rtf"},
    {&CQuellorySaveDlg::m_bExcel, document::kKindExcel, "xls"},
    {&CQuellorySaveDlg::m_bTaro, document::kKindTaro, "jtd"},
    {&CQuellorySaveDlg::m_bPdf, document::kKindPdf, "pdf"},
    {&CQuellorySaveDlg::m_bPdfText, document::kKindImagePdf, "pdf"},
};

// The folder's ready for an export: the product, its importer and an
// empty import folder (with a final '/').
bool findImportFolder(std::string& folder) {
    // Only registry values are read here; whether the folder exists and is empty is for the caller
    // to find out with CountImportFolderEntries.
    const int version = FindFilingProductVersion();
    std::string importer;
    // Testing for <= 0 covers both "none found" (0) and "list unreadable" (-1).
    if (version <= 0 || !ReadFilingImporterValue(version, "Importer", importer) || importer.empty() ||
        !ReadFilingImporterValue(version, "ImportFolder", folder))
        return false;
    // Makes a stored path with or without a final separator end in '/', since file names are
    // appended to it directly.
    RemoveTrailingSeparator(folder);
    folder += '/';
    return true;
}

}  // namespace

bool FilingExportReady() {
    const int version = FindFilingProductVersion();
    // value is overwritten by the second read: for the importer and its command line only their
    // presence counts. A folder that cannot be listed counts as -1 and so is not ready either.
    std::string value, folder;
    std::error_code error;
    return version > 0 && ReadFilingImporterValue(version, "Importer", value) &&
           ReadFilingImporterValue(version, "ImporterCmdLine", value) &&
           ReadFilingImporterValue(version, "ImportFolder", folder) && fs::is_directory(folder, error) &&
           CountImportFolderEntries(folder, 1) == 0;
}

namespace {

// One object serves one run(): the page list, the totals and items_ start empty and are only added
// to, so a second run would count everything twice. The context and the workspace are held by
// reference and must outlive it.
class FilingExport {
public:
    FilingExport(FrameContext& context, recognition::RecognitionWorkspace& workspace)
        : context_(context), workspace_(workspace), pages_(workspace.pages()) {}

    // Up to createExchangeFile() nothing is written into the import folder, so Cancel or a refusal
    // leaves nothing to clean up there.
    void run() {
        std::string folder;
        if (!findImportFolder(folder)) return;
        buildPageChoice();
        CQuellorySaveDlg dialog(context_.parentWidget());
        SettingsProfile& settings = context_.settings();
        for (const Option& option : kOptions) dialog.*option.member = settings.intValue(kProfileSection, option.key);
        dialog.m_strTitle = settings.textValue(kProfileSection, keys::kStackTitle);
        dialog.m_nImagePages = imagePages_;
        dialog.m_nTextPages = textPages_;
        dialog.m_nPages = static_cast<int>(list_.size());
        // The dialog gets the address of list_, not a copy: the selected marks that exportPages
        // and documentPages read afterwards are those in this same list.
        dialog.m_pages = &list_;
        dialog.m_states = &states_;
        if (dialog.DoModal() != IDOK) return;
        // Reached only after OK, so a cancelled dialog leaves the stored options as they were.
        for (const Option& option : kOptions) settings.setIntValue(kProfileSection, option.key, dialog.*option.member);
        settings.setTextValue(kProfileSection, keys::kStackTitle, dialog.m_strTitle);

        // Looked up again because the registry may have changed while the modal dialog was open.
        if (!findImportFolder(folder)) return;
        folder_ = folder;
        // Any value but 0 refuses, so a folder that cannot be listed (-1) stops the export here
        // too.
        if (CountImportFolderEntries(folder_, 1) != 0) {
            fail(kFolderNotEmpty);
            return;
        }
        exchange_ = folder_ + kExchangeFile;
        std::error_code error;
        // The folder was counted as empty a moment ago, so an exchange file found now was put
        // there in between.
        if (fs::exists(exchange_, error)) {
            fail(kExchangeExists);
            return;
        }
        if (!createExchangeFile()) {
            fail(kExchangeNotMade);
            return;
        }
        // The exchange file just made must be the only entry. Counting up to 2 is enough to tell:
        // 1 means the folder is ours alone, 2 means something else was put there in the meantime.
        if (CountImportFolderEntries(folder_, 2) != 1) {
            fail(kOtherEntry);
            return;
        }
        write(kCommandSection, "App", kProgramName);
        write(kCommandSection, "ImportObjCount", "0");
        write(kCommandSection, "ImportItemTotal", "0");
        // Replaces the 0 written above: one object section, ImportObj1, holds all the items.
        write(kCommandSection, "ImportObjCount", "1");
        write(kObjectSection, "ItemCount", "0");
        // Titles are UTF-8 in the program and go into the exchange file as Shift-JIS; the numbers
        // and extensions are ASCII and need no conversion.
        write(kObjectSection, keys::kStackTitle, win::utf8ToSjis(dialog.m_strTitle));

        const bool images = dialog.m_bImage != 0, texts = dialog.m_bText != 0;
        // Outside the current-page scope there is a step for every list entry, including pages not
        // chosen, which exportPages passes over.
        const int steps = dialog.m_nScope == kFilingCurrentPage ? 1 : static_cast<int>(list_.size());
        if (images || texts) exportPages(dialog, steps, images, texts);
        // exportPage keeps only ImportItemTotal up to date; ItemCount catches up here.
        writeCount();

        bool documents = false;
        const bool bothPdfs = dialog.m_bPdf != 0 && dialog.m_bPdfText != 0;
        document::PageSelection pages = documentPages(dialog.m_nScope);
        // The workbook carries the pages' figures as pictures when the
        // output settings put pictures into the saved results.
        writers::TextSaveDispatcher& saves = workspace_.textSaves();
        saves.LoadTransferOptions();
        const int workbookPictures =
            saves.options().imageOutput > document::kNoPictures ? document::kFigurePictures : document::kNoPictures;
        for (const DocumentItem& item : kDocuments) {
            if (dialog.*item.member == 0) continue;
            // Notes that a document was asked for, not that it was written: the importer is
            // started in either case.
            documents = true;
            std::string name = dialog.m_strTitle;
            // Both PDFs have the same title and extension, so the second would land on the first.
            // With the title "A" they become A.pdf and Aその2.pdf.
            if (item.kind == document::kKindImagePdf && bothPdfs) name += "その2";
            // A document that was not written (its writer said why) is not
            // named to the importer, which would look for it in vain.
            const std::string path = folder_ + name + "." + item.extension;
            if (workspace_.saveCommands().SaveByFormat(path, item.kind, pages, false, workbookPictures) != 1) continue;
            // Goes on from the page numbers: after three page steps the first document is item 4.
            ++items_;
            addItem(name, item.extension, false);
            writeCount();
        }
        if (images || texts || documents) startImporter();
    }

private:
    // The page choice over every page of the store: its name with what it
    // holds, nothing selected; the content states beside it.
    void buildPageChoice() {
        pages_.GetAllPageNameList(list_);
        for (document::PageSelectItem& item : list_) {
            const int state = pages_.GetPageContentState(item.pageId);
            // Pushed in list order, so states_[i] belongs to list_[i]; documentPages relies on
            // this.
            states_.push_back(state);
            std::string source;
            pages_.GetPageSourceName(item.pageId, source);
            const char* mark = state == kContentImageOnly    ? " [IMG]"
                               : state == kContentResultOnly ? " [TXT]"
                                                             : " [IMG/TXT]";
            // A name too long for the field is cut at its end, so the mark is lost before the stem
            // is.
            std::snprintf(item.name, sizeof item.name, "%s%s", document::fileStem(source).c_str(), mark);
            item.selected = 0;
            // A page holding both counts in both totals: two image-only pages and one with both
            // give 3 image pages and 1 text page.
            imagePages_ += state == kContentImageOnly || state == kContentBoth ? 1 : 0;
            textPages_ += state == kContentResultOnly || state == kContentBoth ? 1 : 0;
        }
    }

    // Each page moves the bar by two, one before its files are written and one after; a page
    // passed over takes both at once. Three steps thus run from 0 to 6.
    void exportPages(const CQuellorySaveDlg& dialog, int steps, bool images, bool texts) {
        CProgShow box(context_.parentWindow());
        // The box is only a display: when it cannot be made, the export goes on without progress
        // and without a way to cancel.
        const bool shown = box.Create(0, context_.parentWindow()) != FALSE;
        if (shown) {
            box.SetWindowText(kProgressCaption);
            box.SetPathText(kProgressText);
            box.m_progress.SetRange32(0, 2 * steps);
            box.CenterOnWindow(context_.parentWindow());
            box.ShowWindow(SW_SHOW);
        }
        const auto advance = [&](int n) {
            if (shown) box.m_progress.SetPos(box.m_progress.GetPos() + n);
        };
        for (int i = 0; i < steps; ++i) {
            int id = 0;
            // The current page comes from the store, not from the list, so the marks in list_ play
            // no part in this scope.
            if (dialog.m_nScope == kFilingCurrentPage) {
                id = pages_.GetCurrentPageId();
            } else if (dialog.m_nScope == kFilingChosenPages && list_[static_cast<std::size_t>(i)].selected != 1) {
                advance(2);
                continue;
            } else {
                id = list_[static_cast<std::size_t>(i)].pageId;
            }
            advance(1);
            if (!exportPage(id, images, texts, dialog.m_nColor != 0)) {
                fail(kTransferFailed);
                break;
            }
            advance(1);
            // Cancel is looked at only between pages, so it never parts a page's files from their
            // item.
            if (shown && box.IsCancelled()) break;
        }
        if (shown) box.DestroyWindow();
    }

    // One page's image and text files and their item; false when a file
    // could not be written.
    bool exportPage(int id, bool images, bool texts, bool colour) {
        std::string imagePath, textPath;
        // An id below 1 has no files to write and is not a failure; it goes straight on to the
        // numbering.
        if (id >= 1 && !writePageFiles(id, images, texts, colour, imagePath, textPath)) return false;
        // The step has its number even when it wrote nothing.
        ++items_;
        // The image is the item and its text an attachment. The files scan.tif and scan.tif.txt as
        // item 1 give ItemTitle1=scan, ItemExt1=tif and ItemAttachedExt1=txt; a text without an
        // image is an item of its own.
        if (!imagePath.empty()) {
            const fs::path image(imagePath);
            // substr(1) drops the dot; the extension cannot be empty, as image paths are made with
            // .jpg or .tif.
            addItem(image.stem().string(), image.extension().string().substr(1), !textPath.empty());
        } else if (!textPath.empty()) {
            addItem(fs::path(textPath).stem().string(), "txt", false);
        }
        write(kCommandSection, "ImportItemTotal", std::to_string(items_));
        return true;
    }
    // The two paths are results: one stays empty when its file was not asked for or the page does
    // not hold that content, and exportPage tells from this which item to describe. Neither case
    // is a failure.
    bool writePageFiles(int id, bool images, bool texts, bool colour, std::string& imagePath, std::string& textPath) {
        const int state = pages_.GetPageContentState(id);
        std::string source;
        pages_.GetPageSourceName(id, source);
        const std::string stem = folder_ + document::fileStem(source);
        if (images && (state == kContentImageOnly || state == kContentBoth)) {
            document::PageRecord record;
            // The state promised an image, so a record without one fails the page instead of
            // passing it over.
            if (!pages_.GetPageImageInfo(id, record, true) || record.dib.empty()) return false;
            // JPEG needs both the colour option and a multi-level page; every other image goes out
            // as TIFF.
            const bool jpeg = colour && record.multiLevel != 0;
            imagePath = MakeUniqueItemPath(stem + (jpeg ? ".jpg" : ".tif"));
            if (imagePath.empty()) return false;
            const int saved = jpeg ? writers::SaveDibAsJpeg(imagePath, record.dib)
                                   : writers::SaveDibAsTiff(imagePath, record.dib, document::kFormatTiffG4, nullptr);
            if (saved != 1) return false;
        }
        // The text is addressed by its result page number, not by the page id; a number below 1
        // means no text is written, without failing the page.
        const int textPage = pages_.GetResultPageNumber(id);
        if (texts && (state == kContentResultOnly || state == kContentBoth) && textPage >= 1) {
            // Beside an image the text takes the whole image name: scan_2.tif gets scan_2.tif.txt.
            // The image therefore has to be named first, and MakeUniqueItemPath found this text
            // name free when it chose the image's.
            textPath = MakeUniqueItemPath(imagePath.empty() ? stem + ".txt" : imagePath + ".txt");
            if (textPath.empty() || workspace_.saveCommands().WriteTextPageForFiling(textPath, textPage) != 1) return false;
        }
        return true;
    }

    // The keys of item number items_.
    void addItem(const std::string& title, const std::string& extension, bool attachedText) {
        // Callers raise items_ before the call, so the numbers in the key names start at 1.
        const std::string n = std::to_string(items_);
        write(kObjectSection, ("ItemTitle" + n).c_str(), win::utf8ToSjis(title));
        write(kObjectSection, ("ItemExt" + n).c_str(), extension);
        if (attachedText) write(kObjectSection, ("ItemAttachedExt" + n).c_str(), "txt");
    }

    // Both keys carry the same number because the single object holds every item.
    void writeCount() {
        write(kCommandSection, "ImportItemTotal", std::to_string(items_));
        write(kObjectSection, "ItemCount", std::to_string(items_));
    }

    // The documents' pages: the scope's pages that have a result.
    document::PageSelection documentPages(int scope) const {
        // Works on a copy, so the dialog's marks in list_ stay as they are.
        document::PageSelection pages = list_;
        const int current = pages_.GetCurrentPageId();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            document::PageSelectItem& item = pages[i];
            // The chosen-pages scope matches neither branch and keeps the marks the dialog left.
            if (scope == kFilingCurrentPage) item.selected = item.pageId == current ? 1 : 0;
            else if (scope == kFilingAllPages) item.selected = 1;
            // Comes last so that it overrules every scope. For all pages, with the states both,
            // image only and result only, the marks become 1, 0, 1.
            if (states_[i] == kContentImageOnly) item.selected = 0;
        }
        return pages;
    }

    bool createExchangeFile() {
        std::FILE* file = std::fopen(exchange_.c_str(), "wxb");  // made new: an existing file is not taken over
        if (file == nullptr) return false;
        const bool written = std::fputs(kExchangeStart, file) >= 0;
        // fclose stands first so that the file is closed even when the text could not be written;
        // a failing close also counts, since buffered bytes may only reach the disk then.
        return std::fclose(file) == 0 && written;
    }
    // Writing a key again replaces its value, which the running totals depend on. exchange_ must
    // be set before the first call.
    void write(const char* section, const char* key, const std::string& value) {
        WritePrivateProfileStringA(section, key, value.c_str(), exchange_.c_str());
    }

    void startImporter() {
        const int version = FindFilingProductVersion();
        std::string importer, commandLine;
        if (version <= 0 || !ReadFilingImporterValue(version, "Importer", importer) ||
            !ReadFilingImporterValue(version, "ImporterCmdLine", commandLine))
            return;
        // The command line's one "%s" takes the exchange file's name alone.
        const std::size_t at = commandLine.find("%s");
        // A command line of "-import %s" becomes "-import ImportQuellory.ini", without the folder;
        // one that has no "%s" is used as it stands.
        if (at != std::string::npos) commandLine.replace(at, 2, kExchangeFile);
        std::vector<std::string> arguments;
        // Splits at spaces but keeps double-quoted parts together, giving the separate arguments
        // that StartExternalProgram expects.
        for (const QString& argument : QProcess::splitCommand(QString::fromStdString(commandLine)))
            arguments.push_back(argument.toStdString());
        // The importer runs on by itself from here, so all files and counts must be complete
        // before this call.
        if (!StartExternalProgram(importer, arguments)) fail(kImporterFailed);
    }

    // Only tells the user; the caller still has to return or leave its loop.
    void fail(const char* text) { context_.tell(text, MB_ICONERROR); }

    FrameContext& context_;
    recognition::RecognitionWorkspace& workspace_;
    document::CDrawListDlg& pages_;
    document::PageSelection list_;
    std::vector<int> states_;
    int imagePages_ = 0, textPages_ = 0;
    // folder_ ends in '/'; exchange_ is the full path of the exchange file inside it.
    std::string folder_, exchange_;
    // The number of the latest item, shared by pages and documents; a page step that wrote no file
    // counts as well.
    int items_ = 0;
};

}  // namespace

void RunFilingExport(FrameContext& context, recognition::RecognitionWorkspace& workspace) {
    FilingExport(context, workspace).run();
}

bool ReadFilingImporterValue(int version, const char* name, std::string& out) {
    // When nothing is found, out keeps its former content, so callers must go by the return value.
    std::optional<std::string> value = win::queryRegistryText(HKEY_CURRENT_USER, importerKey(version).c_str(), name);
    if (!value) return false;
    out = std::move(*value);
    return true;
}

int FindFilingProductVersion() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kProductsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    const std::string product = kProductName;
    int best = 0;
    for (DWORD index = 0;; ++index) {
        char name[256];
        // Set anew on each pass because the call replaces it with the length of the name it
        // returns.
        DWORD size = sizeof name;
        const LSTATUS status = RegEnumKeyExA(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) {
            RegCloseKey(key);
            // A list that breaks off midway gives up a generation already found; callers treat -1
            // like 0.
            return -1;
        }
        // A search that may match only at position 0, which makes it a prefix test.
        if (std::string(name).rfind(product, 0) != 0) continue;
        // A name with no number after the product gives 0 and is dropped by the lower limit below.
        const int version = std::atoi(name + product.size());
        if (version < kFirstUsableVersion || version <= best || version == kVersionNeedingImporterCheck) continue;
        std::string importer;
        std::error_code error;
        // A generation whose importer is missing does not hide an older one: with 7 complete and 8
        // lacking its importer file, the result is 7.
        if (!ReadFilingImporterValue(version, "Importer", importer) || !fs::exists(importer, error)) continue;
        best = version;
    }
    RegCloseKey(key);
    return best;
}

int CountImportFolderEntries(const std::string& folder, int limit) {
    std::error_code error;
    // The form with an error code makes a missing or unreadable folder a -1 instead of an
    // exception.
    fs::directory_iterator entries(folder, error);
    if (error) return -1;
    int count = 0;
    // Stopping at limit saves reading a full folder: 1 answers whether it is empty, 2 whether it
    // holds exactly one entry.
    for (; entries != fs::directory_iterator() && count < limit; entries.increment(error)) {
        if (error) return -1;
        ++count;
    }
    return count;
}

std::string MakeUniqueItemPath(const std::string& path) {
    const auto free = [](const std::string& candidate) {
        std::error_code error;
        // An image's text is named after the image with ".txt" added, so both names must be free
        // before the image may take its own.
        return !fs::exists(candidate, error) && !fs::exists(candidate + ".txt", error);
    };
    if (free(path)) return path;
    const fs::path original(path);
    for (int n = 2; n <= kLastUniqueNumber; ++n) {
        // The number goes between stem and extension and is added to whatever the stem is: when
        // scan_2.tif is taken, the next try is scan_2_2.tif.
        const std::string name = original.stem().string() + "_" + std::to_string(n) + original.extension().string();
        const fs::path candidate = original.parent_path() / name;
        if (free(candidate.string())) return candidate.string();
    }
    // writePageFiles takes the empty path as a failure of the page.
    return {};
}

}  // namespace varnel
