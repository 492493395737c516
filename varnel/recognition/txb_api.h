// CTxbAPI: the program's binding of the multilingual recognition library.
// It loads the library from the program's folder by name, binds its entry
// points by ordinal (a missing required one fails the load), wraps them so
// that an unbound entry gives a failure value instead of a call, recognises
// a page's fields through it, and keeps the multilingual and Asian-language
// settings in the settings profile.
#pragma once

#include <cstdint>
#include <string>

#include "gdiobjects.h"                  // for LOGFONTA
#include "recognition/recg_page_info.h"  // for RecgPageInfo
#include "tessoran/tessoran.h"           // for the entry points' types
#include "windef.h"

namespace varnel::recognition {

class CRecognize;
class RecognitionLibrary;

// The settings profile as the bridge reads and writes it.
class ProfileAccess {
public:
    virtual ~ProfileAccess() = default;
    virtual int getInt(const char* section, const char* key, int defaultValue) const = 0;
    virtual void writeInt(const char* section, const char* key, int value) = 0;
    virtual std::string getString(const char* section, const char* key, const char* defaultValue) const = 0;
    virtual void writeString(const char* section, const char* key, const char* value) = 0;
};

inline constexpr char kMultilingualSection[] = "多言語ｵﾌﾟｼｮﾝ";
inline constexpr char kAsianSection[] = "アジア系言語ｵﾌﾟｼｮﾝ";

class CTxbAPI {
public:
    CTxbAPI(CRecognize& driver, RecognitionLibrary& library);
    ~CTxbAPI();
    CTxbAPI(const CTxbAPI&) = delete;
    CTxbAPI& operator=(const CTxbAPI&) = delete;

    // The folder the library is loaded from (the program's folder).
    void setLibraryFolder(std::string folder) { folder_ = std::move(folder); }
    // 1 when loaded with every required entry (skip: 1 at once, for the
    // Asian mode that needs no library); 0 otherwise.
    int Load(bool skip);
    void Unload(int engineMode, ProfileAccess* profile);
    bool moduleLoaded() const { return module_ != nullptr; }

    // Asian: fills each Asian result font that names no face with the
    // display's first regular outline face of its script, and answers 0.
    // Otherwise starts the library's server and hands it the result font.
    int InitServer(HWND window, bool asian, const std::string& userFolder, const std::string& appDataFolder);
    // Load, initialise and hand over the values: the load result.
    int StartServer(int engineMode, HWND window, const std::string& userFolder, const std::string& appDataFolder);
    int TermServer();
    int StartDoc(HWND window);
    int EndDoc();
    int SetParams(HWND window, bool asian);
    int SetImage(const std::uint8_t* bits, int width, int height, int resolution);
    // Recognises the page's fields: the records added, or a value below 1
    // (0 nothing, -1 failure, -2 image too large, 99 stopped).
    int RecognizeFields(HWND view, RecgPageInfo& page, int zoomDivisor, int languageCode, int layoutOption);
    int LayoutIfNeeded(RecgPageInfo& page, int layoutOption);
    int GetResultFont(LOGFONTA& font, int engineMode);
    int SetResultFont(const LOGFONTA& font, int engineMode);
    // The three Asian result fonts: simplified Chinese, traditional Chinese
    // and Hangul, in this order.
    void GetAsianFonts(LOGFONTA fonts[3]) const;
    // 0 when the library's font entry is bound, else -1.
    int IsLoaded() const { return setFont_ != nullptr ? 0 : -1; }
    // The library's virtual keyboard (the library is loaded first when it is
    // not): each key pressed is sent to target as charMessage with its code
    // (0x80..0xFF) in wParam, and closing it sends closeMessage. The
    // library's result (0), or -1 without the library.
    int OpenVirtualKeyboard(HWND target, UINT charMessage, UINT closeMessage);
    // Closes the keyboard without its close message; -1 without the library.
    int ExitVirtualKeyboard();
    // Places the open keyboard against reference's client area: position 0
    // the centre, 1 to 4 the top-left, bottom-left, top-right and
    // bottom-right corners. Nothing without the library.
    void MoveVirtualKeyboard(HWND reference, int position);
    int GetVersion() const { return getVersion_ != nullptr ? getVersion_() : 0; }
    // The library offers neither: they report failure without a call.
    int RecognizeCharacter() const { return 0; }
    int SetAsianLanguage(int) const { return -1; }

    int LoadSettings(const ProfileAccess& profile);
    void SaveSettings(int engineMode, ProfileAccess& profile) const;

    int m_nLanguage = 0;
    std::int16_t m_nLearnMode = 0;
    std::int16_t m_nImageQuality = 0;
    std::int16_t m_nOutput = 0;
    std::int16_t m_nErrorLevel = 64;
    char m_szLearnFile[260] = {};
    LOGFONTA m_lfResult{};
    LOGFONTA m_lfSimplified{};
    LOGFONTA m_lfTraditional{};
    LOGFONTA m_lfHangul{};
    int m_nAsianOcrLang = 1;

private:
    template <class F>
    bool bind(F*& entry, int ordinal);
    void clearEntries();
    LOGFONTA& asianFont();

    CRecognize& driver_;
    RecognitionLibrary& library_;
    std::string folder_;
    HMODULE module_ = nullptr;
    decltype(&Init_TXB_SRV) init_ = nullptr;
    decltype(&Term_TXB_SRV) term_ = nullptr;
    decltype(&Start_TXB_Doc) startDoc_ = nullptr;
    decltype(&End_TXB_Doc) endDoc_ = nullptr;
    decltype(&SetTXBImage) setImage_ = nullptr;
    decltype(&Recg_Fld_TXB) recognize_ = nullptr;
    decltype(&setTXBParam) setParam_ = nullptr;
    decltype(&initVKeyboad) openKeyboard_ = nullptr;
    decltype(&exitVKeyboad) closeKeyboard_ = nullptr;
    decltype(&getTXBFont) getFont_ = nullptr;
    decltype(&setTXBFont) setFont_ = nullptr;
    decltype(&getTXBConfVal) getConfidence_ = nullptr;
    decltype(&setTXBConfVal) setConfidence_ = nullptr;
    decltype(&moveTXBVKeyboad) moveKeyboard_ = nullptr;
    decltype(&getTXBVersion) getVersion_ = nullptr;
};

}  // namespace varnel::recognition
