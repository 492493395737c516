// Display pages of the environment sheet: how page images are drawn
// ("表示::画像表示"), the synchronised display of picture and text
// ("表示::シンクロ表示"), the text window's fonts and colours
// ("表示::フォント"), the colour of each character class
// ("表示::文字種別表示色") and which questions are asked
// ("表示::メッセージ、ヘルプ"). Each page edits its value members only; the
// sheet's owner fills them before the sheet opens and takes them back after
// OK. The one exception is a redefined user colour, which goes into the
// program-wide colour table at once.
#pragma once

#include <array>
#include <string>

#include "afxwin.h"  // for CPropertyPage
#include "base/settings_profile.h"  // for the class colour table
#include "base/window_settings.h"   // for TextFontSetting

namespace varnel {

// "表示::画像表示": smooth or plain reduction of colour and grey pages, and
// grey or black-and-white reduction of black-and-white pages.
class CPropPagePictBackColor : public CPropertyPage {
public:
    CPropPagePictBackColor();
    int m_nColorDisplay = 1;  // 0 plain, 1 smoothed ("Aliasing")
    int m_nMonoDisplay = 0;   // 0 grey levels, 1 black and white ("画像縮小表示色")

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// "表示::シンクロ表示": where the text window stands beside the picture, the
// picture's zoom and the marker colour of the synchronised display, whether
// the two windows zoom together, and the text caret's shape.
class CPropPagePictSync : public CPropertyPage {
public:
    CPropPagePictSync();
    // The synchronised display after recognition; its box is not shown, it
    // only decides whether the display's own controls can be changed.
    int m_bSyncDisplay = 1;
    int m_nImageScale = 1;    // 0 "1/1", 1 "1/2", 2 "1/4", 3 "1/8", 4 fit
    int m_nArrangement = 0;   // passes through: 0 side by side, 1 one above the other
    int m_nTextPosition = 0;  // 0 text window left or top, 1 right or bottom
    int m_bSyncScale = 1;
    int m_nCaretShape = 0;    // 0 bar, 1 half-width block
    unsigned m_crReverseColor = 0xFF0000;  // the marker colour (0x00BBGGRR)

    afx_msg void OnReverseColor();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void drawSample();
};

// "表示::メッセージ、ヘルプ": the questions that can be switched off where
// they are asked, switched on (or off) again.
class CProppageMessage : public CPropertyPage {
public:
    CProppageMessage();
    int m_bShowTransferPageChoice = 1;
    int m_nHelpPosition = 0;       // passes through
    int m_bShowScanMessage = 1;
    int m_bShowPopupCommands = 1;
    int m_bShowIPAddressInput = 1;  // passes through

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// "表示::フォント".
class CPrpTextFont : public CPropertyPage {
public:
    CPrpTextFont();
    int m_bApplyToAllPages = 1;
    unsigned m_crText = 0x000000;  // 0x00BBGGRR
    unsigned m_crBack = 0xffffff;
    int m_nSimpleFontSize = 14;  // points
    TextFontSetting m_simpleFont;
    TextFontSetting m_japaneseFont;
    TextFontSetting m_westernFont;
    // Set when a display font or one of the two colours was changed; the
    // candidate font alone leaves it.
    int m_bChanged = 0;
    int m_nCandidateFontSize = 14;  // points
    std::string m_strCandidateFont;
    bool m_bAsianMode = false;  // the Asian-language engine keeps its own fonts

    // The point size a font dialog's choice is stored as: whole points,
    // rounded down.
    static int StoredPointSize(double chosenPoints);

    afx_msg void OnSimpleFont();
    afx_msg void OnJapaneseFont();
    afx_msg void OnWesternFont();
    afx_msg void OnTextColor();
    afx_msg void OnBackColor();
    afx_msg void OnCandidateFont();
    afx_msg void OnTypefaceFonts();

    // The display fonts of the four recognised typefaces (Mincho, Gothic,
    // round Gothic, textbook), set in "認識字体のフォント設定".
    std::array<TypefaceFont, kRecognisedTypefaces> m_typefaceFonts{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    enum class FontChoice { Sized, Unsized };
    bool chooseFont(TextFontSetting& font, int* pointSize, FontChoice kind);
    bool chooseColor(unsigned& colour);
    void fontAccepted(bool display);
    void drawPreviews();
};

// "認識字体のフォント設定": a display font for each recognised typeface,
// shown in a sample in the text colours.
class CRcgFontSet : public CDialog {
public:
    explicit CRcgFontSet(CWnd* parent = nullptr);
    unsigned m_crText = 0x000000;
    unsigned m_crBack = 0xffffff;
    std::array<TypefaceFont, kRecognisedTypefaces> m_fonts{};
    int m_bChanged = 0;  // a font was chosen

    afx_msg void OnMincho();
    afx_msg void OnGothic();
    afx_msg void OnRoundGothic();
    afx_msg void OnTextbook();

protected:
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void choose(int index);
    void drawSamples();
};

// "表示::文字種別表示色".
class CPropTextColor : public CPropertyPage {
public:
    // Positions of m_colorIndex (the classes of the text view).
    static constexpr int kClasses = 15;
    static constexpr int kTabPosition = 13;
    static constexpr int kLineFeedPosition = 14;

    CPropTextColor();
    std::array<short, kClasses> m_colorIndex = kDefaultClassColors;
    // The program's user-defined colours (the table's second half): a
    // redefinition lands here at once, whatever the sheet ends with.
    std::array<long, 16>* m_pCustomColors = nullptr;
    bool m_bAsianMode = false;  // only the tab and line-feed colours can change

    // The colour of table index i (0x00BBGGRR).
    unsigned TableColor(int index) const;
    // The class of the active list's selected entry, -1 without one.
    int SelectedClass() const;

    afx_msg void OnClassChosen();
    afx_msg void OnMarkChosen();
    afx_msg void OnColorButton(UINT id);
    afx_msg void OnDefineColor();
    afx_msg void OnResetColors();

protected:
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

private:
    void chooseList(int listId);
    void frameButton(int index);
    void drawButton(int index);
    void drawSample();
    int m_activeList = 0;
    int m_lastIndex = 0;
    int m_framedIndex = -1;
};

}  // namespace varnel
