// HTML and XHTML on the result visitor, one document in Shift-JIS for all
// pages. CXHTMLFile writes XHTML 1.0 Transitional (text areas as paragraphs,
// tables as plain tables); CHTMLFile the same as HTML 4.01 Transitional.
// CXHTMLFileWithStyle (XHTML 1.0 Strict) and CHTMLFileWithStyle keep the page
// layout with elements placed in the page's box and coloured text. Figures, or
// the page image with its text painted out, go beside the document as JPEG.
#pragma once

#include <string>

#include "output/result_picture_helper.h"  // for COcrResultImageHelper
#include "output/result_writer.h"          // for COcrResultStdStream

namespace varnel::writers {

class CXHTMLFile : public COcrResultStdStream, public document::COcrResultImageHelper {
public:
    CXHTMLFile() = default;

    unsigned htmlDpi = 96;       // document pixels per inch
    bool writeFigures = false;   // figures as pictures
    bool writePageImage = false; // the page image behind the text
    std::string title;           // UTF-8; empty: the output path
    // The page's companion file (its auxiliary ruled lines); kept for the page.
    void SetImagePath(const std::string& path) { companionPath_ = path; }

protected:
    void BeginDocument() override;
    void BeginPage() override;
    void WriteTextArea(const OcrResultItem& item) override;
    void BeginTable(int table, int rows, int columns) override;
    void BeginRow(int, int) override { put("<tr>\n"); }
    void WriteCell(const OcrResultItem& item) override;
    void EndRow(int, int) override { put("</tr>\n"); }
    void EndTable(int table) override;
    void WriteImage(const OcrResultItem& item) override;
    void WriteLine(const OcrResultItem&) override {}
    void EndPage() override { put("</div>\n"); }
    void EndDocument() override { put("</body>\n</html>\n"); }
    void EndParagraph(const OcrResultItem& item) override;
    void WritePageImage() override;

    virtual void WriteDocType();
    virtual void WriteTitle();
    virtual void WriteMeta();
    // Unicode text in the file's Shift-JIS, characters outside it as references.
    virtual void WriteText(const std::u16string* text, const std::vector<std::int32_t>* colors);
    virtual int FontSizeFromHeight(int charSize) const;

    // A page-image value in document pixels.
    int scaled(long long v) const;
    void writeImageElement(const std::string& name, long long width, long long height);

    std::string emptyTagEnd = " />";
    // The space of an empty text: a character reference, so that an XML
    // reader needs no DTD to know it.
    std::string emptyText = "&#160;";
    int pageCount = 0;

private:
    std::string companionPath_;
};

class CHTMLFile : public CXHTMLFile {
public:
    CHTMLFile() {
        emptyTagEnd = ">";
        emptyText = "&nbsp;";
    }

protected:
    void WriteDocType() override;
};

class CXHTMLFileWithStyle : public CXHTMLFile {
protected:
    void BeginDocument() override;
    void BeginPage() override;
    void WriteTextArea(const OcrResultItem& item) override;
    void BeginTable(int table, int rows, int columns) override;
    void WriteCell(const OcrResultItem& item) override;
    void EndTable(int table) override;
    void WriteImage(const OcrResultItem& item) override;
    void WriteLine(const OcrResultItem& item) override;
    void EndParagraph(const OcrResultItem&) override {}
    void WritePageImage() override;
    void WriteDocType() override;
    int FontSizeFromHeight(int charSize) const override { return scaled(charSize); }
    // The style that places a box at document pixels of the page.
    std::string placedAt(int left, int top) const;
};

class CHTMLFileWithStyle : public CXHTMLFileWithStyle {
public:
    CHTMLFileWithStyle() {
        emptyTagEnd = ">";
        emptyText = "&nbsp;";
    }

protected:
    void WriteDocType() override;
};

// Colour components as the layout-keeping writers quantise them: 0 stays,
// 1..240 go up to the next multiple of 16, above 240 give 255.
int QuantizeColor(int value);

}  // namespace varnel::writers
