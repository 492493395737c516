// Which character classes recognition may return in one area, or in the
// areas made from the defaults: the six coarse classes, or one table of the
// character-kind catalogues.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "afxwin.h"  // for CDialog

namespace varnel {

// Class bits of an area's character-kind mask (FldAttr::charKinds[0]).
enum CharClassBit : int {
    kClassHiragana = 0x01,
    kClassKatakana = 0x02,
    kClassKanji = 0x04,
    kClassDigits = 0x08,
    kClassAlphabet = 0x10,
    kClassSymbols = 0x20,
    kClassIndividual = 0x80,  // the table number names a table of the catalogue
};
// All six classes: what a mask of 0 means.
inline constexpr int kAllCharClasses = 0x3F;

class CAtrSetDlg : public CDialog {
public:
    enum Control : UINT {
        kIdcRangeRow = 20200,
        kIdcRangeRowLeft = 20201,
        kIdcRangeRowRight = 20202,
        kIdcRangeColumnDown = 20203,
        kIdcRangeColumnUp = 20204,
        kIdcRangeColumn = 20205,
        kIdcRangeAll = 20207,
        kIdcAreaKind = 20208,
        kIdcRangeGroup = 20209,
        kIdcSetAll = 20210,
        kIdcClearAll = 20211,
        kIdcHiragana = 20212,
        kIdcKatakana = 20213,
        kIdcKanji = 20214,
        kIdcSymbols = 20215,
        kIdcDigits = 20216,
        kIdcAlphabet = 20217,
        kIdcIndividual = 20218,
        kIdcTitles = 1401,
        kIdcBrowse = 1408,
    };

    explicit CAtrSetDlg(CWnd* parent = nullptr);

    // In: the user catalogue's index file, the current title (UTF-8), the
    // mask and table number being edited, whether they are a table area's.
    // Out (after either way of closing): the mask and number as the user
    // left them; m_finished is true after "終了".
    std::string m_specFile;
    std::string m_title;
    int m_mask = 0;
    int m_specNumber = 0;
    bool m_tableArea = false;
    bool m_finished = false;

    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnClassBox(UINT id);
    afx_msg void OnSetAll();
    afx_msg void OnClearAll();
    afx_msg void OnTitleChosen();
    afx_msg void OnBrowse();

protected:
    DECLARE_MESSAGE_MAP()

private:
    struct Title {
        int number;
        std::string stored;  // Shift-JIS, as the catalogue holds it
    };
    void fillTitles();
    void showClassBoxes(bool keepEmpty);
    void updateIndividualKindState();
    void takeSelectedTitle();
    bool hasTitle() const { return !m_title.empty(); }

    std::vector<Title> m_titles;
};

}  // namespace varnel
