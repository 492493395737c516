/*
 * Asks which pages of a multi-page file are to be processed and turns a typed list such as "1,3-5"
 * into page numbers. AskPageRange is the entry: it answers by itself for a single page or when
 * messages are off, and otherwise runs the dialog. The dialog's OnOK hands the text to
 * ParsePageList and closes only once the list is accepted, so a caller that gets IDOK with the
 * listed choice finds the pages already parsed. SetPageCount has to come before DoModal, because
 * OnInitDialog shows the prompt and title it prepares.
 */
#include "ui/dialogs/page_range_dialog.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "base/messages.h"          // for LoadMessageString
#include "msgbox.h"                 // for win::messageBoxUtf8
#include "res/program_resources.h"

namespace varnel {
namespace {

// The two radio buttons need adjacent ids: the message map and CheckRadioButton both address them
// as a range.
enum InputPageControl : int {
    kIdcAllPages = 1778,
    kIdcListedPages = 1779,
    kIdcPrompt = 1809,
    kIdcPageText = 1813,
};

// The highest page number a list may name when the file's count is not
// known: a page number is a 16-bit page id's worth at most, and a range
// above it would only fill memory.
constexpr long kMaxUnknownPageNumber = 32767;

constexpr std::string_view kSpaces = " \t\r\n";

// The result is a view into the argument, so the text behind it must outlive it.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kSpaces);
    return text.substr(first, last - first + 1);
}

// Full-width digits, dashes and commas as the half-width ones; any other
// character stays as it is.
std::string halfWidthForms(std::string_view text) {
    struct Form {
        std::string_view full;
        char half;
    };
    static constexpr Form kForms[] = {
        {"－", '-'}, {"、", ','}, {"，", ','}, {"０", '0'}, {"１", '1'}, {"２", '2'}, {"３", '3'},
        {"４", '4'}, {"５", '5'}, {"６", '6'}, {"７", '7'}, {"８", '8'}, {"９", '9'},
    };
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Stepping byte by byte through other characters is harmless: in UTF-8 a full-width form
        // cannot match from the middle of another character.
        const auto form = std::find_if(std::begin(kForms), std::end(kForms),
                                       [&](const Form& f) { return text.substr(i, f.full.size()) == f.full; });
        if (form != std::end(kForms)) {
            out += form->half;
            i += form->full.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A page number of the list: digits only, 1 or more, within the count.
bool pageNumber(std::string_view text, int pageCount, long& number) {
    // Nine digits at most keep the value within a 32-bit long, so std::stol cannot throw; an empty
    // text or a sign is refused here as well.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    number = std::stol(std::string(text));
    const long highest = pageCount > 0 ? pageCount : kMaxUnknownPageNumber;
    return number >= 1 && number <= highest;
}

}  // namespace

const char* PageListErrorText(PageListError error) {
    switch (error) {
    case PageListError::kNoPages: return "ページが指定されていません。";
    case PageListError::kNotDigits: return "ページは数字で指定してください。";
    case PageListError::kInvalid: return "ページの指定が不正です。";
    case PageListError::kPagesOk: break;
    }
    return "";
}

// Pages come back ascending and without duplicates: "3-5, 1,4" gives 1, 3, 4, 5. On an error the
// vector is left empty. A pageCount of 0 means the count is unknown, and kMaxUnknownPageNumber is
// the limit instead.
PageListError ParsePageList(const std::string& text, int pageCount, std::vector<int>& pages) {
    pages.clear();
    const std::string_view typed = trimmed(text);
    if (typed.empty()) return PageListError::kNoPages;
    const std::string list = halfWidthForms(typed);
    for (const char c : list) {
        // The first unsuitable character decides the message: a remaining non-ASCII one, such as a
        // kanji or a full-width space, gives kNotDigits, while an ASCII letter or a tab inside the
        // list gives kInvalid.
        if (static_cast<unsigned char>(c) >= 0x80) return PageListError::kNotDigits;
        if (std::string_view("0123456789 ,-").find(c) == std::string_view::npos) return PageListError::kInvalid;
    }
    // Catches lists of mere separators, such as "," or "-", which count as naming no page rather
    // than as a wrong entry.
    if (list.find_first_of("0123456789") == std::string::npos) return PageListError::kNoPages;

    std::set<int> taken;
    std::string_view rest = list;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        // Without a further comma the npos count takes everything that is left, so the last item
        // needs no special case.
        const std::string_view item = trimmed(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        // Empty items are allowed, so "1,,3" and "1," are accepted.
        if (item.empty()) continue;
        const std::size_t dash = item.find('-');
        long first = 0;
        long last = 0;
        if (dash == std::string_view::npos) {
            if (!pageNumber(item, pageCount, first)) return PageListError::kInvalid;
            last = first;
        } else {
            const std::string_view from = trimmed(item.substr(0, dash));
            const std::string_view to = trimmed(item.substr(dash + 1));
            // Both ends are required and must ascend: "-3", "3-" and "5-3" fail. "1-2-3" fails
            // too, since the split is at the first dash and "2-3" is not a number.
            if (!pageNumber(from, pageCount, first) || !pageNumber(to, pageCount, last) || last < first)
                return PageListError::kInvalid;
        }
        // The range was checked against the highest page above, which bounds this loop.
        for (long page = first; page <= last; ++page) taken.insert(static_cast<int>(page));
    }
    if (taken.empty()) return PageListError::kNoPages;
    pages.assign(taken.begin(), taken.end());
    return PageListError::kPagesOk;
}

BEGIN_MESSAGE_MAP(CDlgInputPage2, CDialog)
    ON_COMMAND_RANGE(kIdcAllPages, kIdcListedPages, OnChoice)
END_MESSAGE_MAP()

CDlgInputPage2::CDlgInputPage2(CWnd* parent) : CDialog(kIddInputPage2, parent) {}

void CDlgInputPage2::SetPageCount(int count, PagedFileKind kind) {
    m_nPageCount = count;
    // Set before the early return, because the window title depends on the kind even when the
    // count is unknown.
    m_bImageFile = kind == PagedFileKind::kImageFile ? 1 : 0;
    if (count == 0) {
        m_strPrompt = "処理するページを指定してください。";
        return;
    }
    const char* format = m_bImageFile != 0
                             ? "指定の画像ファイルには、%d～%dページが含まれています。\n処理するページを指定してください。"
                             : "指定のPDFには、%d～%dページが含まれています。\n処理するページを指定してください。";
    char prompt[256];
    std::snprintf(prompt, sizeof prompt, format, 1, count);
    m_strPrompt = prompt;
}

BOOL CDlgInputPage2::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_bImageFile != 0 ? "画像ファイルページ指定" : "PDFページ指定");
    SetDlgItemText(kIdcPrompt, m_strPrompt.c_str());
    SetDlgItemText(kIdcPageText, m_strPages.c_str());
    CheckRadioButton(kIdcAllPages, kIdcListedPages, m_nChoice == kPagesListed ? kIdcListedPages : kIdcAllPages);
    enablePageField();
    return TRUE;
}

void CDlgInputPage2::enablePageField() {
    if (CWnd* field = GetDlgItem(kIdcPageText)) field->EnableWindow(m_nChoice == kPagesListed ? TRUE : FALSE);
}

void CDlgInputPage2::OnChoice(UINT id) {
    m_nChoice = id == kIdcListedPages ? kPagesListed : kAllPages;
    enablePageField();
    // Focus comes after enabling, as a disabled field cannot take it.
    if (m_nChoice == kPagesListed)
        if (CWnd* field = GetDlgItem(kIdcPageText)) field->SetFocus();
}

void CDlgInputPage2::OnOK() {
    // The button itself is read again, so the result does not hang on OnChoice having run.
    m_nChoice = IsDlgButtonChecked(kIdcListedPages) == BST_CHECKED ? kPagesListed : kAllPages;
    if (m_nChoice == kPagesListed) {
        CString typed;
        GetDlgItemText(kIdcPageText, typed);
        // Kept even when parsing fails; m_pages is filled only for the listed choice.
        m_strPages = static_cast<LPCTSTR>(typed);
        const PageListError error = ParsePageList(m_strPages, m_nPageCount, m_pages);
        if (error != PageListError::kPagesOk) {
            // The dialog stays open for the user to mend the list.
            win::messageBoxUtf8(GetSafeHwnd(), PageListErrorText(error), LoadMessageString(kIdsAppTitle).c_str(),
                                MB_OK | MB_ICONWARNING);
            return;
        }
    }
    CDialog::OnOK();
}

// A count of 1 or less yields page 1 without asking. After a cancel the vector is empty, so the
// return value has to be checked first.
int AskPageRange(CWnd* parent, int pageCount, PagedFileKind kind, bool messagesShown, std::vector<int>& pages) {
    pages.clear();
    if (pageCount <= 1) {
        pages.push_back(1);
        return kPageRangeChosen;
    }
    if (messagesShown) {
        CDlgInputPage2 dialog(parent);
        dialog.SetPageCount(pageCount, kind);
        if (dialog.DoModal() != IDOK) return kPageRangeCancelled;
        if (dialog.m_nChoice == CDlgInputPage2::kPagesListed) {
            pages = dialog.GetSelectedPages();
            return kPageRangeChosen;
        }
    }
    // Reached when the user chose all pages, or when messages are off and nobody can be asked.
    for (int page = 1; page <= pageCount; ++page) pages.push_back(page);
    return kPageRangeChosen;
}

}  // namespace varnel
