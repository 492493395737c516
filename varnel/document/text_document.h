// The text document: the recognised text of the page that the text window
// shows, as TextChar records with their character rectangles. Every other
// page's text stays in its page text file in the text-page store. The
// document takes a page's recognition result (new, overwriting or appended)
// and writes the shown page back to its text file; the saves to the user's
// files are the output layer's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "doctemplate.h"                  // for CDocument, the base class
#include "document/text_document_host.h"  // for TextDocumentHost
#include "document/text_page_file.h"      // for TextPageHeader, ZoneRectRecord
#include "textchar.h"                     // for TextChar, TextRect

namespace varnel::document {

class CDrawListDlg;
class CTextPage;
class LayoutEngine;
struct FltAreaRecord;

// How a result enters its page.
enum InsertMode : int { kInsertNewPage = 0, kInsertOverwrite = 1, kInsertAppend = 2 };

// The text view as the document needs it: it shows the document's page and
// redraws when told.
class TextView {
public:
    virtual ~TextView() = default;
    virtual void PageChanged() = 0;
    // Before the page is written: the view's editing state goes into the header.
    virtual void StoreState() = 0;
};

class COcrTxDoc : public CDocument {
public:
    COcrTxDoc(TextDocumentHost& host, CDrawListDlg& pages, CTextPage& textPages, LayoutEngine& engine);
    COcrTxDoc(const COcrTxDoc&) = delete;
    COcrTxDoc& operator=(const COcrTxDoc&) = delete;

    void AttachView(TextView* view) { view_ = view; }
    TextView* attachedView() const { return view_; }
    BOOL OnNewDocument() override;
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified) { modified_ = modified; }

    std::span<const TextChar> records() const { return records_; }
    std::span<const TextRect> charRects() const { return rects_; }
    const TextPageHeader& header() const { return header_; }
    int recordCount() const { return static_cast<int>(records_.size()); }
    int charRectCount() const { return static_cast<int>(rects_.size()); }
    // The text view edits the shown page in place.
    std::vector<TextChar>& editableRecords() { return records_; }
    TextPageHeader& editableHeader() { return header_; }
    // Saves the shown page and loads text page number; 0 when it is out of range.
    int ChangeCurrentTextPage(int number);

    // Takes a page's result: text holds n records (no end record), rects the
    // page's rectangles with the placeholder first, zones its figure and
    // automatic zones. 1 when the page text file was written.
    int InsertRecognitionResult(std::span<const TextChar> text, std::span<const TextRect> rects, int pageId,
                                std::span<const ZoneRectRecord> zones, int language, int resolution, int mode,
                                const std::vector<std::int16_t>* values = nullptr);
    int AppendCharRects(std::span<const TextRect> rects, int mode);
    // One more rectangle for an edited character: its index.
    int AddCharRect(const TextRect& rect);

    // The text pages of a restored work state: the count, and the current
    // page shown.
    void OpenRestoredTextPages(int count, int current);
    // A page's records (0: the current page) for the automation interface:
    // the record count, -1 for no such page, 0 when it cannot be read. The
    // form with rectangles succeeds only for a page that has some.
    int LoadTextPageRecords(std::vector<TextChar>& records, int number);
    int LoadTextPageWithRects(std::vector<TextChar>& records, std::vector<TextRect>& rects,
                              std::vector<std::int16_t>& values, int number);
    // The x position of the gutter of a two-page spread from the page's
    // table file, or 0 when the widest empty band is not in the middle third.
    int FindColumnGutter(const std::string& tableFilePath) const;
    // The same from the table file's areas.
    int FindColumnGutter(std::span<const FltAreaRecord> areas) const;

    // The current page's texts for reading aloud: one entry per text area,
    // end paragraph and table cell, with its language (1033 English, 1041
    // Japanese). False when the page cannot be read.
    struct SpokenText {
        std::u16string text;  // line feeds removed, a space behind
        int languageId;
    };
    bool GetPageTextForSpeech(std::vector<SpokenText>& out);
    // Writes the shown page back to its text file before pages are read;
    // the store's result, 1 when there is no page to write.
    int SavePageText();

private:
    int loadPage(std::vector<TextChar>& records, std::vector<TextRect>* rects, std::vector<std::int16_t>* values,
                 int number);
    void message(const std::string& text, MessageIcon icon) { host_.showMessage(text, icon); }

    TextDocumentHost& host_;
    CDrawListDlg& pages_;
    CTextPage& textPages_;
    LayoutEngine& engine_;
    TextView* view_ = nullptr;
    bool modified_ = false;

    TextPageHeader header_{};
    std::vector<TextChar> records_;
    std::vector<TextRect> rects_;
};

// Number of leading rectangles in use: the first from 1 whose bottom is 0 or
// less ends them; rectangle 0 always counts. 0 for no rectangles.
int CountCharRects(std::span<const TextRect> rects);

}  // namespace varnel::document
