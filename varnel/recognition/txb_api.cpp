/*
 * Calls the multilingual library through function pointers that Load binds and Unload clears.
 * StartServer loads it, starts its server and hands over the parameters; StartDoc hands them over
 * again, so that values changed in the public members reach the library with the next document.
 * RecognizeFields packs the page and its result buffers into one global block and reads the counts
 * back from it. The Asian mode skips the library and uses only the fonts and settings kept here.
 */
#include "recognition/txb_api.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <cstring>
#include <vector>

#include "base/settings_keys.h"
#include "base/vocabulary.h"  // for engine modes
#include "cpict_info.h"
#include "files.h"                            // for win::joinPath
#include "fld.h"
#include "globalmem.h"
#include "module.h"
#include "recognition/recognition_library.h"
#include "recognition/recognize.h"
#include "txb_request.h"

namespace varnel::recognition {

namespace {

constexpr char kLibraryFile[] = "tessoran.dll";
// Records and rectangles the library may write into a page's buffers.
constexpr std::int16_t kTxbCapacity = 20002;
constexpr int kNotBound = -1;
// Character sets of the three Asian result fonts.
constexpr BYTE kCharsetSimplified = 134;
constexpr BYTE kCharsetTraditional = 136;
constexpr BYTE kCharsetHangul = 129;
constexpr LONG kDefaultFontHeight = -13;
constexpr char kDefaultResultFace[] = "Century";
// Line-feed mode of the fields handed to the library: every line.
constexpr std::uint8_t kEveryLine = 1;

void copyFace(LOGFONTA& font, const std::string& face) {
    // strncpy does not end a string that it has to cut. The last byte, zeroed here and not offered
    // to it, does, so a face keeps at most 31 bytes.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::strncpy(font.lfFaceName, face.c_str(), sizeof font.lfFaceName - 1);
}

// An Asian result font the Asian mode chose itself: its pixel height, and
// the regular weight it is taken in.
constexpr LONG kChosenAsianFontHeight = -19;
constexpr LONG kRegularWeight = 400;

// The first outline face among the display's fonts that writes the script
// of an Asian character set in a regular upright style and whose name fits
// a font record; empty when there is none.
std::string firstRegularFace(BYTE charset) {
    const QFontDatabase::WritingSystem script = charset == kCharsetSimplified    ? QFontDatabase::SimplifiedChinese
                                                : charset == kCharsetTraditional ? QFontDatabase::TraditionalChinese
                                                                                 : QFontDatabase::Korean;
    for (const QString& family : QFontDatabase::families(script)) {
        const QByteArray name = family.toUtf8();
        // The name needs room for its closing zero within the 32 bytes of a face. Ten characters
        // of 3 UTF-8 bytes fit (30 bytes); a name of eleven (33) is passed over.
        if (!QFontDatabase::isScalable(family) || name.size() >= LF_FACESIZE) continue;
        for (const QString& style : QFontDatabase::styles(family))
            if (QFontDatabase::weight(family, style) == QFont::Normal && !QFontDatabase::italic(family, style))
                return name.toStdString();
    }
    return {};
}

// A text field of the library's own for one rectangle of the page.
Fld* newTextField(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    auto* f = new Fld{};
    f->left = left;
    f->top = top;
    f->right = right;
    f->bottom = bottom;
    f->order = 1;
    f->column = -1;
    f->attr.classCode = kClassText;
    f->attr.lineFeedMode = kEveryLine;
    return f;
}

}  // namespace

CTxbAPI::CTxbAPI(CRecognize& driver, RecognitionLibrary& library) : driver_(driver), library_(library) {
    copyFace(m_lfResult, kDefaultResultFace);
    m_lfResult.lfHeight = kDefaultFontHeight;
    m_lfSimplified.lfCharSet = kCharsetSimplified;
    m_lfTraditional.lfCharSet = kCharsetTraditional;
    m_lfHangul.lfCharSet = kCharsetHangul;
    // No Asian face is set: the empty name is how InitServer knows a font that is still to be
    // chosen.
    for (LOGFONTA* f : {&m_lfSimplified, &m_lfTraditional, &m_lfHangul}) f->lfHeight = kDefaultFontHeight;
}

CTxbAPI::~CTxbAPI() {
    if (module_ != nullptr) FreeLibrary(module_);
}

template <class F>
bool CTxbAPI::bind(F*& entry, int ordinal) {
    entry = reinterpret_cast<F*>(GetProcAddress(module_, MAKEINTRESOURCE(static_cast<WORD>(ordinal))));
    return entry != nullptr;
}

void CTxbAPI::clearEntries() {
    init_ = nullptr, term_ = nullptr, startDoc_ = nullptr, endDoc_ = nullptr, setImage_ = nullptr;
    recognize_ = nullptr, setParam_ = nullptr, openKeyboard_ = nullptr, closeKeyboard_ = nullptr;
    getFont_ = nullptr, setFont_ = nullptr, getConfidence_ = nullptr, setConfidence_ = nullptr;
    moveKeyboard_ = nullptr, getVersion_ = nullptr;
}

// A module once loaded is kept and its entries are bound again. When a required entry is missing,
// the module stays loaded with the entries before it bound, so moduleLoaded is then true although
// this gives 0.
int CTxbAPI::Load(bool skip) {
    if (skip) return 1;
    if (module_ == nullptr) {
        // A missing file simply fails to load: there is no loader message to avoid here.
        module_ = LoadLibraryA(win::joinPath(folder_, kLibraryFile).c_str());
        if (module_ == nullptr) return 0;
    }
    // The required entries in order; the first missing one fails the load.
    if (!bind(init_, 2) || !bind(term_, 3) || !bind(startDoc_, 4) || !bind(endDoc_, 5) || !bind(setImage_, 70) ||
        !bind(recognize_, 6) || !bind(setParam_, 7) || !bind(openKeyboard_, 8) || !bind(closeKeyboard_, 9))
        return 0;
    bind(getFont_, 10);
    bind(setFont_, 11);
    bind(getConfidence_, 12);
    bind(setConfidence_, 13);
    bind(moveKeyboard_, 14);
    bind(getVersion_, 15);
    return 1;
}

// The settings are saved before anything is released; a null profile skips that. TermServer has to
// come earlier, because afterwards its entry is null and it only returns kNotBound.
void CTxbAPI::Unload(int engineMode, ProfileAccess* profile) {
    if (profile != nullptr) SaveSettings(engineMode, *profile);
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
    clearEntries();
}

int CTxbAPI::InitServer(HWND window, bool asian, const std::string& userFolder, const std::string& appDataFolder) {
    if (asian) {
        // The Asian results need fonts of their scripts: one the settings do
        // not name is the display's first that fits.
        for (const auto& [font, charset] : {std::pair{&m_lfSimplified, kCharsetSimplified},
                                            std::pair{&m_lfTraditional, kCharsetTraditional},
                                            std::pair{&m_lfHangul, kCharsetHangul}}) {
            if (font->lfFaceName[0] != '\0') continue;
            font->lfCharSet = charset;
            const std::string face = firstRegularFace(charset);
            // Without a fitting face the name stays empty, so the next call searches again;
            // character set, width and height are set all the same.
            if (!face.empty()) {
                copyFace(*font, face);
                font->lfWeight = kRegularWeight;
                font->lfItalic = 0;
            }
            font->lfWidth = 0;
            font->lfHeight = kChosenAsianFontHeight;
        }
        return 0;
    }
    if (init_ == nullptr) return kNotBound;
    // The library is told the program's folder, which it is loaded from.
    const int result = init_(window, m_nLanguage, folder_.c_str(), m_nOutput, m_nImageQuality, userFolder.c_str(),
                             appDataFolder.c_str());
    SetResultFont(m_lfResult, 1);
    return result;
}

// The result tells only of the load; what InitServer, SetParams and setConfidence_ answer is
// dropped. In the Asian mode Load gives 1 at once, so InitServer still runs and picks the fonts.
int CTxbAPI::StartServer(int engineMode, HWND window, const std::string& userFolder,
                         const std::string& appDataFolder) {
    const bool asian = engineMode == kAsianEngineMode;
    const int loaded = Load(asian);
    if (loaded == 1) InitServer(window, asian, userFolder, appDataFolder);
    SetParams(nullptr, asian);
    if (engineMode == kMultilingualEngineMode && setConfidence_ != nullptr) setConfidence_(m_nErrorLevel);
    return loaded;
}

int CTxbAPI::TermServer() { return term_ != nullptr ? term_() : kNotBound; }

int CTxbAPI::StartDoc(HWND window) {
    if (startDoc_ == nullptr) return kNotBound;
    SetParams(nullptr, false);
    return startDoc_(window);
}

int CTxbAPI::EndDoc() { return endDoc_ != nullptr ? endDoc_() : kNotBound; }

int CTxbAPI::SetParams(HWND window, bool asian) {
    if (asian || setParam_ == nullptr) return kNotBound;
    return setParam_(window, &m_nLanguage, &m_nLearnMode, &m_nOutput, &m_nImageQuality, m_szLearnFile,
                     &m_nErrorLevel);
}

int CTxbAPI::SetImage(const std::uint8_t* bits, int width, int height, int resolution) {
    return setImage_ != nullptr ? setImage_(bits, width, height, resolution) : kNotBound;
}

// 0 means that the page can go on, -1 that the layout failed. LayoutPage counts the other way,
// with 0 as its failure. A page without a field list goes to the layout at once.
int CTxbAPI::LayoutIfNeeded(RecgPageInfo& page, int layoutOption) {
    if (page.ppFields != nullptr && !NeedsLayout(*page.ppFields)) return 0;
    PageRunOptions options;
    options.templateIndex = -1;
    options.layoutOption = layoutOption;
    return driver_.LayoutPage(page, options) != 0 ? 0 : -1;
}

int CTxbAPI::RecognizeFields(HWND view, RecgPageInfo& page, int zoomDivisor, int languageCode, int layoutOption) {
    if (recognize_ == nullptr) return kNotBound;
    Fld* libraryFields = nullptr;
    // Output 0 works on the layout library's own list. A failed layout does not stop the run: when
    // there is no such list, the fields made below are used.
    if (m_nOutput == 0) {
        LayoutIfNeeded(page, layoutOption);
        libraryFields = library_.laidOutFields();
    }
    // A list of our own: one text field per field of the page, or one field
    // over the whole page when it has none.
    std::vector<Fld*> own;
    // Read only after the layout, which may have changed the page's fields. The walk starts behind
    // the head, which is not copied, and ends on meeting it again or a null link.
    const Fld* source = page.ppFields != nullptr ? *page.ppFields : nullptr;
    for (const Fld* f = source != nullptr ? source->next : nullptr; f != nullptr && f != source; f = f->next)
        own.push_back(newTextField(f->left, f->top, f->right, f->bottom));
    if (own.empty()) own.push_back(newTextField(0, 0, page.width, page.height));
    for (std::size_t i = 0; i < own.size(); ++i) {
        // Links the fields into a ring. With three, field 0 gets next 1 and prev (0 + 2) % 3 = 2,
        // and field 2 gets next 0; a lone field points to itself. Adding size - 1 keeps the
        // unsigned index from wrapping below zero.
        own[i]->next = own[(i + 1) % own.size()];
        own[i]->prev = own[(i + own.size() - 1) % own.size()];
    }
    const auto count = static_cast<std::int16_t>(own.size());

    int result = -1;
    // GHND gives a movable block filled with zeros, so request members not set below are 0. A
    // missing block or buffer leaves result at -1.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(TxbRequest));
    // The multilingual library takes the page in a block of its own.
    HGLOBAL pageBlock = page.image != nullptr ? page.image->toGlobalBlock() : nullptr;
    const LockedPageResults results(page);
    TextChar* text = results.text().data();
    TextRect* rects = results.rects().data();
    if (block != nullptr && text != nullptr && rects != nullptr) {
        auto* request = static_cast<TxbRequest*>(GlobalLock(block));
        request->callerKind = 0;
        request->languageLow = static_cast<std::uint8_t>(m_nLanguage & 0xFF);
        request->dpi = page.dpi;
        request->statusDisplay = 1;
        request->pageWidth = page.width;
        request->pageHeight = page.height;
        request->callerWindow = view;
        request->pageImage = pageBlock;
        request->reduction = static_cast<std::int16_t>(zoomDivisor);
        request->userByte = page.recordTag;
        request->records = text;
        request->highestRect = page.nRects;
        // Both counts work in two directions: before the call they tell the room in the buffers,
        // after it the number written, which is read back below.
        request->recordCount = kTxbCapacity;
        request->rects = rects;
        request->rectCount = kTxbCapacity;
        GlobalUnlock(block);
        // The width is that of a whole row with its padding, at one bit per pixel: 312 bytes per
        // row go over as 2496.
        if (const CPICT_INFO* image = library_.layoutPageImage(); image != nullptr && image->bits != nullptr)
            SetImage(image->bits, image->bytesPerRow * 8, image->height, image->xDpi);
        std::int16_t areaCounter = 0;
        Fld* first = m_nOutput == 0 && libraryFields != nullptr ? libraryFields->next : own.front();
        result = recognize_(view, first, count, block, &areaCounter, static_cast<std::int16_t>(languageCode), 0);
        // The library was given the handle and the block was unlocked for the call, so the pointer
        // has to be fetched again.
        request = static_cast<TxbRequest*>(GlobalLock(block));
        // 0 is the library's success and turns into the number of records, so 120 records give
        // 120; other values pass unchanged. The new rectangles are added to those the page had: 5
        // and 3 more give 8.
        if (result == 0) {
            result += request->recordCount;
            page.nRects = static_cast<std::int16_t>(page.nRects + request->rectCount);
        }
        GlobalUnlock(block);
    }
    // Runs whether or not the call was made, so a failure leaves nothing allocated here. The
    // layout library's list is not ours and stays.
    for (Fld* f : own) delete f;
    if (block != nullptr) GlobalFree(block);
    if (pageBlock != nullptr) GlobalFree(pageBlock);
    return result;
}

// Values other than 2 and 3 give simplified Chinese, the default 1 among them. Reading and setting
// the font both go through here and so follow m_nAsianOcrLang.
LOGFONTA& CTxbAPI::asianFont() {
    if (m_nAsianOcrLang == 2) return m_lfTraditional;
    if (m_nAsianOcrLang == 3) return m_lfHangul;
    return m_lfSimplified;
}

int CTxbAPI::GetResultFont(LOGFONTA& font, int engineMode) {
    if (engineMode == kAsianEngineMode) {
        font = asianFont();
        return 0;
    }
    // A library whose server was started afresh (the layout library starts
    // it too) answers an empty font: the stored one stands then, rather
    // than being lost with the next save of the settings.
    LOGFONTA library{};
    // Reading can change the stored font: a named face from the library replaces m_lfResult, and
    // SaveSettings then writes it.
    if (getFont_ != nullptr && getFont_(&library) == 0 && library.lfFaceName[0] != '\0') m_lfResult = library;
    font = m_lfResult;
    return 0;
}

int CTxbAPI::SetResultFont(const LOGFONTA& font, int engineMode) {
    if (engineMode == kAsianEngineMode) {
        asianFont() = font;
        return 0;
    }
    m_lfResult = font;
    // The entry is optional, so a library without it is bound anew at each call. The font is
    // already stored by then, and 0 is answered even when it could not be handed over.
    if (setFont_ == nullptr) Load(false);
    return setFont_ != nullptr ? setFont_(&m_lfResult) : 0;
}

void CTxbAPI::GetAsianFonts(LOGFONTA fonts[3]) const {
    fonts[0] = m_lfSimplified;
    fonts[1] = m_lfTraditional;
    fonts[2] = m_lfHangul;
}

int CTxbAPI::OpenVirtualKeyboard(HWND target, UINT charMessage, UINT closeMessage) {
    if (openKeyboard_ == nullptr) Load(false);
    return openKeyboard_ != nullptr ? openKeyboard_(target, charMessage, closeMessage) : kNotBound;
}

int CTxbAPI::ExitVirtualKeyboard() { return closeKeyboard_ != nullptr ? closeKeyboard_(0) : kNotBound; }

void CTxbAPI::MoveVirtualKeyboard(HWND reference, int position) {
    if (moveKeyboard_ != nullptr) moveKeyboard_(reference, position);
}

// The mode is returned and not kept: the caller has to hold it for StartServer and SaveSettings,
// which take it as an argument. Missing keys give the values a new object starts with.
int CTxbAPI::LoadSettings(const ProfileAccess& p) {
    const int mode = p.getInt(kMultilingualSection, keys::kMultilingualMode, 0);
    m_nLanguage = p.getInt(kMultilingualSection, keys::kLanguage, 0);
    // The learning mode is written but never read back: every start has none.
    m_nLearnMode = 0;
    m_nImageQuality = static_cast<std::int16_t>(p.getInt(kMultilingualSection, "画象品質", 0));
    m_nOutput = static_cast<std::int16_t>(p.getInt(kMultilingualSection, "出力先", 0));
    m_nErrorLevel = static_cast<std::int16_t>(p.getInt(kMultilingualSection, "誤り表示値", 64));
    // strncpy fills the rest with zeros, so nothing of a longer old path remains. The last of the
    // 260 bytes is not written here and ends the string.
    std::strncpy(m_szLearnFile, p.getString(kMultilingualSection, "学習ﾌｧｲﾙ", "").c_str(), sizeof m_szLearnFile - 1);
    copyFace(m_lfResult, p.getString(kMultilingualSection, "ﾌｫﾝﾄ名", kDefaultResultFace));
    m_lfResult.lfHeight = p.getInt(kMultilingualSection, "ﾌｫﾝﾄｻｲｽﾞ", kDefaultFontHeight);
    m_lfResult.lfCharSet = static_cast<BYTE>(p.getInt(kMultilingualSection, "ﾌｫﾝﾄﾀｲﾌﾟ", 0));
    m_nAsianOcrLang = p.getInt(kAsianSection, "AsianOCRLang", 1);
    const struct {
        LOGFONTA* font;
        const char* face;
        const char* size;
        BYTE charset;
    } asian[] = {{&m_lfSimplified, "簡体字フォント名", "簡体字フォントサイズ", kCharsetSimplified},
                 {&m_lfTraditional, "繁体字フォント名", "繁体字フォントサイズ", kCharsetTraditional},
                 {&m_lfHangul, "ハングルフォント名", "ハングルフォントサイズ", kCharsetHangul}};
    // The character set comes from the table, since the profile does not hold it. An empty face
    // lets InitServer choose one, which also replaces the height read here by -19.
    for (const auto& a : asian) {
        copyFace(*a.font, p.getString(kAsianSection, a.face, ""));
        a.font->lfHeight = p.getInt(kAsianSection, a.size, kDefaultFontHeight);
        a.font->lfCharSet = a.charset;
    }
    return mode;
}

// The keys must match those of LoadSettings to the letter, half-width katakana included. The
// library is not asked for its font: the one written is what m_lfResult holds, so a change made in
// the library counts only after GetResultFont has fetched it.
void CTxbAPI::SaveSettings(int engineMode, ProfileAccess& p) const {
    p.writeInt(kMultilingualSection, keys::kMultilingualMode, engineMode);
    p.writeInt(kMultilingualSection, keys::kLanguage, m_nLanguage);
    p.writeInt(kMultilingualSection, "ﾍﾞﾘﾌｧｲ", m_nLearnMode);
    p.writeInt(kMultilingualSection, "画象品質", m_nImageQuality);
    p.writeInt(kMultilingualSection, "出力先", m_nOutput);
    p.writeString(kMultilingualSection, "学習ﾌｧｲﾙ", m_szLearnFile);
    p.writeString(kMultilingualSection, "ﾌｫﾝﾄ名", m_lfResult.lfFaceName);
    p.writeInt(kMultilingualSection, "ﾌｫﾝﾄｻｲｽﾞ", m_lfResult.lfHeight);
    p.writeInt(kMultilingualSection, "ﾌｫﾝﾄﾀｲﾌﾟ", m_lfResult.lfCharSet);
    p.writeInt(kMultilingualSection, "誤り表示値", m_nErrorLevel);
    p.writeInt(kAsianSection, "AsianOCRLang", m_nAsianOcrLang);
    p.writeString(kAsianSection, "簡体字フォント名", m_lfSimplified.lfFaceName);
    p.writeInt(kAsianSection, "簡体字フォントサイズ", m_lfSimplified.lfHeight);
    p.writeString(kAsianSection, "繁体字フォント名", m_lfTraditional.lfFaceName);
    p.writeInt(kAsianSection, "繁体字フォントサイズ", m_lfTraditional.lfHeight);
    p.writeString(kAsianSection, "ハングルフォント名", m_lfHangul.lfFaceName);
    p.writeInt(kAsianSection, "ハングルフォントサイズ", m_lfHangul.lfHeight);
}

}  // namespace varnel::recognition
