// What the recognition driver asks of the layout library and the Japanese
// engine, as one small interface, and the program's binding of it to the
// real libraries. The binding also answers the page and document model's
// layout-engine questions (field files, page image hand-over, the current
// layout), so that the whole program talks to one object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/layout_engine.h"  // for document::LayoutEngine, SeparatorRecord
#include "textchar.h"                // for TextChar
#include "windef.h"                  // for HWND, RECT

struct Fld;
struct FldAttr;
struct GetRecgParam;

namespace varnel::recognition {

enum class TemplateOperation;  // recognize.h

class RecognitionLibrary {
public:
    virtual ~RecognitionLibrary() = default;

    // Engine options, kept by the engines until changed.
    virtual int setEngineKind(int kind) = 0;
    virtual int setLowQualityRecog(int on) = 0;
    // Slanted lines are read again upright ("SlantRecog").
    virtual int setObliqueRecog(int on) = 0;
    // Captions merged with the figures or charts they belong to ("LayoutCaptionMerge").
    virtual int setCaptionMerge(int on) = 0;
    // The kana kinds ruby lines are read with (the engines' kind flags:
    // hiragana, katakana or both); the kinds kept.
    virtual int setRubyCharKind(int kinds) = 0;
    virtual int setRejectLevel(unsigned level) = 0;
    // The Asian-language engine's language (0 off, 100, 200, 300); 1 when taken.
    virtual int setGbkLanguage(int language) = 0;
    // Lays out the areas of *fields that still need it (all of the page when
    // *fields is null); non-zero when fields were laid out.
    virtual int getLayout(HWND window, const FldAttr* newAreaAttributes, Fld** fields, const char* templateFolder,
                          int templateIndex, int layoutOption) = 0;
    // Recognises the laid-out fields into the request's buffers: 0, 99
    // stopped by the user, -2 image too large, other values failure.
    // dib (may be null) is the source of the letter colours.
    virtual int getRecg(HWND window, const document::PackedDib* dib, int zoomDivisor, GetRecgParam* request,
                        int classifyTypeface) = 0;
    // Makes the page image the library's current page (shown again, not new)
    // and finds its ruled lines. The library may change the image.
    virtual int setPageImage(document::PackedDib& dib, int binarizeMode, int extractInverted, int extractPhoto) = 0;
    // Frees an area list the program holds; the pointer becomes null.
    virtual void freeAreas(Fld** fields) = 0;
    // Frees the page's layout, the library's result with the program's area
    // list (the pointer becomes null), so that the page is laid out afresh.
    virtual void freeLayout(Fld** fields) = 0;
    // The current page's ruled lines in the library's own records; empty
    // when it has none. setRuledLines puts such records in their place
    // (empty: the page has none), for the next layout.
    virtual std::vector<std::uint8_t> ruledLines() = 0;
    virtual void setRuledLines(const std::vector<std::uint8_t>& records) = 0;
    // The library's current laid-out fields and its 1-bit page, or null.
    virtual Fld* laidOutFields() = 0;
    virtual CPICT_INFO* layoutPageImage() = 0;
    // One character box of a 1-bit image (rows of widthInBits / 8 bytes):
    // up to limit candidate codes, by the Asian-language engine or by the
    // Japanese one (with a character-kind restriction when kinds is not 0).
    // The number of codes; 0 when nothing was read or no engine is there.
    virtual int recognizeCharacterBits(const std::uint8_t* bits, int widthInBits, int height, const RECT& box,
                                       std::uint16_t* codes, int kinds, int limit, bool asian) = 0;
    // Page templates of the store in templateFolder: matching the page
    // against the store, or reading template index, into *fields; 0 when a
    // template was applied (*slot names it), else the library's failure code
    // with the fields left alone.
    virtual int matchTemplateAuto(HWND window, Fld** fields, const char* templateFolder, std::int16_t* slot) = 0;
    virtual int readTemplate(HWND window, Fld** fields, const char* templateFolder, int templateIndex,
                             std::int16_t* slot) = 0;
    // The template dialog over window in one of its operations. Register:
    // the page's areas, 0 registered; read and match: the template onto
    // *fields, slot + 1 (0 confirmed without one), or with fields null kept
    // by the library to be read in; modify 0, delete 1 on OK; browse: the
    // slot of the template chosen. -1 cancelled.
    // templateFolder then holds the folder the dialog ended in.
    virtual int templateDialog(TemplateOperation operation, HWND window, Fld** fields,
                               std::string& templateFolder) = 0;
    // Ends the read-in of the template kept by a read or match: accepted,
    // its fields (where they were moved) in place of *fields, slot + 1 (0
    // with none kept), and templateFolder the dialog's folder; otherwise the
    // template is dropped, -1.
    virtual int endTemplateReadIn(bool accepted, Fld** fields, std::string& templateFolder) = 0;
    // The export dialog over window starting at templateFolder: 1 exported, 0 not.
    virtual int exportTemplates(HWND window, const std::string& templateFolder) = 0;
};

// The real libraries. open() initialises the engines once; every call before
// it (or after it failed) reports failure rather than running on an engine
// that is not there.
class OstraneLibrary : public RecognitionLibrary, public document::LayoutEngine {
public:
    OstraneLibrary() = default;
    ~OstraneLibrary() override;
    OstraneLibrary(const OstraneLibrary&) = delete;
    OstraneLibrary& operator=(const OstraneLibrary&) = delete;

    // Where the user's character-kind tables are listed (their index
    // file), asked when the engines open: the layout library keeps it for
    // the kind dialogs of areas, which list those tables.
    void setCharKindIndexSource(std::function<std::string()> source) { charKindIndex_ = std::move(source); }
    // Opens the engines (their data sits beside the layout library). True
    // when they are open; the first failure is kept and not retried.
    bool open();
    bool isOpen() const { return state_ == State::kOpen; }

    int setEngineKind(int kind) override;
    int setLowQualityRecog(int on) override;
    int setObliqueRecog(int on) override;
    int setCaptionMerge(int on) override;
    int setRubyCharKind(int kinds) override;
    int setRejectLevel(unsigned level) override;
    int setGbkLanguage(int language) override;
    int getLayout(HWND window, const FldAttr* newAreaAttributes, Fld** fields, const char* templateFolder,
                  int templateIndex, int layoutOption) override;
    int getRecg(HWND window, const document::PackedDib* dib, int zoomDivisor, GetRecgParam* request,
                int classifyTypeface) override;
    int setPageImage(document::PackedDib& dib, int binarizeMode, int extractInverted, int extractPhoto) override;
    // Cleans specks of up to size pixels from the 1-bit page the library
    // holds and from dib with it, in rect or everywhere; 1 when done.
    int removeNoise(document::PackedDib& dib, int size, const RECT* rect);
    // Turns (kinds 2, 3, 4) or straightens (5 to 9) picture and the
    // library's page together (RotateImage), with the areas' attributes
    // (null: the library's own); 0 done, -1 not done (nothing measured, a
    // skew beyond its limit), -111 out of memory. angle receives the turn.
    int rotateImage(int kind, CPICT_INFO* picture, const FldAttr* attributes, const RECT* rect, int splitX,
                    int* angle);
    // The counter-clockwise turn (0, 90, 180, 270) that makes the library's
    // page upright, or -1 when undecided.
    int pageOrientation();
    // Lays out and reads picture (1, 4, 8 or 24 bits) on its own, leaving the
    // library's page alone: its text records, line ends as line feeds.
    // 0 done, else the library's failure (-1 for another depth or without
    // engines, -111 out of memory).
    int instantRecognize(CPICT_INFO& picture, const FldAttr& attributes, std::vector<TextChar>& text);
    // Finds the ruled lines of the library's page, so that its ruled tables
    // are laid out as tables.
    void findRuledLines();
    void freeAreas(Fld** fields) override;
    void freeLayout(Fld** fields) override;
    std::vector<std::uint8_t> ruledLines() override;
    void setRuledLines(const std::vector<std::uint8_t>& records) override;
    Fld* laidOutFields() override { return currentFields(); }
    CPICT_INFO* layoutPageImage() override { return layoutImage(); }
    int recognizeCharacterBits(const std::uint8_t* bits, int widthInBits, int height, const RECT& box,
                               std::uint16_t* codes, int kinds, int limit, bool asian) override;
    int matchTemplateAuto(HWND window, Fld** fields, const char* templateFolder, std::int16_t* slot) override;
    int readTemplate(HWND window, Fld** fields, const char* templateFolder, int templateIndex,
                     std::int16_t* slot) override;
    int templateDialog(TemplateOperation operation, HWND window, Fld** fields,
                       std::string& templateFolder) override;
    int exportTemplates(HWND window, const std::string& templateFolder) override;
    int endTemplateReadIn(bool accepted, Fld** fields, std::string& templateFolder) override;

    int saveFields(const char* path, const Fld* areas, const char* templateName,
                   std::int16_t templateIndex) override;
    int loadFields(const char* path, Fld** areas, int withResult, char* nameBuffer, int nameCapacity,
                   std::int16_t* templateIndex) override;
    int setLayoutImage(document::PackedDib& dib, int operation, int binarizeMode, int conversionFlag, int distortion,
                       int extractInverted, int extractPhoto, int blur) override;
    int setLayoutImageEx(document::PackedDib& dib, int* resolution, int* width, int* height, int operation, int binarizeMode,
                         int conversionFlag, int normalize, int distortion, int extractInverted, int extractPhoto,
                         int blur) override;
    CPICT_INFO* layoutImage() override;
    Fld* currentFields() override;
    std::vector<document::SeparatorRecord> separatorInfo() override;
    std::vector<document::SeparatorRecord> leftOutSeparators() override;

private:
    enum class State { kClosed, kOpen, kFailed };
    State state_ = State::kClosed;
    std::function<std::string()> charKindIndex_;
};

}  // namespace varnel::recognition
