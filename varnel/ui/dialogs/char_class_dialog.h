// Which character classes recognition may return in one area, or in the
// areas made from the defaults: the six coarse classes, or one table of the
// character-kind catalogues.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "afxwin.h"  // for CDialog
#include "ui/dialogs/char_class_cells.h"

class QPainter;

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

    // The modeless dialog beside the picture: the area edited (null: the
    // record), the view's geometry and the layout engine's current result.
    // Every change then reaches the area, its laid-out field and the chosen
    // table cells at once; closed runs when the dialog closes.
    struct PictureTarget {
        Fld* area = nullptr;
        FldAttr* record = nullptr;
        std::function<Fld*()> layout;
        std::function<void()> repaint;
        std::function<void()> closed;
    };
    void SetTarget(PictureTarget target, int scrollX, int scrollY, int reduction);
    void SetScrollX(int x) { m_scrollX = x; }
    void SetScrollY(int y) { m_scrollY = y; }
    void SetReduction(int r) { m_reduction = r > 0 ? r : 1; }
    // The view's left-button release at a view point; the number labels of
    // the areas are labelHeight high and labelAverageWidth per character
    // (view pixels) as the view draws them.
    void OnPictureClick(Fld* areaList, int x, int y, int labelHeight, int labelAverageWidth);
    // The chosen cells highlighted and the area's laid-out field outlined
    // on the view's painter.
    void DrawMarks(QPainter& painter) const;
    bool rangeEnabled() const { return m_rangeEnabled; }
    const ClassChange& currentChange() const { return m_change; }
    const std::vector<RECT>& highlights() const { return m_highlights; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnRange(UINT id);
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
    void initForTable();
    void applyClasses();
    void highlightRange();
    void selectTitleByNumber(int number);
    void close();
    bool modeless() const { return static_cast<bool>(m_target.layout); }

    std::vector<Title> m_titles;
    PictureTarget m_target;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_reduction = 1;
    ClassChange m_change;
    bool m_rangeEnabled = false;
    std::vector<RECT> m_highlights;  // image rectangles
};

}  // namespace varnel
