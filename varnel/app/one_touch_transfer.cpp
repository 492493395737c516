#include "app/one_touch_transfer.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryFile>
#include <algorithm>
#include <string>
#include <vector>

#include "app/cloud_plugins.h"           // for CloudPlugins, CloudService
#include "app/external_programs.h"
#include "app/frame_context.h"
#include "app/office_paste.h"           // for PasteIntoOffice
#include "app/picture_window.h"         // for SavePageImagesAsPdf
#include "app/recognition_workspace.h"
#include "app/text_saving.h"          // for OutputOptionsOf, StoreOutputOptionsIn
#include "app/transfer_options.h"     // for TransferOptions
#include "app/unbuilt_commands.h"       // for TellNotBuilt
#include "app/vnl_ocr_app.h"            // for GetVnlApp
#include "base/command_ids.h"
#include "base/file_helpers.h"
#include "base/folders.h"               // for MakeWorkFilePath, GetUserDataFolder
#include "base/messages.h"              // for LoadMessageString
#include "base/save_formats.h"          // for FileKind
#include "base/settings_keys.h"
#include "base/settings_profile.h"
#include "base/version_info.h"          // for ProgramVersionString
#include "base/vocabulary.h"  // for kAsianEngineMode
#include "document/page_store.h"        // for CDrawListDlg
#include "document/text_document.h"     // for COcrTxDoc::SavePageText
#include "msgbox.h"                     // for MB_*, IDOK
#include "output/image_saving.h"        // for MakeUniqueFileName
#include "output/output_formats.h"      // for GetTransferExtension
#include "output/save_commands.h"       // for SaveCommands
#include "output/text_saves.h"          // for TextSaveDispatcher
#include "pdfprinter.h"                 // for kPrinterName
#include "res/program_resources.h"      // for kIdsAppName
#include "ui/page_list.h"               // for CWListCtrl::GetSelectedPages
#include "ui/text_drag.h"               // for kRtfMimeTypes
#include "ui/text/text_frame.h"         // for CChildFrameText
#include "ui/dialogs/command_chooser_dialog.h"  // for CPopCommandDlg
#include "ui/dialogs/document_info_dialogs.h"  // for CEpubInfoDlg
#include "ui/dialogs/small_dialogs.h"  // for CAskFileName
#include "ui/dialogs/transfer_page_dialog.h"  // for CSelectTrnPage
#include "ui/text/text_view.h"          // for COcrTxView

namespace varnel {
namespace {

constexpr char kSettings[] = "Settings";
constexpr char kHtmlSection[] = "HtmlEditor";
constexpr char kTransferFailed[] =
    "ワンタッチ転送に失敗しました。\n転送先アプリケーションが正しくインストールされているか確認してください。";
constexpr char kOfficeNotStarted[] =
    "転送先のｱﾌﾟﾘｹｰｼｮﾝが起動していません。起動してから再度転送してください";
constexpr char kProgramNeeded[] = "\n\nこの転送に必要なプログラム: ";
constexpr char kNoResult[] = "認識結果がありません";
constexpr char kNoMailText[] = "認識結果が存在しない為、ワンタッチ転送 (メール) が行えません。";
constexpr char kHtmlFolderFailed[] = "HTML作業フォルダの作成に失敗しました。";
// Prefix of the transfer files in the work folder.
constexpr char kWorkFilePrefix[] = "vnl";

// What the user is told when a paste into the office failed; null after a paste.
const char* pasteFailure(OfficePasteResult result) {
    switch (result) {
    case OfficePasteResult::kPasted: return nullptr;
    case OfficePasteResult::kNotReached: return kOfficeNotStarted;
    case OfficePasteResult::kFailed: return kTransferFailed;
    }
    return kTransferFailed;
}

// "PdfKinds" of the image PDF without text, written from the page images.
constexpr int kPdfKindImageOnly = 2;
constexpr int kWebKeywordSearch = 1;
constexpr int kMailAddresses = 5;
// LibreOffice's import filter of the delimited transfer: comma separated,
// double-quoted, Shift-JIS (its text encoding number 64), as the CSV
// writer writes it.
constexpr char kCsvImportFilter[] = "--infilter=CSV:44,34,64";
constexpr char kNoCloudInstalled[] = "転送するクラウドがインストールされていません。";
constexpr char kNoCloudChosen[] = "転送先を指定してください。";
constexpr char kCloudSent[] = "%1に転送しました";
constexpr char kCloudImagesSent[] = "画像を%1に転送しました";
constexpr char kCloudFailed[] = "クラウド(%1)への転送に失敗しました。";
constexpr char kCloudSignIn[] = "クラウド(%1)への転送に失敗しました。Evernoteにサインインしてください";
// What the Evernote plug-in answers while nobody is signed in.
constexpr int kEvernoteNotSignedIn = -7;
// "TransFileName": how a transferred result is named (any other value:
// after its page image).
constexpr int kTransferNameAsked = 1;
constexpr int kTransferNameTimeStamped = 2;

// The cloud services in the order of their fixed-service commands, with
// the setting of the output type each receives.
struct CloudTarget {
    int service;
    const char* name;
    const char* kindKey;
};
constexpr CloudTarget kCloudTargets[] = {
    {kCloudEvernote, "Evernote", keys::kEvernoteFSpec},
    {kCloudSugarSync, "SugarSync", keys::kSugarSync},
    {kCloudDropbox, "Dropbox", keys::kDropbox},
    {kCloudSkyDrive, "SkyDrive", keys::kSkyDrive},
};
static_assert(std::size(kCloudTargets) == kCmdCloudTargetLast - kCmdCloudTargetFirst + 1);

const CloudTarget* cloudTargetOf(int service) {
    const auto* target = std::find_if(std::begin(kCloudTargets), std::end(kCloudTargets),
                                      [service](const CloudTarget& t) { return t.service == service; });
    return target != std::end(kCloudTargets) ? target : nullptr;
}

enum class Target { kWord, kExcel, kPowerPoint, kTaro, kPdf, kPdfPrinter, kMail, kWeb, kWebKeywords, kCloud };

struct TransferCommand {
    unsigned id;
    Target target;
    const ExternalProgram* program;
};

constexpr TransferCommand kCommands[] = {
    {kCmdTransferWord, Target::kWord, &kOfficeSuite},
    {kCmdTransferExcel, Target::kExcel, &kOfficeSuite},
    {kCmdTransferPowerPoint, Target::kPowerPoint, &kOfficeSuite},
    {kCmdTransferTaro, Target::kTaro, &kDesktopOpener},
    {kCmdTransferPdf, Target::kPdf, &kDesktopOpener},
    {kCmdTransferPdfFactory, Target::kPdfPrinter, &kDesktopOpener},
    {kCmdTransferMail, Target::kMail, &kMailComposer},
    {kCmdTransferWeb, Target::kWeb, &kDesktopOpener},
    {kCmdTransferWebKeywords, Target::kWebKeywords, &kDesktopOpener},
};

int engineMode() {
    const CVnlOcrApp* app = GetVnlApp();
    return app != nullptr ? app->m_nRecgEngineMode : 0;
}

// The transfer-mode question of the transfers that have modes: a button
// per mode, chosen as the transfer menu's mode items choose it.
struct ModeChoice {
    const char* label;
    unsigned command;
    const char* description;
};
struct ModeQuestion {
    unsigned transfer;
    const char* caption;
    std::vector<ModeChoice> choices;
    const char* caution;
};
constexpr char kModeNote[] =
    "これらの転送モードの設定は各転送ボタンの右にある▼をクリックして設定することができます。";
constexpr char kImageWithText[] = "Acrobatに認識した文字をつけて画像として転送します。\nこの形式のPDFでは文字の検索が可能です。";
const ModeQuestion kModeQuestions[] = {
    {kCmdTransferWord, "Wordに転送",
     {{"レイアウト転送(&L)", kCmdWordLayout, "Wordにテキストボックス形式で転送します。\nWord上に元の原稿に近い形で配置されます。"},
      {"段組み転送(&D)", kCmdWordColumns, "Wordに段組みを構成して転送します。\nWord上に元の原稿に近い形で配置されます。"},
      {"テキスト転送(&T)", kCmdWordText, "Wordにテキストボックスを使用せずに転送します。\nWordで編集をする場合に便利です。"}},
     "認識したテキストが範囲選択されている場合はテキスト転送となり、Word上のカーソル位置に貼り付けられます。"},
    {kCmdTransferExcel, "Excelに転送",
     {{"レイアウト転送(&L)", kCmdExcelLayoutOn,
       "Excelにセルの情報を含め認識結果を転送します。\n罫線、セル幅等の情報も設定され元の原稿に近い形で再現されます。"},
      {"テキスト転送(&T)", kCmdExcelLayoutOff, "Excelに認識結果をタブで区切った形式で転送します。\n罫線、セル幅等は再現されません。"}},
     "認識したテキストが範囲選択されている場合はテキスト転送となり、Excel上のアクティブなセル位置に貼り付けられます。"},
    {kCmdTransferPdf, "Acrobatに転送",
     {{"認識結果PDF(&T)", kCmdPdfKindFirst, "Acrobatに認識した文字を転送します。"},
      {"高圧縮PDF画像（透明テキスト付き）(&S)", kCmdPdfKindFirst + 1, kImageWithText},
      {"透明テキスト付きPDF(&I)", kCmdPdfKindLast, kImageWithText},
      {"画像PDF(&P)", kCmdPdfKindFirst + 2, "Acrobatに画像のみを転送します。"}},
     ""},
    {kCmdTransferWeb, "Webブラウザに転送",
     {{"認識結果の転送(&R)", kCmdWebTransfer, "Webブラウザに認識結果を転送します。"},
      {"キーワード検索(&K)", kCmdWebKeywordSearch, "Webブラウザにキーワードを転送し検索します。"}},
     ""},
    {kCmdTransferCloud, "クラウドに転送",
     {{"Evernote転送(&E)", kCmdCloudEvernote, "Evernoteに認識結果を転送します。"},
      {"SugarSync転送(&S)", kCmdCloudSugarSync, "SugarSyncに認識結果を転送します。"},
      {"Dropbox転送(&D)", kCmdCloudDropbox, "Dropboxに認識結果を転送します。"},
      {"SkyDrive転送(&K)", kCmdCloudSkyDrive, "SkyDriveに認識結果を転送します。"}},
     ""},
};

// Whether the mode's button is greyed: the layout modes of Word and Excel
// take no selected text, Excel's text mode is not for the Asian languages,
// and a cloud service needs its plug-in.
bool modeUnavailable(unsigned mode, bool textSelected, const CloudPlugins* plugins) {
    switch (mode) {
    case kCmdWordLayout:
    case kCmdWordColumns:
    case kCmdExcelLayoutOn: return textSelected;
    case kCmdExcelLayoutOff: return engineMode() == kAsianEngineMode;
    default:
        if (mode < kCmdCloudEvernote || mode > kCmdCloudSkyDrive) return false;
        return plugins == nullptr || !plugins->HasService(kCloudTargets[mode - kCmdCloudEvernote].service);
    }
}

// Asks the transfer mode of transfer (unless the user asked not to be
// asked, "ShowPopCmdDlg" 0) and applies the choice as its menu item does;
// false when the question was cancelled.
bool ChooseTransferMode(FrameContext& context, unsigned transfer, bool textSelected, const CloudPlugins* plugins) {
    SettingsProfile& settings = context.settings();
    const auto* question = std::find_if(std::begin(kModeQuestions), std::end(kModeQuestions),
                                        [transfer](const ModeQuestion& q) { return q.transfer == transfer; });
    if (question == std::end(kModeQuestions) || settings.intValue(kSettings, keys::kShowPopCmdDlg) == 0) return true;
    CPopCommandDlg dialog(context.parentWidget());
    dialog.m_caption = question->caption;
    dialog.m_note = kModeNote;
    dialog.m_caution = question->caution;
    for (const ModeChoice& choice : question->choices)
        dialog.m_commands.push_back(
            {choice.label, choice.command, choice.description, modeUnavailable(choice.command, textSelected, plugins)});
    if (dialog.DoModal() != IDOK) return false;
    settings.setIntValue(kSettings, keys::kShowPopCmdDlg, dialog.m_bDontShow != 0 ? 0 : 1);
    // The layout modes go into a new document.
    if (dialog.m_nChosen == kCmdWordLayout || dialog.m_nChosen == kCmdWordColumns)
        settings.setIntValue(kSettings, keys::kDDEOptWdNewDoc, 1);
    context.parentWindow()->SendMessage(WM_COMMAND, dialog.m_nChosen, 0);
    return true;
}

class Transfer {
public:
    Transfer(FrameContext& context, const TransferOptions& options, recognition::RecognitionWorkspace& workspace,
             const TransferCommand& command)
        : context_(context), options_(options), workspace_(workspace), command_(command) {}

    void run() {
        // Nothing is written, copied or recognised for a program that is not there.
        program_ = FindExternalProgram(*command_.program);
        if (program_.empty()) {
            fail(std::string(kTransferFailed) + kProgramNeeded + command_.program->name);
            return;
        }
        if (command_.target == Target::kPdfPrinter && !CheckTransferApplication(document::kKindPdfFactory)) {
            fail(std::string(kTransferFailed) + kProgramNeeded + pdfprinter::kPrinterName);
            return;
        }
        if (!ChooseTransferMode(context_, command_.id, hasSelection(), nullptr)) return;
        switch (command_.target) {
        case Target::kWord: toWord(); break;
        case Target::kExcel: toExcel(); break;
        case Target::kPowerPoint: toPowerPoint(); break;
        case Target::kTaro: toTaro(); break;
        case Target::kPdf: toPdf(); break;
        case Target::kPdfPrinter: toPdfPrinter(); break;
        case Target::kMail: toMail(); break;
        case Target::kWeb: toWeb(); break;
        case Target::kWebKeywords: toWebKeywords(); break;
        case Target::kCloud: break;  // routeCloudTransfer runs it with the plug-ins
        }
    }

    // The pages to transfer as a result file of the output type the
    // settings give the chosen cloud service, handed to the service's
    // plug-in; the file goes from the work folder afterwards.
    void toCloud(const CloudPlugins& plugins) {
        SettingsProfile& settings = context_.settings();
        if (plugins.GetFirstCloudService() < 0) {
            message(kNoCloudInstalled, MB_ICONINFORMATION);
            return;
        }
        if (!ChooseTransferMode(context_, kCmdTransferCloud, false, &plugins)) return;
        const CloudTarget* target = cloudTargetOf(settings.intValue(kSettings, keys::kCloudKinds));
        if (target == nullptr) {
            message(kNoCloudChosen, MB_ICONINFORMATION);
            return;
        }
        const int kind = settings.intValue(kSettings, target->kindKey);
        // The page images alone go without recognition.
        const bool imagesOnly = kind == document::kKindPictureOnlyPdf;
        document::PageSelection list;
        if (!choosePages(list, !imagesOnly)) return;
        const std::string path = transferFileName(kind, list);
        if (path.empty()) return;
        document::OutputOptions options = currentOptions();
        if (kind == document::kKindEpub && !askBookInformation(options)) return;
        const int written = imagesOnly ? SavePageImagesAsPdf(context_, path, selectedIds(list))
                                       : workspace_.saveCommands().SaveForTransfer(path, kind, list, options);
        if (written != 1 || !QFileInfo::exists(QString::fromStdString(path))) {
            QFile::remove(QString::fromStdString(path));
            // The image PDF's writer has said why it failed.
            if (!imagesOnly || written != 0) fail(kTransferFailed);
            return;
        }
        std::string application = ProgramVersionString("InternalName");
        if (application.empty()) application = LoadMessageString(kIdsAppName);
        const int code = plugins.SendFileToCloudService(path.c_str(), target->service, application.c_str());
        QFile::remove(QString::fromStdString(path));
        const QString name = QString::fromLatin1(target->name);
        if (code == 0) {
            const CVnlOcrApp* app = GetVnlApp();
            if (app == nullptr || app->m_bShowMessage == 1)
                message(QString::fromUtf8(imagesOnly ? kCloudImagesSent : kCloudSent).arg(name).toStdString(),
                        MB_ICONINFORMATION);
            return;
        }
        const bool signIn = code == kEvernoteNotSignedIn && target->service == kCloudEvernote;
        fail(QString::fromUtf8(signIn ? kCloudSignIn : kCloudFailed).arg(name).toStdString());
    }

private:
    // An EPUB3 book is sent with the title, author and cover choice asked
    // in "文書情報の入力", starting from the stored ones and stored back on
    // OK; false when the user cancelled.
    bool askBookInformation(document::OutputOptions& options) {
        CEpubInfoDlg dialog(document::kKindEpub, context_.parentWidget());
        dialog.m_strTitle = options.epubTitle;
        dialog.m_strAuthor = options.epubAuthor;
        dialog.m_bCover = options.epubTitlePage;
        if (dialog.DoModal() != IDOK) return false;
        options.epubTitle = dialog.m_strTitle;
        options.epubAuthor = dialog.m_strAuthor;
        options.epubTitlePage = dialog.m_bCover;
        document::OutputOptions stored = OutputOptionsOf(context_.settings());
        stored.epubTitle = options.epubTitle;
        stored.epubAuthor = options.epubAuthor;
        stored.epubTitlePage = options.epubTitlePage;
        StoreOutputOptionsIn(context_.settings(), stored);
        return true;
    }

    // The work-folder path of a transferred result of kind: the current
    // page's image name, the name the user gives it ("TransFileName" 1), or
    // the base name with the time (2), made unique; empty when the user
    // cancelled or (said) when it cannot be made.
    std::string transferFileName(int kind, const document::PageSelection& list) {
        const SettingsProfile& settings = context_.settings();
        const int naming = settings.intValue(kSettings, keys::kTransFileName);
        const std::string extension = document::GetTransferExtension(kind);
        QString stem;
        if (naming == kTransferNameTimeStamped) {
            stem = QString::fromStdString(settings.textValue(kSettings, keys::kCloudBaseName)) +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        } else {
            const int current = workspace_.pages().GetCurrentPageId();
            const auto page = std::find_if(list.begin(), list.end(),
                                           [current](const document::PageSelectItem& item) { return item.pageId == current; });
            const document::PageSelectItem& named = page != list.end() ? *page : list.front();
            stem = QFileInfo(QString::fromUtf8(named.name)).completeBaseName();
        }
        if (naming == kTransferNameAsked) {
            CAskFileName dialog(context_.parentWindow());
            dialog.m_strName = stem.toStdString();
            dialog.m_strExtension = extension;
            if (dialog.DoModal() != IDOK) return {};
            stem = QString::fromStdString(dialog.m_strName);
        }
        const std::string folder = MakeWorkFilePath("");
        if (folder.empty() || stem.isEmpty()) {
            fail(kTransferFailed);
            return {};
        }
        const QString path = QDir(QString::fromStdString(folder)).filePath(stem + QString::fromStdString(extension));
        return writers::MakeUniqueFileName(path.toStdString());
    }

    text::CChildFrameText* shownTextWindow() const {
        return static_cast<text::CChildFrameText*>(context_.visibleChildWindow(ChildKind::Text));
    }
    text::COcrTxView* shownView() const {
        text::CChildFrameText* window = shownTextWindow();
        return window != nullptr ? window->view() : nullptr;
    }
    bool hasSelection() const {
        const text::COcrTxView* view = shownView();
        return view != nullptr && view->HasSelection();
    }

    // The ids of the pages chosen in list.
    static std::vector<std::int16_t> selectedIds(const document::PageSelection& list) {
        std::vector<std::int16_t> ids;
        for (const document::PageSelectItem& item : list)
            if (item.selected == 1) ids.push_back(item.pageId);
        return ids;
    }

    // The pages to transfer: the pages selected in the page list when there
    // are two or more; otherwise the current (or the one selected) page, or
    // every page, as "転送の選択" answers (or "TansPageMode" says once the
    // user asked not to be asked). When results are needed, the pages
    // without one are recognised first. False when the user cancelled, or
    // (said) when none of the pages has a result needed.
    bool choosePages(document::PageSelection& list, bool needResults = true) {
        document::CDrawListDlg& pages = workspace_.pages();
        const std::vector<std::int16_t> chosen = workspace_.pageList().GetSelectedPages(true);
        if (chosen.size() >= 2) {
            pages.GetPageNameListForIds(list, chosen);
            for (document::PageSelectItem& item : list) item.selected = 1;
        } else {
            pages.GetAllPageNameList(list);
            SettingsProfile& settings = context_.settings();
            if (list.size() > 1 && settings.intValue(kSettings, keys::kShowTansPageSelection) != 0) {
                CSelectTrnPage dialog(context_.parentWidget());
                dialog.m_nPageChoice = settings.intValue(kSettings, keys::kTansPageMode);
                if (dialog.DoModal() != IDOK) return false;
                settings.setIntValue(kSettings, keys::kTansPageMode, dialog.m_nPageChoice);
                settings.setIntValue(kSettings, keys::kShowTansPageSelection, dialog.m_bDontAsk != 0 ? 0 : 1);
            }
            const int page = chosen.empty() ? pages.GetCurrentPageId() : chosen.front();
            const bool onlyThatPage = list.size() > 1 && settings.intValue(kSettings, keys::kTansPageMode) == 0;
            for (document::PageSelectItem& item : list) item.selected = !onlyThatPage || item.pageId == page ? 1 : 0;
        }
        if (!needResults) return true;
        const auto anyResult = [&pages, &list] {
            return std::any_of(list.begin(), list.end(), [&pages](const document::PageSelectItem& item) {
                return item.selected == 1 && pages.GetResultPageNumber(item.pageId) > 0;
            });
        };
        if (!anyResult()) workspace_.OnRecognizeSelected();
        if (!anyResult()) {
            message(kNoResult, MB_ICONERROR);
            return false;
        }
        workspace_.textDocument().SavePageText();
        return true;
    }

    // A new empty file "vnl....<extension>" in folder; empty when it cannot be made.
    static std::string newTransferFile(const std::string& folder, const char* extension) {
        QTemporaryFile file(QDir(QString::fromStdString(folder)).filePath(QString::fromUtf8(kWorkFilePrefix)) +
                            QStringLiteral("XXXXXX") + QString::fromUtf8(extension));
        file.setAutoRemove(false);
        if (!file.open()) return {};
        return file.fileName().toStdString();
    }

    // Writes the pages to transfer in kind with options into a new transfer
    // file of folder; empty after the failure message when it cannot.
    std::string writePages(const std::string& folder, const char* extension, int kind,
                           const document::OutputOptions& options) {
        return writeChosenPages(folder, extension, [&](const std::string& path, document::PageSelection& list) {
            return workspace_.saveCommands().SaveForTransfer(path, kind, list, options);
        });
    }
    // The same with write (path, pages), which gives 1 when it wrote them;
    // needResults as for choosePages.
    template <typename Write>
    std::string writeChosenPages(const std::string& folder, const char* extension, Write write, bool needResults = true) {
        document::PageSelection list;
        if (!choosePages(list, needResults)) return {};
        return writeListedPages(folder, extension, write, list);
    }
    // The same with the pages of list, already chosen.
    template <typename Write>
    std::string writeListedPages(const std::string& folder, const char* extension, Write write,
                                 document::PageSelection& list) {
        const std::string path = newTransferFile(folder, extension);
        if (path.empty() || write(path, list) != 1) {
            fail(kTransferFailed);
            return {};
        }
        return path;
    }
    std::string writePages(const char* extension, int kind, const document::OutputOptions& options) {
        return writePages(MakeWorkFilePath(""), extension, kind, options);
    }

    document::OutputOptions currentOptions() {
        writers::TextSaveDispatcher& saves = workspace_.textSaves();
        saves.LoadTransferOptions();
        return saves.options();
    }

    // The selection on the clipboard, and from there pasted into the
    // document open in the office module (a new one when none is open).
    void pasteSelection(OfficeModule module) {
        if (shownView()->CopyToClipboard() == 0) {
            fail(kTransferFailed);
            return;
        }
        if (const char* why = pasteFailure(PasteIntoOffice(program_, module, QGuiApplication::clipboard()->text())))
            fail(why);
    }

    // Word: a selection by the clipboard; otherwise the pages to transfer
    // as a new document ("DDEOptWdNewDoc"), in the layout of "DDEOptWdRTF"
    // (0 flowing RTF, else a .docx keeping the layout), or as flowing RTF on
    // the clipboard to paste into the document open in Writer.
    void toWord() {
        if (hasSelection()) {
            pasteSelection(OfficeModule::kWriter);
            return;
        }
        const SettingsProfile& settings = context_.settings();
        document::OutputOptions options = currentOptions();
        const int layout = options_.wordLayout();
        options.imageOutput = settings.intValue(kSettings, keys::kDDEOptWdWithPict);
        options.rtfTableForm = 0;
        if (settings.intValue(kSettings, keys::kDDEOptWdNewDoc) == 0) {
            pastePages(options);
            return;
        }
        if (layout == 0) {
            options.ruledLines = 0;
            openAsNewDocument(writeFlowingRtf(options));
            return;
        }
        options.ruledLines = 1;
        options.rtfLayout = 1;
        options.rtfMode = layout;
        options.spreadSplit = settings.intValue(kSettings, keys::kDDEOptWdMihirakiPage);
        openAsNewDocument(writePages(".docx", document::kKindWordXml, options));
    }

    // The pages to transfer as the flowing RTF made for Word, in a transfer file.
    std::string writeFlowingRtf(const document::OutputOptions& options) {
        return writeChosenPages(MakeWorkFilePath(""), ".rtf", [&](const std::string& path, document::PageSelection& list) {
            return workspace_.saveCommands().SaveForWordTransferFlowing(path, list, options);
        });
    }

    // The pages to transfer as that RTF on the clipboard (its only format),
    // and Writer raised (or opened) to paste it into.
    void pastePages(document::OutputOptions options) {
        options.ruledLines = 0;
        const std::string path = writeFlowingRtf(options);
        if (path.empty()) return;
        QFile file(QString::fromStdString(path));
        const QByteArray rtf = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        file.remove();
        if (rtf.isEmpty()) {
            fail(kTransferFailed);
            return;
        }
        auto* data = new QMimeData;
        for (const char* type : kRtfMimeTypes) data->setData(QString::fromLatin1(type), rtf);
        QGuiApplication::clipboard()->setMimeData(data);
        if (!start({"--writer"})) fail(kTransferFailed);
    }

    // Excel: a selection by the clipboard; otherwise the pages to transfer as
    // a workbook keeping the layout, with the figures as pictures when
    // "DDEOptExWithPict" asks for them, or as delimited text. In that text
    // mode one page chosen of several is the shown page's whole text, pasted
    // at the active cell of the open sheet.
    void toExcel() {
        if (hasSelection()) {
            pasteSelection(OfficeModule::kCalc);
            return;
        }
        const SettingsProfile& settings = context_.settings();
        document::OutputOptions options = currentOptions();
        options.ruledLines = 1;
        options.imageOutput = settings.intValue(kSettings, keys::kDDEOptExWithPict);
        options.tablesOnly = settings.intValue(kSettings, keys::kDDEOptExTableOnly);
        options.numbersFromText = settings.intValue(kSettings, keys::kDDEOptExStr2Num);
        if (options_.excelLayout(engineMode())) {
            openAsNewDocument(writePages(".xlsx", document::kKindExcelXml, options));
            return;
        }
        document::PageSelection list;
        if (!choosePages(list)) return;
        text::COcrTxView* view = shownView();
        const auto chosen = std::count_if(list.begin(), list.end(),
                                          [](const document::PageSelectItem& item) { return item.selected == 1; });
        if (list.size() > 1 && chosen == 1 && view != nullptr) {
            view->SelectAll();
            pasteSelection(OfficeModule::kCalc);
            view->DeselectAndRepaint();
            return;
        }
        const std::string path = writeListedPages(MakeWorkFilePath(""), ".csv", [&](const std::string& file,
                                                                                    document::PageSelection& pages) {
            return workspace_.saveCommands().SaveForTransfer(file, document::kKindCsvByBlock, pages, options);
        }, list);
        if (!path.empty() && !start({"--calc", kCsvImportFilter, path})) fail(kTransferFailed);
    }

    void toPowerPoint() { openAsNewDocument(writePages(".pptx", document::kKindPowerPointXml, currentOptions())); }

    // Ichitaro: the selection (the whole shown page when "DDEOptTaroTextOnly"
    // asks for it) as RTF, or the pages to transfer as an Ichitaro
    // document, opened by the program the desktop has for it.
    void toTaro() {
        const SettingsProfile& settings = context_.settings();
        text::COcrTxView* view = shownView();
        const bool selectedHere = view != nullptr && !view->HasSelection() &&
                                  settings.intValue(kSettings, keys::kDDEOptTaroTextOnly) != 0;
        if (selectedHere) view->SelectAll();
        if (view != nullptr && view->HasSelection()) {
            const std::string path = newTransferFile(MakeWorkFilePath(""), ".rtf");
            const bool written = !path.empty() && view->WriteSelectionAsRtf(path) == 0;
            if (selectedHere) view->DeselectAndRepaint();
            if (!written) {
                fail(kTransferFailed);
                return;
            }
            openWithHandler(path);
            return;
        }
        document::OutputOptions options = currentOptions();
        options.imageOutput = settings.intValue(kSettings, keys::kDDEOptTaroWithPict);
        options.spreadSplit = settings.intValue(kSettings, keys::kDDEOptTaroMihirakiPage);
        openWithHandler(writePages(".jtd", document::kKindTaro, options));
    }

    void toPdf() {
        const int pdfKind = context_.settings().intValue(kSettings, keys::kPdfKinds);
        if (pdfKind == kPdfKindImageOnly) {
            // The page images as they are, without recognition.
            openWithHandler(writeChosenPages(MakeWorkFilePath(""), ".pdf", [&](const std::string& path,
                                                                              document::PageSelection& list) {
                return SavePageImagesAsPdf(context_, path, selectedIds(list));
            }, false));
            return;
        }
        // By "PdfKinds": text PDF, compressed image PDF with text, (image only), image PDF with text.
        constexpr int kPdfFileKinds[] = {document::kKindPdf, document::kKindCompressedImagePdf, document::kKindPdf,
                                         document::kKindImagePdf};
        document::OutputOptions options = currentOptions();
        options.imageOutput = 1;
        options.ruledLines = 1;
        const bool known = pdfKind >= 0 && pdfKind < static_cast<int>(std::size(kPdfFileKinds));
        const int kind = known ? kPdfFileKinds[pdfKind] : document::kKindPdf;
        openWithHandler(writePages(".pdf", kind, options));
    }

    // The pages to transfer printed through the PDF printer driver into a
    // work file, which the desktop's handler opens.
    void toPdfPrinter() { openWithHandler(writePages(".pdf", document::kKindPdfFactory, currentOptions())); }

    void toMail() {
        const text::COcrTxView* view = shownView();
        if (view == nullptr) {
            message(kNoMailText, MB_ICONINFORMATION);
            return;
        }
        workspace_.textDocument().SavePageText();
        const std::string body = QString::fromStdU16String(view->GetTextOrSelection()).toStdString();
        const std::size_t lineEnd = body.find_first_of("\r\n");
        const std::string subject = lineEnd == std::string::npos ? std::string() : body.substr(0, lineEnd);
        const SettingsProfile& settings = context_.settings();
        const int choice = settings.intValue(kSettings, keys::kDDEOptMailSelAdress);
        std::string address;
        if (choice >= 0 && choice < kMailAddresses) {
            const std::string key = "DDEOptMailAdress" + std::to_string(choice + 1);
            address = settings.textValue(kSettings, key.c_str());
        }
        std::vector<std::string> arguments{"--utf8", "--subject", subject, "--body", body};
        if (!address.empty()) arguments.push_back(address);
        if (!start(arguments)) fail(kTransferFailed);
    }

    void toWeb() {
        SettingsProfile& settings = context_.settings();
        if (settings.intValue(kSettings, keys::kWebKinds) == kWebKeywordSearch) {
            toWebKeywords();
            return;
        }
        std::string folder = settings.textValue(kHtmlSection, keys::kDirName);
        if (folder.empty()) folder = QDir(QString::fromStdString(GetUserDataFolder())).filePath("HTML").toStdString();
        if (!QDir().mkpath(QString::fromStdString(folder))) {
            message(kHtmlFolderFailed, MB_ICONERROR);
            return;
        }
        settings.setTextValue(kHtmlSection, keys::kDirName, folder);
        if (text::COcrTxView* view = shownView(); view != nullptr && view->HasSelection()) {
            const std::string path = newTransferFile(folder, ".htm");
            if (path.empty() || view->WriteSelectionAsHtml(path) != 1) {
                fail(kTransferFailed);
                return;
            }
            openWithHandler(path);
            return;
        }
        const int xhtml = settings.intValue(kHtmlSection, keys::kValidXHTMLTrans);
        document::OutputOptions options = currentOptions();
        options.imageOutput = 1;
        options.rtfLayout = 1;
        options.ruledLines = 1;
        openWithHandler(writePages(folder, ".htm", xhtml != 0 ? document::kKindXhtml : document::kKindHtml, options));
    }

    // The keywords of the shown result offered for a web search; the
    // selected pages are recognised first when no result shows.
    void toWebKeywords() {
        if (shownTextWindow() == nullptr) workspace_.OnRecognizeSelected();
        text::CChildFrameText* window = shownTextWindow();
        if (window == nullptr || window->panel() == nullptr) {
            message(kNoResult, MB_ICONERROR);
            return;
        }
        workspace_.textDocument().SavePageText();
        window->panel()->SearchWebByKeywords();
    }

    // LibreOffice makes a new, untitled document from the file, which stays
    // as written.
    void openAsNewDocument(const std::string& path) {
        if (!path.empty() && !start({"-n", path})) fail(kTransferFailed);
    }
    void openWithHandler(const std::string& path) {
        if (!path.empty() && !start({path})) fail(kTransferFailed);
    }

    bool start(const std::vector<std::string>& arguments) { return StartExternalProgram(program_, arguments); }
    void fail(const std::string& text) { message(text, MB_ICONERROR); }
    void message(const std::string& text, UINT icon) {
        context_.tell(text, icon);
    }

    FrameContext& context_;
    const TransferOptions& options_;
    recognition::RecognitionWorkspace& workspace_;
    const TransferCommand& command_;
    std::string program_;
};

}  // namespace

std::vector<unsigned> OneTouchTransferCommands() {
    std::vector<unsigned> ids;
    for (const TransferCommand& command : kCommands) ids.push_back(command.id);
    return ids;
}

int CloudServiceOfCommand(unsigned id) { return kCloudTargets[id - kCmdCloudTargetFirst].service; }

void RunTransfer(FrameContext& context, const TransferOptions& options, recognition::RecognitionWorkspace& workspace,
                 unsigned id) {
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [id](const TransferCommand& c) { return c.id == id; });
    if (command != std::end(kCommands)) Transfer(context, options, workspace, *command).run();
}

void RunCloudTransfer(FrameContext& context, const TransferOptions& options,
                      recognition::RecognitionWorkspace& workspace, const CloudPlugins& plugins) {
    static constexpr TransferCommand kCloudCommand{kCmdTransferCloud, Target::kCloud, nullptr};
    Transfer(context, options, workspace, kCloudCommand).toCloud(plugins);
}

bool TransferQuickResult(FrameContext& context, const QString& text, QuickResultTarget target) {
    const auto fail = [&](const std::string& why) {
        context.tell(why, MB_ICONERROR);
        return false;
    };
    const std::string program = FindExternalProgram(kOfficeSuite);
    if (program.empty()) return fail(std::string(kTransferFailed) + kProgramNeeded + kOfficeSuite.name);
    // The text goes where a selection's transfer puts it: into the document
    // open in the office, at its cursor or from the sheet's active cell.
    const OfficeModule module = target == QuickResultTarget::kWord ? OfficeModule::kWriter : OfficeModule::kCalc;
    if (const char* why = pasteFailure(PasteIntoOffice(program, module, text))) return fail(why);
    return true;
}

}  // namespace varnel
