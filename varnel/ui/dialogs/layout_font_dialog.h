// "フォント設定": the two fonts of the text window's layout display, one for
// the Japanese recognition fields and one for the Western ones, each
// described in a read-only box, shown in a sample and changed through the
// font chooser. Only face, style and character set are chosen: the layout
// display sizes its text by the recognised characters.
#pragma once

#include <functional>
#include <string>

#include "afxwin.h"                  // for CDialog
#include "ui/text/text_view_host.h"  // for DisplayFont

namespace varnel {

// The description shown for a font: its face, its style and its script
// ("日本語" for the Japanese font, the character set's script for the
// Western one), UTF-8 with CR LF between the lines.
std::string DescribeLayoutFont(const text::DisplayFont& font, bool japanese);

class CWwEditFontDlg : public CDialog {
public:
    // Asks the user for a font, starting from the one given; false on
    // Cancel. The second argument is true for the Western font.
    using Chooser = std::function<bool(text::DisplayFont&, bool)>;

    enum Control : UINT {
        kJapaneseInfo = 1708,
        kWesternInfo = 1709,
        kChangeJapanese = 1710,
        kChangeWestern = 1711,
        kJapaneseSample = 1715,
        kWesternSample = 1716,
    };

    // The caller's fonts are written back only on OK.
    CWwEditFontDlg(text::DisplayFont& japanese, text::DisplayFont& western, Chooser chooser, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnChangeJapaneseFont();
    afx_msg void OnChangeWesternFont();

protected:
    DECLARE_MESSAGE_MAP()

private:
    void updateFontInfo();

    text::DisplayFont& m_callerJapanese;
    text::DisplayFont& m_callerWestern;
    text::DisplayFont m_japanese;
    text::DisplayFont m_western;
    Chooser m_chooser;
};

}  // namespace varnel
