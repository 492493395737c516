// The main window's services for other windows: settings read and written
// through the frame, and the status bar (see main_frame.h).
#include <QString>
#include <algorithm>
#include <cstring>

#include "base/command_ids.h"
#include "app/main_bars.h"
#include "app/main_frame.h"
#include "app/vnl_ocr_app.h"
#include "codepage.h"     // for win::utf8ToSjis
#include "messagepump.h"  // for AfxPumpMessages
#include "app/recognition_workspace.h"
#include "recognition/txb_api.h"  // for CTxbAPI::m_nOutput

namespace varnel {
namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kAutoProc = "AutoProc";
constexpr int kImageFileSource = 2;

// The symbols of "半角字種" after its on/off flag, in list order.
constexpr const char* kHalfWidthSymbols[] = {
    "！", "“", "”", "＃", "＄", "％", "＆", "’", "（", "）", "＊", "＋", "，", "－", "．", "／", "：", "；", "＜",
    "＝", "＞", "？", "＠", "［", "］", "￥", "＾", "＿", "‘", "｛", "｜", "｝", "。", "「", "」", "、", "・", "　"};
static_assert(std::size(kHalfWidthSymbols) == 38);

}  // namespace

int CMainFrame::GetCaretShape() const { return m_settings.intValue(kSettings, "CaretShape"); }
int CMainFrame::GetTextFontSize() const { return m_settings.intValue(kSettings, "ﾃｷｽﾄｻｲｽﾞ"); }
int CMainFrame::GetTextFontCharSet() const { return m_settings.intValue(kSettings, "ﾃｷｽﾄﾀｲﾌﾟ"); }

void CMainFrame::GetTextFontStyle(int& weight, int& italic) const {
    weight = m_settings.intValue(kSettings, "ﾃｷｽﾄBold");
    italic = m_settings.intValue(kSettings, "ﾃｷｽﾄItalic");
}

int CMainFrame::GetHalfWidthSymbolList(int& flag, char* buffer, size_t size) const {
    flag = 0;
    if (m_settings.halfWidthKinds[0] == 0) return 0;
    flag = 1;
    int count = 0;
    size_t used = 0;
    for (size_t i = 0; i < std::size(kHalfWidthSymbols); ++i) {
        if (m_settings.halfWidthKinds[i + 1] != 1) continue;
        const std::string sjis = win::utf8ToSjis(kHalfWidthSymbols[i]);
        if (buffer == nullptr || used + sjis.size() + 1 > size) break;
        std::memcpy(buffer + used, sjis.data(), sjis.size());
        used += sjis.size();
        ++count;
    }
    if (buffer != nullptr && size > 0) buffer[used] = '\0';
    return count;
}

void CMainFrame::GetCharClassColors(short colors[15]) const {
    std::copy(m_settings.charClassColors.begin(), m_settings.charClassColors.end(), colors);
}

void CMainFrame::GetCharSpecSetting(std::string& path, std::string& item) const {
    path = m_settings.charspecFile;
    item = m_settings.charspecItem;
}

void CMainFrame::SetCharSpecSetting(const std::string& path, const std::string& item) {
    m_settings.charspecFile = path;
    m_settings.charspecItem = item;
}

void CMainFrame::SetDefaultCharSpec(int attribute, int specNumber) {
    m_settings.setIntValue("認識条件", "DefRecgAttr", static_cast<short>(attribute));
    m_settings.setIntValue("認識条件", "DefRecgSpecNo", static_cast<short>(specNumber));
}

namespace {
const char* correctionKey(int kind) {
    return kind == 1 ? "ImageDCRectangleGrid" : kind == 2 ? "ImageDCBarretGrid" : nullptr;
}
}  // namespace

int CMainFrame::GetCorrectionDialogValue(int kind) const {
    const char* key = correctionKey(kind);
    return key != nullptr ? m_settings.intValue(kSettings, key) : 0;
}

void CMainFrame::SetCorrectionDialogValue(int kind, int value) {
    if (const char* key = correctionKey(kind)) m_settings.setIntValue(kSettings, key, value);
}

int CMainFrame::GetRecognizedTypefaceFont(int typeface, std::string& face, int& weight, int& italic) const {
    struct Keys {
        const char* face;
        const char* bold;
        const char* italic;
    };
    static constexpr Keys kTypefaces[] = {{"明朝体ﾌｫﾝﾄ", "明朝体Bold", "明朝体Italic"},
                                          {"ゴシック体ﾌｫﾝﾄ", "ゴシック体Bold", "ゴシック体Italic"},
                                          {"丸ゴシック体ﾌｫﾝﾄ", "丸ゴシック体Bold", "丸ゴシックItalic"},
                                          {"教科書体ﾌｫﾝﾄ", "教科書体Bold", "教科書体Italic"}};
    if (typeface < 1 || typeface > static_cast<int>(std::size(kTypefaces))) return -1;
    const Keys& keys = kTypefaces[typeface - 1];
    face = m_settings.textValue(kSettings, keys.face);
    weight = m_settings.intValue(kSettings, keys.bold);
    italic = m_settings.intValue(kSettings, keys.italic);
    return 0;
}

int CMainFrame::GetExtractInvertedSetting(int source) const {
    return m_settings.intValue(kAutoProc, source == kImageFileSource ? "FileReadAutoReverse" : "ScanReadAutoReverse");
}

int CMainFrame::GetExtractPhotoSetting(int source) const {
    return m_settings.intValue(kAutoProc, source == kImageFileSource ? "FileReadExPhoto" : "ScanReadExPhoto");
}

int CMainFrame::GetFileDeblurSetting() const { return m_settings.intValue(kAutoProc, "FileReadTebureCrrect"); }

int CMainFrame::GetBinarizeMode(int) const {
    constexpr int kOrdinaryBinarisation = 2;
    return kOrdinaryBinarisation;
}

int CMainFrame::GetImageConversionFlag() const { return 1; }

int CMainFrame::GetTransferFileKinds(int target) const {
    static constexpr const char* kTargets[] = {"EvernoteFSpec", "SugarSync", "Dropbox", "SmartPhone", "SkyDrive"};
    if (target < 0 || target >= static_cast<int>(std::size(kTargets))) return 1;
    return m_settings.intValue(kSettings, kTargets[target]);
}

int CMainFrame::GetAnalysisLanguage() const {
    if (m_settings.analysisDictCommand == kCmdDictJapanese) return 0;
    return m_settings.analysisDictCommand == kCmdDictEnglish ? 1 : 2;
}

int CMainFrame::IsLayoutMode() const {
    // The multilingual library's output option ("出力先") sends its result
    // straight to the output: there is no layout to process then.
    if (engineMode() != 0 && m_recognition && m_recognition->bridge().m_nOutput != 0) return 0;
    return m_layoutMode;
}

int CMainFrame::GetTextDisplayMode() const {
    if (m_settings.textDisplayMode == kCmdTextSimpleDisplay) return 0;
    return m_settings.textDisplayMode == kCmdTextLayoutDisplay ? 1 : -1;
}

void CMainFrame::ShowPageNumber(int current, int count) {
    if (m_bars) m_bars->setPageNumber(current, count);
}

void CMainFrame::ShowImageResolution(int dpi) {
    if (m_bars) m_bars->setResolution(dpi);
}

void CMainFrame::ShowLearningDictionaryName() {
    if (m_bars) m_bars->setLearningDictionary(m_settings.userPatternFile, m_settings.intValue(kSettings, "候補選択自動学習") != 0);
}

std::string CMainFrame::GetStatusText(int pane) const {
    return m_bars ? m_bars->paneText(pane).toStdString() : std::string();
}

int CMainFrame::PumpMessages() {
    AfxPumpMessages();
    return 0;
}

void CMainFrame::ClearPdfPasswords() {
    if (m_settings.intValue(kSettings, "PdfPasswordClear") == 0) return;
    m_settings.setIntValue(kSettings, "PdfOwnePassword", 0);
    m_settings.setIntValue(kSettings, "PdfUserPassword", 0);
    m_settings.pdfOwnerPassword.clear();
    m_settings.pdfUserPassword.clear();
}

}  // namespace varnel
