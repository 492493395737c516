// The object another program drives the running program through: it reads
// pages, recognises them, hands back the recognised text (whole, line by
// line, character rectangles, table cells) and saves results, by the same
// routines the menu commands use. Every member answers a 16-bit result: 0
// success, -1 failure, or the further codes each member lists; a member
// whose window, document or page is missing answers its failure value.
//
// The line table, the character snapshot and the table model are taken by
// SetupTextLineInfo, SetupResultRect and SetupCellinfo from the current page
// and kept until the next set-up call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/table_file.h"          // for FltAreaRecord
#include "document/text_page_file.h"      // for TextPageHeader
#include "recognition/template_names.h"  // for TemplateName
#include "textchar.h"                      // for TextChar, TextRect

namespace varnel {

class AutomationFrame;
class CVnlOcrApp;
class FrameContext;
namespace document {
class CTableFld;
}
namespace picture {
class COcrDwView;
}
namespace text {
class CChildFrameText;
}

// Results of the set-up of the line table.
enum LineSetupResult : int {
    kLineSetupNoText = -3,        // the current page has no recognised text
    kLineSetupNoLines = -2,
    kLineSetupOutOfMemory = -99,
    kLineSetupMismatch = -100,    // the line starts found differ from the lines counted
};

// Answers of the character and line members.
inline constexpr int kMemberFailed = -1;

// The attribute groups of the area properties (Form, LetterDirection,
// InsertCRMode, BlancOutMode, Rubi).
enum class AreaAttributeGroup { kAreaType, kColumns, kLineFeed, kBlanks, kRuby };
enum RectEdge : int { kEdgeLeft, kEdgeTop, kEdgeRight, kEdgeBottom };
inline constexpr int kLineStartTooFar = -2;  // CurTextSize: the line starts past a 16-bit position

class AutomationObject {
public:
    // context and frame are the main window's, for the object's lifetime.
    AutomationObject(CVnlOcrApp& app, FrameContext& context, AutomationFrame& frame);
    ~AutomationObject();
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    // Start and end of a client's work (-1 outside automation mode).
    int OcrInit();
    int OcrTerminate();
    bool initialised() const { return m_initialised; }

    // Input: the file's pages added (kind 1-4 an image; any other kind by
    // the file's extension: images, PDF, DocuWorks); 0 done, -1 otherwise.
    // pass -99 posts the open command and answers 0 at once (the client
    // polls UserState); an empty path opens the open dialog.
    int OcrFileReadEx(const std::string& path, int kind, int progress, int pass);
    // An OCR work file: 0 read, 1 page store full or stopped, 2 failed, 4 nothing new.
    int ReadOCRFile(const std::string& path, int flag);
    // Scans pages from the chosen scanner: 0 when pages were scanned, -1
    // otherwise. The pass value chose whether the scanner driver showed its
    // own dialog; the scanners reached here have none, so it changes nothing.
    int OcrScanEx(int pass);
    // Posts the scanner choice (or the operation settings) command and answers 0.
    int PostStatusCommand(unsigned command);

    // Layout and recognition of the selected (or all) pages.
    int OcrLayout();
    int OcrRecognize(bool allPages);
    // The whole-text analysis of the shown text: 0, or -1 when it did not run.
    int OcrAnalize();

    // The recognised text of the current page, lines ended by CR LF (UTF-8).
    std::string OcrGetResult();
    int SetupTextLineInfo();
    int curTextLine() const { return m_curTextLine; }
    void setCurTextLine(int line);
    int CurTextSize() const;
    std::string CurTextString() const;
    int GetTablelineIndex(int table) const;
    int SetupResultRect();
    // The n-th character's rectangle (marks skipped): 1, or -1 without snapshot.
    int GetResultCharRect(int n, TextRect& rect) const;

    // Tables of the current page, cell by cell.
    int SetupCellinfo();
    int tableNum() const { return m_tableNum; }
    int curTable() const { return m_curTable; }
    void setCurTable(int table);
    int rowNum() const { return m_rowNum; }
    int colNum() const { return m_colNum; }
    int curRow() const { return m_curRow; }
    void setCurRow(int row) { m_curRow = row; }
    int curColm() const { return m_curColm; }
    void setCurColm(int column) { m_curColm = column; }
    // Border style (0-4) of a side of the current cell (document::BorderSide).
    int CellBorder(int side) const;
    // Columns and rows the current cell spans: 1 for a plain cell, the
    // range for the top-left cell of merged ones, 0 for the cells it covers
    // and without table model.
    int CellWidth() const { return cellSpan(true); }
    int CellHeight() const { return cellSpan(false); }

    // Saves of the current page's (or all pages') result in an output type:
    // 0 saved, -1 not (the result is declared Boolean: False after success).
    int OcrOutputFile(int kind, const std::string& path);
    int OcrOutputFileAll(int kind, const std::string& path);
    // The current page's result on the clipboard: kind 1 the shown text,
    // 2 layout-keeping RTF, 6 an Excel (BIFF8) workbook; 0, or -1 without
    // text window, for a failed write or another kind.
    int CopyResult(int kind);
    // The replace list over the whole shown text: 0, or -1 when the active
    // window does not show the text.
    int ReplaceText();

    // The page shown and the page store.
    int DrawWidth() const;
    int DrawHeight() const;
    int DrawDpi() const;
    int TextPageNum() const;
    int CurTextPage() const;
    void SetCurTextPage(int number);
    int DrawActiveId() const;
    void SetDrawActiveId(int pageId);
    int TWndNum() const;

    // The window and its menus.
    int windowVisible() const { return m_windowVisible; }
    void SetWindowVisible(int visible);
    // 1 the menus work, 0 they are off while the client works; false
    // (nothing changed) for another value.
    int enableMenu() const { return m_enableMenu; }
    bool SetEnableMenu(int enable);
    int showCancel() const { return m_showCancel; }
    void setShowCancel(int value) { m_showCancel = value != 0 ? 1 : 0; }
    int rtFormat() const { return m_rtFormat; }
    void setRtFormat(int value) { m_rtFormat = value; }
    // The main frame's operation status; setting -101 adds the user edit
    // mode's paste and cancel items to the first menu, -102 takes both out,
    // any other value becomes the status.
    int UserState() const;
    void SetUserState(int state);
    // The user edit mode: the user works in the program until they choose
    // "貼付け(&B)" or "キャンセル(&C)" (or the client sets the status to 1 or
    // -1). Begin answers -1 outside automation mode (nothing begins), else 0
    // with the status 0 and both items added; the caller answers the client
    // once UserEditDone, after EndUserEditMode took the paste item out again
    // (the cancel item stays until the status is set to -102).
    int BeginUserEditMode();
    bool UserEditDone() const;
    void EndUserEditMode();
    int ShowMessage() const;
    void SetShowMessage(int show);

    // The recognition language of new areas (or of the selected areas): 0
    // Japanese, 1 English, 2 Japanese with European words, 3-13 the European
    // languages of the menus, 14 for any of the further European languages
    // (set as 14-57), 201-203 simplified Chinese, traditional Chinese,
    // Hangul (the Asian-language engine mode); -1 for another language.
    int Language() const;
    // What became of a new value; name and model tell which language could
    // not be set (UTF-8, and Tesseract's model name or empty).
    struct LanguageChange {
        enum Result {
            kChanged,
            kNotListed,     // no language has the value: the setting stays
            kNoEngine,      // no engine reads the language
            kNotInstalled,  // the model that reads it is not installed
            kRefused,       // the engine mode cannot change while pages have results
        } result;
        std::string name;
        std::string model;
    };
    LanguageChange SetLanguage(int value);

    // Templates: the choice for the next layouts (see
    // AutomationFrame::setLayoutTemplate), what the last
    // template step of a layout left (0 when none ran), and the list of the
    // template folder's templates: InitTemplateNameList reads it and answers
    // its count; GetTemplateName gives the name and number at an index, or
    // "" and -1 past its end.
    int SetLayoutTemplate(int mode, const std::string& name);
    int GetLayoutTemplateLastError() const;
    int InitTemplateNameList();
    std::string GetTemplateName(int index, int& number) const;

    // An on/off setting of the "Settings" section: 0 or 1. The setters
    // below answer false for a value outside their list or range, which
    // changes nothing.
    int Switch(const char* key) const;
    bool SetSwitch(const char* key, int value);

    // Settings of the settings sheets, read and written in the session's
    // profile. A numbered option of
    // "処理選択" and a number of "認識条件" take values from lowest to
    // highest and refuse others.
    int ProcessOption(int position) const;
    bool SetProcessOption(int position, int value, int lowest, int highest);
    int RecognitionSetting(const char* key) const;
    bool SetRecognitionSetting(const char* key, int value, int lowest, int highest);
    // RTF output with ruled lines or with images: 0 or 1.
    int RtfOption(bool ruledLines) const;
    bool SetRtfOption(bool ruledLines, int value);
    // The resolution of images that carry none, 200 to 600.
    int DefaultDpi() const;
    bool SetDefaultDpi(int dpi);
    // The kind of ruby characters, 1 kana, 2 hiragana, 3 katakana.
    int RubyCharKind() const;
    bool SetRubyCharKind(int kind);
    // 0, 1 or 2.
    int conv2SingleByteChar() const { return m_conv2SingleByteChar; }
    bool setConv2SingleByteChar(int value);
    std::string ReplaceListFile() const;
    void SetReplaceListFile(const std::string& path);
    // The learning dictionary in use; a new path opens that dictionary.
    std::string UserPatternFile() const;
    void SetUserPatternFile(const std::string& path);
    void SetTemplateDir(const std::string& folder);
    // The picture window's zoom divisor (1-6, 8, 12, 16).
    int DispScale() const;
    bool SetDispScale(int divisor);

    // Attributes of the selected area (or of new areas without picture
    // window), set by the attribute commands: the value is the command's
    // position in its group (see AreaAttributeGroup); -1 for another command.
    // A value past the group is refused (ruby: 0 keeps the ruby, 1 deletes
    // it, 2 inserts it into the text).
    int AreaAttribute(AreaAttributeGroup group) const;
    bool SetAreaAttribute(AreaAttributeGroup group, int value);
    // A data-delimiting flag (recognition::DelimitingFlag) of the selected
    // areas or of new areas: 0 or 1 (-1 without the recognition workspace).
    int DelimitingFlag(int flag) const;
    bool SetDelimitingFlag(int flag, int value);
    // The character-kind mask of the selected area (of new areas without
    // picture window); any value is taken.
    int CharAttr() const;
    void SetCharAttr(int value);

    // Areas of the current page in the picture window (-1 without it).
    int RcgNum() const;
    int RcgActiveId() const;
    // 0 selects none, n the n-th area; negative numbers are refused.
    bool SetRcgActiveId(int number);
    // An edge of the selected area in image pixels (RectEdge); a new value
    // moves that edge.
    int RcgEdge(int edge) const;
    void SetRcgEdge(int edge, int value);
    // 0 added or moved, -1 for an empty rectangle or without picture window,
    // -2 for a rectangle outside the image.
    int AddField(const TextRect& rect);
    int ModifyField(const TextRect& rect);
    int DeleteField();
    int DeleteAllField();

    // The page image: turned by 90, 180 or 270 degrees, straightened,
    // cleaned of specks (size choice 1 automatic, 2-4 small to large),
    // saved in an image format code; 0 done, -1 otherwise. RotateImage(0)
    // turns the page upright by its read orientation and answers the turn
    // made (-1 undecided or without picture window).
    int RotateImage(int angle);
    int SkewImage();
    int RemoveNoise(int sizeChoice);
    int OcrSaveImage(int formatCode, const std::string& path);
    // The layout library's image of the shown page, the same way.
    int OcrSaveLayoutImage(int formatCode, const std::string& path);
    // The current page (asked first when confirm), or every page, goes.
    int DeleteImage(bool confirm);
    int DeleteAllImage();
    // The recognition results of all pages go: 0, or -1 when there were none.
    int DeleteTextWnd();

    // The profile and the folders.
    int SaveUserSetting(const std::string& section, const std::string& key, const std::string& value);
    std::string LoadUserSetting(const std::string& section, const std::string& key, const std::string& fallback);
    std::string GetWorkFolder() const;
    std::string TemplateDir() const;

    // Ends the program for the client: nothing is asked, the pages go.
    void OcrExitApp();

private:
    // The picture window's view of the current page; null without it.
    picture::COcrDwView* pictureView() const;
    bool hasPages() const;
    // The text window when it is the active window; null otherwise.
    text::CChildFrameText* activeTextWindow() const;
    int cellSpan(bool columns) const;
    // The current page's number among the text pages after the text
    // window's edits are stored; 0 when it has no result.
    int currentResultNumber() const;
    // Takes the current page's records into the snapshot with their header
    // and areas (and its rectangles when withRects); false when it has none.
    bool takePageSnapshot(bool withRects);
    void bringForward();

    CVnlOcrApp& m_app;
    FrameContext& m_context;
    AutomationFrame& m_frame;
    bool m_initialised = false;
    int m_windowVisible = 0;
    int m_enableMenu = 1;
    int m_showCancel = 1;
    int m_rtFormat = 0;
    int m_conv2SingleByteChar = 0;
    int m_rtfRuledLines = -1;  // the last values written to the RTF options
    int m_rtfImages = -1;

    std::vector<TextChar> m_chars;       // the character snapshot
    std::vector<TextRect> m_rects;       // its rectangles
    document::TextPageHeader m_header{};            // its header and areas, for
    std::vector<document::FltAreaRecord> m_areas;   // the code pages of its characters
    std::vector<int> m_lineStarts;       // 0-based record positions
    int m_lineCount = -1;
    int m_curTextLine = 0;

    std::vector<recognition::TemplateName> m_templateNames;

    std::unique_ptr<document::CTableFld> m_table;
    int m_tableNum = 0;
    int m_curTable = 0;
    int m_rowNum = 0;
    int m_colNum = 0;
    int m_curRow = 0;
    int m_curColm = 0;
};

}  // namespace varnel
