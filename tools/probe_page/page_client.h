// The program's side of the layout library: loads it from a folder, binds
// its exports by ordinal, hands it a page bitmap in global memory, lays the
// page out and reads the recognised text back. Shared by the page probe and
// the library's interface test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cpict_info.h"
#include "ostrane/ostrane.h"  // for the exports' function types (the library itself is loaded, not linked)
#include "windef.h"

namespace probe_page {

struct LineBox {
    int left, top, right, bottom;
    bool ruby;  // a line of readings set over or beside a text line
};

class OstraneClient {
public:
    OstraneClient() = default;
    // Closes the engines and unloads the library.
    ~OstraneClient();
    OstraneClient(const OstraneClient&) = delete;
    OstraneClient& operator=(const OstraneClient&) = delete;

    // Loads folder/ostrane.dll, binds every export used here by its ordinal
    // and opens the engines. False with a message in error().
    bool open(const std::string& folder);
    // Sets the page: 1-bit images as a 1-bit bitmap, others as 24 bits;
    // photographed: a camera page, straightened by the library first
    // (distortion mode 1). Returns SetLayoutImageEx's result.
    int setPage(const CPICT_INFO& image, bool photographed = false);
    // How many times larger than the image given to setPage the library's
    // page is (it enlarges pages of low effective resolution).
    double pageScaleX() const { return scaleX_; }
    double pageScaleY() const { return scaleY_; }
    // Lays the whole page out with the language code (2001..2003: the
    // Asian-language engine in that language); with ruledLines the
    // page's ruled lines are found first (GetLines), so that its tables are
    // laid out as tables. Returns GetLayout's result, -111 when the ruled
    // lines cannot be found, or -1 when the GBK language is refused.
    // With detectLatin (Japanese only) the layout tells the page's Latin
    // areas by their script and reads the others as Japanese with European
    // words, as the program's default language (Japanese with English mixed
    // in) does.
    int layout(int language, bool ruledLines = false, bool detectLatin = false);
    // The boxes of the text lines of the laid-out fields, in reading order,
    // in the coordinates of the image given to setPage.
    std::vector<LineBox> lineBoxes() const;
    // Recognises the laid-out page; the text in UTF-8 in reading order, its
    // codes read as the program's text page reads them (the Western single
    // bytes of English fields on a Japanese page included).
    // englishEngine: languages 1..2000 go to the English engine even where
    // the multilingual server is bound (the program's English-engine setting).
    // Returns GetRecg's result.
    int recognise(std::string& text, bool englishEngine = false);
    // Recognises the laid-out page with colourPage as the source of letter
    // colours; each character (UTF-8) with its record's letter colour.
    struct ColouredChar {
        std::string text;
        std::int32_t letterColor;
    };
    int recogniseColours(const CPICT_INFO& colourPage, std::vector<ColouredChar>& chars);
    // Recognises image on its own (InstantRecognize: its own straightening,
    // ruled lines and layout, the page set by setPage untouched) with the
    // language code; the text in UTF-8 in reading order. Returns
    // InstantRecognize's result, or -111 when the buffers cannot be made.
    int recogniseInstantly(const CPICT_INFO& image, int language, std::string& text);
    // The laid-out areas (the program's area list).
    const Fld* areas() const { return areas_; }
    const std::string& error() const { return error_; }

private:
    template <class F>
    bool bind(F*& function, int ordinal);
    // GetRecg with bitmap as the colour source; visit sees every record.
    template <class Visit>
    int runGetRecg(HGLOBAL bitmap, bool englishEngine, Visit visit);

    HMODULE module_ = nullptr;
    Fld* areas_ = nullptr;
    std::string error_;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    int language_ = 0;  // of the last layout
    // Typed from the library's own declarations: a call through a pointer of
    // another function type is undefined, even where the arguments agree.
    decltype(&ShowMessage) showMessage_ = nullptr;
    decltype(&initLayoutParam) initLayoutParam_ = nullptr;
    decltype(&PostLayout) postLayout_ = nullptr;
    decltype(&SetLayoutImageEx) setLayoutImageEx_ = nullptr;
    decltype(&GetLayout) getLayout_ = nullptr;
    decltype(&GetLines) getLines_ = nullptr;
    decltype(&getRcgS_fld) getLaidOutFields_ = nullptr;
    decltype(&free_userfld_all) freeAreas_ = nullptr;
    decltype(&GetRecg) getRecg_ = nullptr;
    decltype(&InstantRecognize) instantRecognize_ = nullptr;
    decltype(&SetGBKLang) setGbkLang_ = nullptr;
};

// A packed DIB (information header, colour table, bottom-up rows) of the
// image in a new movable block: 1-bit images as 1 bit, others as 24 bits.
HGLOBAL packedDibOf(const CPICT_INFO& image);

}  // namespace probe_page
