// A work folder with pages that went the whole road: a page image in the
// page store, a recognition result taken by the text document (page text,
// table and area files), the saves over them, and a host that records
// messages and answers questions from a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "document/page_store.h"
#include "document/tests/document_fixture.h"  // for ScratchFolder, RecordingLayoutEngine
#include "document/text_document.h"
#include "document/text_page_store.h"
#include "fld.h"
#include "output/rtf_runs.h"   // for RtfPageText
#include "output/save_commands.h"
#include "output/text_saves.h"

namespace varnel::writers::testing {

using namespace varnel::document;

class ScriptedProgress : public SaveProgress {
public:
    void begin(const std::string& text, const std::string&, int, bool shown) override {
        texts.push_back(text);
        showings.push_back(shown);
    }
    void setLabel(const std::string&) override {}
    void advance(int) override {}
    bool cancelled() override { return ++polls > cancelAfterPolls && cancelAfterPolls >= 0; }
    void end() override {}

    std::vector<std::string> texts;
    std::vector<bool> showings;  // whether each box was shown
    int polls = 0;
    int cancelAfterPolls = -1;  // -1: never
};

class ScriptedHost : public TextDocumentHost, public TextSaveHost {
public:
    explicit ScriptedHost(CDrawListDlg& pages) : pages_(pages) {}
    void showMessage(const std::string& text, MessageIcon) override { messages.push_back(text); }
    void addPageResult(int id) override { pages_.AddPageResult(id); }
    void removePageResult(int id) override { pages_.RemovePageResult(id); }
    OutputOptions outputOptions() const override { return options; }
    void storeOutputOptions(const OutputOptions& o) override { options = o; }
    TextSaveSettings textSaveSettings() const override { return settings; }
    int engineMode() const override { return mode; }
    int recognitionLanguage() const override { return 0; }
    int engineNumber() const override { return 0; }
    Answer ask(const std::string& question, AskStyle style) override {
        questions.push_back(question);
        styles.push_back(style);
        if (answers.empty()) return Answer::kYes;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool chooseSavePath(SaveAsRequest& request) override {
        offered = request.formats;
        proposedName = request.proposedName;
        if (chosenPath.empty()) return false;
        request.path = chosenPath;
        request.kind = chosenKind;
        if (answerDialog) answerDialog(request);
        return true;
    }
    SaveProgress& progress() override { return progressBox; }
    std::string textFolder() const override { return folder; }
    void setTextFolder(const std::string& f) override { folder = f; }
    std::string productText() const override { return "Varnel v.15.0"; }
    PdfPrinterResult printThroughPdfPrinter(const PdfPrinterJob& job) override {
        printJobs.push_back(job);
        return printerResult;
    }

    OutputOptions options;
    std::string proposedName;  // the name the last save dialog was opened with
    // What the user changes in the save dialog besides the path and kind.
    std::function<void(SaveAsRequest&)> answerDialog;
    std::vector<PdfPrinterJob> printJobs;
    PdfPrinterResult printerResult = PdfPrinterResult::kPrinted;
    TextSaveSettings settings;
    int mode = 0;
    std::vector<std::string> messages, questions;
    std::vector<AskStyle> styles;
    std::deque<Answer> answers;
    std::vector<SaveFormatChoice> offered;
    std::string chosenPath, folder;
    int chosenKind = 1;
    ScriptedProgress progressBox;

private:
    CDrawListDlg& pages_;
};

class NullView : public TextView {
public:
    void PageChanged() override { ++changes; }
    void StoreState() override {}
    int changes = 0;
};

// Builds records the way the recognition stage hands them over.
class ResultBuilder {
public:
    // One character (Shift-JIS, one or two bytes) with a new rectangle.
    void character(const std::string& sjis, TextRect rect, std::int32_t color = 0);
    // One character (UTF-8) stored as a recognition engine of the code page
    // (an iconv name) hands it over, with a new rectangle.
    void letter(const std::string& utf8, TextRect rect, std::int32_t color = 0, const char* codePage = "CP932");
    void control(std::uint8_t code, std::int16_t rectIndex = 0, std::int16_t area = 0, std::uint8_t mark = 0);
    // A line of characters (UTF-8) placed left to right from (left, top) in size-pixel boxes.
    void line(const std::string& utf8, int left, int top, int size, std::int32_t color = 0);
    void areaEnd(int area, int row = 0, int column = 0, bool vertical = false);
    // A line as line() places it, its characters in the code page (an iconv
    // name); from the Latin-script engines, with negative rectangle indexes.
    void lineIn(const char* codePage, const std::string& utf8, int left, int top, int size, bool latinEngine = false);

    std::vector<TextChar> records;
    std::vector<TextRect> rects{TextRect{0, 0, 0, 0}};
};

// A hand-built page's characters as the page result reads them (the texts and
// font heights the writers take), under the header a stored page of its set
// has: that set for its display fonts, Western for the Latin-script engines.
void readAsStored(rtf::RtfPageText& text);

// Field lists as the layout engine hands them over: circular, with a head.
class FieldBuilder {
public:
    Fld* list();
    Fld& add(Fld* head, char classCode, int left, int top, int right, int bottom);
    Fld& cell(Fld& table, int row, int column, int left, int top, int width, int height);

private:
    std::deque<Fld> fields_;
};

// The fixture page (1000 x 800 pixels at 200 dpi): a text area of two lines
// "ABC,D" and "日本語", a 2 x 2 table (x | y"z / 1,5 | empty) and a figure.
class SavedPagesTest : public ::testing::Test {
protected:
    SavedPagesTest();
    // Adds a page with an image and takes the fixture result for it.
    int addFixturePage(const std::string& source);
    // Marks the first area of text page number as a heading.
    void markFirstAreaAsHeading(int number);
    // With an image, the page is a colour page showing it.
    int addPageWithResult(const std::string& source, const ResultBuilder& result, Fld* fields,
                          const document::PackedDib* colourImage = nullptr);
    // A white colour page image (the fixture's size) with rectangles painted in colours (0xRRGGBB).
    struct PaintedRect {
        TextRect rect;
        std::uint32_t rgb;
    };
    static document::PackedDib colourPage(std::initializer_list<PaintedRect> painted);
    // A two-page spread: a text column on each side of a wide empty band
    // (the gutter at x = 500 of the 1000-pixel page), "左頁" and "右頁".
    void addSpreadPage();
    // A page of four text areas, each in another code page: Japanese (the
    // page's own), Chinese and Korean (their areas' languages) and accented
    // French from the Latin-script engines; its texts in reading order.
    static const std::vector<std::u16string> kMultilingualTexts;
    void addMultilingualPage();
    PageSelection allPages();
    std::string out(const std::string& name) const { return folder.file("out/" + name); }

    document::testing::ScratchFolder folder;
    document::testing::RecordingLayoutEngine engine;
    CDrawListDlg pages{folder.path(), engine};
    ScriptedHost host{pages};
    CTextPage textPages{pages, host};
    NullView view;
    COcrTxDoc doc{host, pages, textPages, engine};
    TextSaveDispatcher saves{doc, pages, textPages, host};
    SaveCommands commands{saves};
    FieldBuilder fields;
};

std::string readText(const std::string& path);
std::string sjis(const std::string& utf8);
// UTF-8 text in a code page (an iconv name).
std::string inCodePage(const char* codePage, const std::string& utf8);
// Runs a shell command; its standard output, and its exit code in status.
std::string run(const std::string& command, int& status);

}  // namespace varnel::writers::testing
