// The scanner's dialogs: the advice shown before a scan with its check box
// that stops it from being shown again, and the two-sided scan (fronts
// ascending in a first pass, backs descending in a second) with its start
// page and document name.
#pragma once

#include <string>

#include "afxwin.h"  // for CDialog

namespace varnel {

// Dialog 611: a message with a "do not show again" check box.
class COnceMessage : public CDialog {
public:
    explicit COnceMessage(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_strTitle;
    std::string m_strText;
    int m_bDontShow = 0;
};

// What is wrong with a two-sided scan's entries; kDuplexOk when nothing.
enum class DuplexEntryError {
    kDuplexOk,
    kOutOfRange,     // the start page is not 1 to 65535
    kNeedsOdd,       // fronts start at an odd page
    kNeedsEven,      // backs start at an even page
    kNoName,         // the document name is empty
    kForbiddenChar,  // the name holds a character a file name cannot
};

// The largest start page of a two-sided scan.
inline constexpr int kDuplexMaxStartPage = 65535;
// The characters a document name (a file name's stem) cannot hold, in the
// order the message names them.
inline constexpr char kDuplexForbiddenChars[] = "\\/:*?\"<>|";

// Checks the entries in the dialog's order. start receives the start page;
// badChar the position (in characters of name) of the first forbidden one.
DuplexEntryError CheckDuplexEntries(bool backs, const std::string& startText, const std::string& name, int& start,
                                    int& badChar);
// The message for an error (UTF-8).
std::string DuplexEntryMessage(DuplexEntryError error);

// Dialog 328 "両面印刷原稿のスキャン".
class CAutoScan : public CDialog {
public:
    explicit CAutoScan(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    bool m_bBacks = false;  // even sides, descending
    int m_nStartPage = 1;
    std::string m_strName;
};

}  // namespace varnel
