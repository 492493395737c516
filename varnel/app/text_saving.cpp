#include "app/text_saving.h"

#include <algorithm>
#include <iterator>

#include "afxwin.h"                         // for CWnd
#include "base/save_formats.h"              // for FileKind
#include "base/messages.h"                  // for LoadMessageString
#include "base/settings_profile.h"
#include "msgbox.h"                         // for win::messageBoxUtf8, MB_*
#include "res/program_resources.h"          // for kIdsAppTitle
#include "ui/dialogs/confirm_dialogs.h"     // for CJudgeDlg
#include "ui/dialogs/delimiter_dialog.h"    // for CSelectCustomDelimiterDlg
#include "ui/dialogs/result_save_dialog.h"  // for CFileSaveDlgEx, CTextPageTermDlg

namespace varnel {

namespace {

constexpr char kSection[] = "Settings";
// The resolution of the HTML writers' pictures when the profile names none.
constexpr int kDefaultHtmlDpi = 120;  // dots per inch

int intOr(const SettingsProfile& settings, const char* key, int fallback) {
    return settings.hasIntValue(kSection, key) ? settings.intValue(kSection, key) : fallback;
}

// The save dialog's "再現性" list shows the RTF mode: レイアウト優先,
// 段組み優先, テキスト (flowing text, the last entry, also for a mode of no
// meaning).
constexpr document::RtfMode kModeOfReproduction[] = {document::kRtfLayoutPriority, document::kRtfColumnPriority,
                                                     document::kRtfFlowing};

int reproductionOfMode(int mode) {
    const auto* it = std::find(std::begin(kModeOfReproduction), std::end(kModeOfReproduction), mode);
    return static_cast<int>((it != std::end(kModeOfReproduction) ? it : std::end(kModeOfReproduction) - 1) -
                            std::begin(kModeOfReproduction));
}

int modeOfReproduction(int position) {
    return position >= 0 && position < static_cast<int>(std::size(kModeOfReproduction))
               ? kModeOfReproduction[position]
               : document::kRtfFlowing;
}

}  // namespace

document::OutputOptions OutputOptionsOf(const SettingsProfile& settings) {
    document::OutputOptions o;
    o.formatKind = settings.saveFileKind;
    o.imageOutput = settings.pictureOutputMode;
    o.ruledLines = settings.ruledLineOutput;
    o.spreadSplit = settings.pageSplit;
    o.saveRange = settings.saveRange;
    o.rtfLayout = settings.intValue(kSection, "RTFlayout");
    o.rtfMode = settings.intValue(kSection, "RTFlayoutForm");
    o.rtfTableForm = settings.intValue(kSection, "RTFtableForm");
    o.tablesOnly = settings.intValue(kSection, "TableOnlyOnExcel");
    o.numbersFromText = settings.intValue(kSection, "Str2NumOnExcel");
    o.epubTitlePage = settings.intValue(kSection, "EPUBTitlePage");
    o.epubTitle = settings.textValue(kSection, "EPUBTitle");
    o.epubAuthor = settings.textValue(kSection, "EPUBAuthor");
    o.pdfAuthor = settings.textValue(kSection, "PDFAuthor");
    o.useImageName = settings.intValue(kSection, "UseImageName");
    o.useAreaName = settings.intValue(kSection, "UseRcgName");
    o.areaNameIndex = settings.intValue(kSection, "RcgNameIndex");
    return o;
}

void StoreOutputOptionsIn(SettingsProfile& settings, const document::OutputOptions& o) {
    settings.saveFileKind = o.formatKind;
    settings.pictureOutputMode = static_cast<short>(o.imageOutput);
    settings.ruledLineOutput = static_cast<short>(o.ruledLines);
    settings.pageSplit = o.spreadSplit;
    settings.saveRange = o.saveRange;
    settings.setIntValue(kSection, "RTFlayout", o.rtfLayout);
    settings.setIntValue(kSection, "RTFlayoutForm", o.rtfMode);
    settings.setIntValue(kSection, "RTFtableForm", o.rtfTableForm);
    settings.setIntValue(kSection, "TableOnlyOnExcel", o.tablesOnly);
    settings.setIntValue(kSection, "Str2NumOnExcel", o.numbersFromText);
    settings.setIntValue(kSection, "EPUBTitlePage", o.epubTitlePage);
    settings.setTextValue(kSection, "EPUBTitle", o.epubTitle);
    settings.setTextValue(kSection, "EPUBAuthor", o.epubAuthor);
    settings.setTextValue(kSection, "PDFAuthor", o.pdfAuthor);
    settings.setIntValue(kSection, "UseImageName", o.useImageName);
    settings.setIntValue(kSection, "UseRcgName", o.useAreaName);
    settings.setIntValue(kSection, "RcgNameIndex", o.areaNameIndex);
}

document::TextSaveSettings TextSaveSettingsOf(const SettingsProfile& settings) {
    document::TextSaveSettings t;
    t.terminator.insert = settings.intValue(kSection, "InsertTextPageTerm") != 0;
    t.terminator.text = settings.textValue(kSection, "TextPageTerm");
    t.cellDelimiter = settings.intValue(kSection, "CellDelimiter");
    t.lineDelimiter = settings.intValue(kSection, "LineDelimiter");
    t.blockDelimiter = settings.intValue(kSection, "BlockDelimiter");
    t.pageDelimiter = settings.intValue(kSection, "PageDelimiter");
    t.htmlDpi = intOr(settings, "HTMLDpi", kDefaultHtmlDpi);
    t.pictureDpi = settings.intValue(kSection, "ColorImageOutputDpi");
    t.centrePages = settings.intValue(kSection, "RTFAdjustCenter") != 0;
    t.letterColours = settings.intValue(kSection, "DocTextColor") == 1;
    t.pictureQuality = settings.intValue(kSection, "ImageSaveQuality");
    t.taggedPdf = settings.intValue(kSection, "TaggedPDF") != 0;
    t.pdfAuthorFromUser = settings.intValue(kSection, "PDFAuthorDefault") != 0;
    t.cellTextColours = intOr(settings, "CellTextColor", 1) != 0;
    t.cellBackgrounds = intOr(settings, "CellBkColor", 1) != 0;
    t.epubFont.fixedSize = settings.intValue(kSection, "EpubUseFixedFontSize") != 0;
    t.epubFont.size = settings.intValue(kSection, "EpubFontSize");
    t.epubFont.linePitch = settings.intValue(kSection, "EpubLinePitchType");
    // The flags live in the profile, the passwords only in memory.
    pdf::PdfSecurity& security = t.pdfSecurity;
    security.openPasswordOn = settings.intValue(kSection, "PdfUserPassword") != 0 && !settings.pdfUserPassword.empty();
    security.openPassword = settings.pdfUserPassword;
    security.permissionsPasswordOn =
        settings.intValue(kSection, "PdfOwnePassword") != 0 && !settings.pdfOwnerPassword.empty();
    security.permissionsPassword = settings.pdfOwnerPassword;
    security.allowPrint = settings.intValue(kSection, "PdfPermPrintr") != 0;
    security.allowModify = settings.intValue(kSection, "PdfPermModify") != 0;
    security.allowCopy = settings.intValue(kSection, "PdfPermCopy") != 0;
    return t;
}

document::Answer AskSaveQuestion(CWnd* owner, const std::string& question, document::AskStyle style) {
    using document::Answer;
    const HWND window = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    const std::string caption = LoadMessageString(kIdsAppTitle);
    const auto box = [&](UINT type) { return win::messageBoxUtf8(window, question.c_str(), caption.c_str(), type); };
    switch (style) {
    case document::AskStyle::kYesNoDefaultNo:
        return box(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES ? Answer::kYes : Answer::kNo;
    case document::AskStyle::kYesNoCancelAll: {
        CJudgeDlg dialog(owner);
        dialog.m_strMessage = question;
        switch (dialog.DoModal()) {
        case IDYES: return Answer::kYes;
        case CJudgeDlg::kOverwriteAll: return Answer::kYesToAll;
        case IDNO: return Answer::kNo;
        default: return Answer::kCancel;
        }
    }
    case document::AskStyle::kOkCancelDefaultCancel:
        return box(MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK ? Answer::kYes : Answer::kCancel;
    case document::AskStyle::kYesNoCancel:
        switch (box(MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return Answer::kYes;
        case IDNO: return Answer::kNo;
        default: return Answer::kCancel;
        }
    }
    return Answer::kCancel;
}

bool RunResultSaveDialog(CWnd* owner, SettingsProfile* settings, int engineMode, document::SaveAsRequest& request) {
    std::vector<int> kinds;
    for (const document::SaveFormatChoice& format : request.formats) kinds.push_back(format.kind);
    CFileSaveDlgEx dialog(kinds, engineMode, request.proposedName, request.folder, request.title,
                          owner != nullptr ? owner->widget() : nullptr);
    document::OutputOptions& o = request.options;
    dialog.m_nFileKind = request.kind;
    dialog.m_nSaveScope = o.saveRange;
    dialog.m_nCurrentPage = request.currentPageId;
    dialog.m_pages = &request.pages;
    dialog.m_bRuledLines = o.ruledLines;
    dialog.m_nImageSave = o.imageOutput;
    dialog.m_nReproduction = reproductionOfMode(o.rtfMode);
    dialog.m_bLayoutStyle = o.rtfLayout;
    dialog.m_nSpreadSplit = o.spreadSplit;
    dialog.m_bTableOnly = o.tablesOnly;
    dialog.m_bFormFields = o.rtfTableForm;
    dialog.m_bNumeric = o.numbersFromText;
    dialog.m_bPerPageImageName = o.useImageName;
    dialog.m_bAreaTextName = o.useAreaName;
    dialog.m_nAreaNumber = o.areaNameIndex;
    for (const auto& area : request.areaNames) dialog.m_areas.push_back({area.number, area.text});
    const document::DocumentInfo& info = request.info;
    dialog.m_strTitle = info.title;
    dialog.m_strSubject = info.subject;
    dialog.m_strAuthor = info.author;
    dialog.m_strKeywords = info.keywords;
    dialog.m_strCreator = info.creator;
    dialog.m_strProducer = info.producer;
    dialog.m_strEpubTitle = o.epubTitle;
    dialog.m_strEpubAuthor = o.epubAuthor;
    dialog.m_bEpubCover = o.epubTitlePage;
    dialog.m_bAppend = settings != nullptr ? settings->intValue(kSection, "TextSaveAdd") : request.append;
    if (settings != nullptr) {
        dialog.editPageTerminator = [owner, settings] {
            CTextPageTermDlg terminator(owner != nullptr ? owner->widget() : nullptr);
            terminator.m_bInsert = settings->intValue(kSection, "InsertTextPageTerm");
            terminator.m_strTerm = settings->textValue(kSection, "TextPageTerm");
            if (terminator.DoModal() != IDOK) return;
            settings->setIntValue(kSection, "InsertTextPageTerm", terminator.m_bInsert);
            settings->setTextValue(kSection, "TextPageTerm", terminator.m_strTerm);
        };
        dialog.editDelimiters = [owner, settings] {
            writers::CSelectCustomDelimiterDlg delimiters(owner);
            delimiters.cellChoice = settings->intValue(kSection, "CellDelimiter");
            delimiters.lineChoice = settings->intValue(kSection, "LineDelimiter");
            delimiters.areaChoice = settings->intValue(kSection, "BlockDelimiter");
            delimiters.pageChoice = settings->intValue(kSection, "PageDelimiter");
            if (delimiters.DoModal() != IDOK) return;
            settings->setIntValue(kSection, "CellDelimiter", delimiters.cellChoice);
            settings->setIntValue(kSection, "LineDelimiter", delimiters.lineChoice);
            settings->setIntValue(kSection, "BlockDelimiter", delimiters.areaChoice);
            settings->setIntValue(kSection, "PageDelimiter", delimiters.pageChoice);
        };
    }
    if (dialog.DoModal() != IDOK) return false;
    request.path = dialog.GetPathName();
    request.kind = dialog.m_nFileKind;
    request.append = dialog.m_bAppend != 0;
    o.saveRange = dialog.m_nSaveScope;
    o.ruledLines = dialog.m_bRuledLines;
    o.imageOutput = dialog.m_nImageSave;
    o.rtfMode = modeOfReproduction(dialog.m_nReproduction);
    o.rtfLayout = dialog.m_bLayoutStyle;
    o.spreadSplit = dialog.m_nSpreadSplit;
    o.tablesOnly = dialog.m_bTableOnly;
    o.rtfTableForm = dialog.m_bFormFields;
    o.numbersFromText = dialog.m_bNumeric;
    o.useImageName = dialog.m_bPerPageImageName;
    o.useAreaName = dialog.m_bAreaTextName;
    o.areaNameIndex = dialog.m_nAreaNumber;
    o.epubTitle = dialog.m_strEpubTitle;
    o.epubAuthor = dialog.m_strEpubAuthor;
    o.epubTitlePage = dialog.m_bEpubCover;
    request.info.title = dialog.m_strTitle;
    request.info.subject = dialog.m_strSubject;
    request.info.author = dialog.m_strAuthor;
    request.info.keywords = dialog.m_strKeywords;
    if (settings != nullptr) settings->setIntValue(kSection, "TextSaveAdd", dialog.m_bAppend);
    return true;
}

}  // namespace varnel
