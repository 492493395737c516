#include "app/text_saving.h"

#include <algorithm>
#include <iterator>

#include "afxwin.h"                         // for CWnd
#include "base/save_formats.h"              // for FileKind
#include "base/messages.h"                  // for LoadMessageString
#include "base/settings_keys.h"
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
    o.rtfLayout = settings.intValue(kSection, keys::kRTFlayout);
    o.rtfMode = settings.intValue(kSection, keys::kRTFlayoutForm);
    o.rtfTableForm = settings.intValue(kSection, keys::kRTFtableForm);
    o.tablesOnly = settings.intValue(kSection, keys::kTableOnlyOnExcel);
    o.numbersFromText = settings.intValue(kSection, keys::kStr2NumOnExcel);
    o.epubTitlePage = settings.intValue(kSection, keys::kEPUBTitlePage);
    o.epubTitle = settings.textValue(kSection, keys::kEPUBTitle);
    o.epubAuthor = settings.textValue(kSection, keys::kEPUBAuthor);
    o.pdfAuthor = settings.textValue(kSection, keys::kPDFAuthor);
    o.useImageName = settings.intValue(kSection, keys::kUseImageName);
    o.useAreaName = settings.intValue(kSection, keys::kUseRcgName);
    o.areaNameIndex = settings.intValue(kSection, keys::kRcgNameIndex);
    return o;
}

void StoreOutputOptionsIn(SettingsProfile& settings, const document::OutputOptions& o) {
    settings.saveFileKind = o.formatKind;
    settings.pictureOutputMode = static_cast<short>(o.imageOutput);
    settings.ruledLineOutput = static_cast<short>(o.ruledLines);
    settings.pageSplit = o.spreadSplit;
    settings.saveRange = o.saveRange;
    settings.setIntValue(kSection, keys::kRTFlayout, o.rtfLayout);
    settings.setIntValue(kSection, keys::kRTFlayoutForm, o.rtfMode);
    settings.setIntValue(kSection, keys::kRTFtableForm, o.rtfTableForm);
    settings.setIntValue(kSection, keys::kTableOnlyOnExcel, o.tablesOnly);
    settings.setIntValue(kSection, keys::kStr2NumOnExcel, o.numbersFromText);
    settings.setIntValue(kSection, keys::kEPUBTitlePage, o.epubTitlePage);
    settings.setTextValue(kSection, keys::kEPUBTitle, o.epubTitle);
    settings.setTextValue(kSection, keys::kEPUBAuthor, o.epubAuthor);
    settings.setTextValue(kSection, keys::kPDFAuthor, o.pdfAuthor);
    settings.setIntValue(kSection, keys::kUseImageName, o.useImageName);
    settings.setIntValue(kSection, keys::kUseRcgName, o.useAreaName);
    settings.setIntValue(kSection, keys::kRcgNameIndex, o.areaNameIndex);
}

document::TextSaveSettings TextSaveSettingsOf(const SettingsProfile& settings) {
    document::TextSaveSettings t;
    t.terminator.insert = settings.intValue(kSection, keys::kInsertTextPageTerm) != 0;
    t.terminator.text = settings.textValue(kSection, keys::kTextPageTerm);
    t.cellDelimiter = settings.intValue(kSection, keys::kCellDelimiter);
    t.lineDelimiter = settings.intValue(kSection, keys::kLineDelimiter);
    t.blockDelimiter = settings.intValue(kSection, keys::kBlockDelimiter);
    t.pageDelimiter = settings.intValue(kSection, keys::kPageDelimiter);
    t.htmlDpi = intOr(settings, "HTMLDpi", kDefaultHtmlDpi);
    t.pictureDpi = settings.intValue(kSection, keys::kColorImageOutputDpi);
    t.centrePages = settings.intValue(kSection, keys::kRTFAdjustCenter) != 0;
    t.letterColours = settings.intValue(kSection, keys::kDocTextColor) == 1;
    t.pictureQuality = settings.intValue(kSection, keys::kImageSaveQuality);
    t.taggedPdf = settings.intValue(kSection, keys::kTaggedPDF) != 0;
    t.pdfAuthorFromUser = settings.intValue(kSection, keys::kPDFAuthorDefault) != 0;
    t.cellTextColours = intOr(settings, keys::kCellTextColor, 1) != 0;
    t.cellBackgrounds = intOr(settings, keys::kCellBkColor, 1) != 0;
    t.epubFont.fixedSize = settings.intValue(kSection, keys::kEpubUseFixedFontSize) != 0;
    t.epubFont.size = settings.intValue(kSection, keys::kEpubFontSize);
    t.epubFont.linePitch = settings.intValue(kSection, keys::kEpubLinePitchType);
    // The flags live in the profile, the passwords only in memory.
    pdf::PdfSecurity& security = t.pdfSecurity;
    // A switch on without its password makes the save fail, never a file
    // left open.
    security.openPasswordOn = settings.intValue(kSection, keys::kPdfUserPassword) != 0;
    security.openPassword = settings.pdfUserPassword;
    security.permissionsPasswordOn = settings.intValue(kSection, keys::kPdfOwnePassword) != 0;
    security.permissionsPassword = settings.pdfOwnerPassword;
    security.allowPrint = settings.intValue(kSection, keys::kPdfPermPrintr) != 0;
    security.allowModify = settings.intValue(kSection, keys::kPdfPermModify) != 0;
    security.allowCopy = settings.intValue(kSection, keys::kPdfPermCopy) != 0;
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
    const writers::DocumentInfo& info = request.info;
    dialog.m_strTitle = info.title;
    dialog.m_strSubject = info.subject;
    dialog.m_strAuthor = info.author;
    dialog.m_strKeywords = info.keywords;
    dialog.m_strCreator = info.creator;
    dialog.m_strProducer = info.producer;
    dialog.m_strEpubTitle = o.epubTitle;
    dialog.m_strEpubAuthor = o.epubAuthor;
    dialog.m_bEpubCover = o.epubTitlePage;
    dialog.m_bAppend = settings != nullptr ? settings->intValue(kSection, keys::kTextSaveAdd) : request.append;
    if (settings != nullptr) {
        dialog.editPageTerminator = [owner, settings] {
            CTextPageTermDlg terminator(owner != nullptr ? owner->widget() : nullptr);
            terminator.m_bInsert = settings->intValue(kSection, keys::kInsertTextPageTerm);
            terminator.m_strTerm = settings->textValue(kSection, keys::kTextPageTerm);
            if (terminator.DoModal() != IDOK) return;
            settings->setIntValue(kSection, keys::kInsertTextPageTerm, terminator.m_bInsert);
            settings->setTextValue(kSection, keys::kTextPageTerm, terminator.m_strTerm);
        };
        dialog.editDelimiters = [owner, settings] {
            writers::CSelectCustomDelimiterDlg delimiters(owner);
            delimiters.cellChoice = settings->intValue(kSection, keys::kCellDelimiter);
            delimiters.lineChoice = settings->intValue(kSection, keys::kLineDelimiter);
            delimiters.areaChoice = settings->intValue(kSection, keys::kBlockDelimiter);
            delimiters.pageChoice = settings->intValue(kSection, keys::kPageDelimiter);
            if (delimiters.DoModal() != IDOK) return;
            settings->setIntValue(kSection, keys::kCellDelimiter, delimiters.cellChoice);
            settings->setIntValue(kSection, keys::kLineDelimiter, delimiters.lineChoice);
            settings->setIntValue(kSection, keys::kBlockDelimiter, delimiters.areaChoice);
            settings->setIntValue(kSection, keys::kPageDelimiter, delimiters.pageChoice);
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
    if (settings != nullptr) settings->setIntValue(kSection, keys::kTextSaveAdd, dialog.m_bAppend);
    return true;
}

}  // namespace varnel
