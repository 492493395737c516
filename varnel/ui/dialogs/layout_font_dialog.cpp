/*
 * Shows two fonts, each with a description and a sample, and lets the user replace either through
 * the supplied chooser. Changes go into the dialog's own copies, and updateFontInfo redraws both
 * fonts after each one. The caller's fonts are held by reference and written only in OnOK, so they
 * must outlive the dialog.
 */
#include "ui/dialogs/layout_font_dialog.h"

#include <QFont>
#include <QLabel>
#include <QPalette>

#include "res/program_resources.h"  // for kIddLayoutFont

namespace varnel {

namespace {

// Weights above this are bold.
constexpr int kNormalWeight = 400;

// Character sets without a case here, such as 1, are shown as unknown.
const char* scriptName(int charset) {
    switch (charset) {
    case 0: return "欧文";
    case 128: return "日本語";
    case 129: return "ハングル";
    case 134: return "中国語(簡体字)";
    case 136: return "中国語(繁体字)";
    case 161: return "ギリシア語";
    case 162: return "トルコ語";
    case 163: return "ベトナム語";
    case 177: return "ヘブライ語";
    case 178: return "アラビア語";
    case 186: return "バルト言語";
    case 204: return "キリル語";
    case 238: return "中央ヨーロッパ";
    default: return "不明";
    }
}

// The test is strict: weight 400 counts as normal and 401 as bold. showSample applies the same
// threshold, so description and sample agree.
const char* styleName(const text::DisplayFont& font) {
    const bool bold = font.weight > kNormalWeight;
    if (bold && font.italic) return "太字 斜体";
    if (bold) return "太字";
    if (font.italic) return "斜体";
    return "標準";
}

// A sample of the font: the text centred on white.
void showSample(CWnd* control, const text::DisplayFont& font, const char* sample) {
    // A missing control, or one that isn't a QLabel, is skipped silently.
    auto* label = control != nullptr ? qobject_cast<QLabel*>(control->widget()) : nullptr;
    if (label == nullptr) return;
    // Starting from the label's own font keeps its size; just face, weight and slant come from the
    // chosen font.
    QFont shown = label->font();
    shown.setFamily(QString::fromStdString(font.face));
    shown.setBold(font.weight > kNormalWeight);
    shown.setItalic(font.italic);
    label->setFont(shown);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    // Without auto-fill the white set in the palette would not be painted behind the text.
    label->setAutoFillBackground(true);
    label->setText(QString::fromUtf8(sample));
}

}  // namespace

// The charset is ignored for the Japanese font. A Western font of weight 700, italic, with charset
// 238 reads "太字 斜体" and "中央ヨーロッパ".
std::string DescribeLayoutFont(const text::DisplayFont& font, bool japanese) {
    return " フォント名　: " + font.face + "\r\n スタイル　　: " + styleName(font) + "\r\n 書体の種類: " +
           (japanese ? "日本語" : scriptName(font.charset));
}

BEGIN_MESSAGE_MAP(CWwEditFontDlg, CDialog)
    ON_BN_CLICKED(kChangeJapanese, OnChangeJapaneseFont)
    ON_BN_CLICKED(kChangeWestern, OnChangeWesternFont)
END_MESSAGE_MAP()

CWwEditFontDlg::CWwEditFontDlg(text::DisplayFont& japanese, text::DisplayFont& western, Chooser chooser, CWnd* parent)
    : CDialog(kIddLayoutFont, parent), m_callerJapanese(japanese), m_callerWestern(western), m_japanese(japanese),
      m_western(western), m_chooser(std::move(chooser)) {}

BOOL CWwEditFontDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    updateFontInfo();
    return TRUE;
}

void CWwEditFontDlg::updateFontInfo() {
    SetDlgItemText(kJapaneseInfo, DescribeLayoutFont(m_japanese, true).c_str());
    SetDlgItemText(kWesternInfo, DescribeLayoutFont(m_western, false).c_str());
    showSample(GetDlgItem(kJapaneseSample), m_japanese, "あいうえお");
    showSample(GetDlgItem(kWesternSample), m_western, "ABCDEFGH");
}

void CWwEditFontDlg::OnChangeJapaneseFont() {
    // The chooser edits a copy, so whatever it changed before a cancel is dropped. With an empty
    // chooser the button does nothing.
    text::DisplayFont chosen = m_japanese;
    if (!m_chooser || !m_chooser(chosen, false)) return;
    m_japanese = chosen;
    updateFontInfo();
}

void CWwEditFontDlg::OnChangeWesternFont() {
    text::DisplayFont chosen = m_western;
    if (!m_chooser || !m_chooser(chosen, true)) return;
    m_western = chosen;
    updateFontInfo();
}

void CWwEditFontDlg::OnOK() {
    // Both fonts are copied out before the base class ends the dialog, so the caller finds them
    // updated when it returns.
    m_callerJapanese = m_japanese;
    m_callerWestern = m_western;
    CDialog::OnOK();
}

}  // namespace varnel
