// The flowing RTF writer: each page is cut into sections (one per text area,
// split further where the character height changes, one per table); text
// sections become one-column RTF sections whose lines run on as paragraphs,
// tables RTF tables, figure areas pictures after the page's text. A page
// where vertical text dominates is written in sections with top-to-bottom
// text flow. CRtfConvertTaro is the variant handed to the Ichitaro word
// processor: paper only once, every section horizontal, no pictures.
// CRtfConvertFwdToWord is the one handed to Word by the Word transfer: as
// the Ichitaro one, but with pictures, all text at 10.5 points, and a page's
// items as paragraph groups of one section.
#pragma once

#include <string>
#include <vector>

#include "output/rtf_layout.h"  // for RtfPage, PagePicture

namespace varnel::writers::rtf {

// One section of a page.
struct RtfSection {
    int first = 0;               // first record
    int end = 0;                 // its end-of-area record (or the last record)
    TextRect box{0, 0, 0, 0};
    int type = 2;                // RtfSectionType
    int records = 0;             // characters and other non-mark records
    int tallest = 0, widest = 0; // largest character height and width
    int rows = 0, columns = 0;   // tables only
};

enum RtfSectionType : int {
    kSectionTable = 1,
    kSectionText = 2,
    kSectionOtherText = 3,      // holds characters of another engine
    kSectionVerticalText = 4,
    kSectionVerticalTable = 5,
};

class CRtfConvert2 {
public:
    virtual ~CRtfConvert2() = default;
    int engineMode = 0;

    // Also takes the fonts' character sets for the text that follows.
    void WriteHeader(std::string& out, const std::string& face, int charset);
    virtual void WritePageSetup(std::string& out, const RtfPage& page);
    virtual void WritePageItems(std::string& out, const RtfPage& page);
    virtual void WritePictures(std::string& out, const std::vector<PagePicture>& pictures, int dpi) const;

    static std::vector<RtfSection> BuildSections(const RtfPage& page);
    std::string BuildSectionText(const RtfPage& page, const RtfSection& section, int direction) const;

protected:
    virtual void WriteSectionText(std::string& out, const RtfPage& page, const RtfSection& section);
    void WriteVerticalSectionText(std::string& out, const RtfPage& page, const RtfSection& section);
    virtual void WriteTable(std::string& out, const RtfPage& page, const RtfSection& section, int table);
    void WriteVerticalTable(std::string& out, const RtfPage& page, const RtfSection& section, int table);

    struct Cell {
        std::string text;
        TextRect box{0, 0, 0, 0};
        int font = 0, size = 24;  // half-points; 12 points without characters
        bool placed = false;
    };
    std::vector<Cell> CollectTableCells(const RtfPage& page, const RtfSection& section) const;
    // The table's rows (turned: its columns from the last row up) as RTF rows.
    void writeTableRows(std::string& out, const RtfPage& page, const RtfSection& section, int table, bool turned,
                        const char* cellFormat);
    const char* sectionStart(const char* first, const char* next);

    bool firstSection_ = true;
    RtfFonts fonts_;
};

class CRtfConvertTaro : public CRtfConvert2 {
public:
    void WritePageSetup(std::string& out, const RtfPage& page) override;
    void WritePageItems(std::string& out, const RtfPage& page) override;
    void WritePictures(std::string&, const std::vector<PagePicture>&, int) const override {}

protected:
    void WriteSectionText(std::string& out, const RtfPage& page, const RtfSection& section) override;
    void WriteTable(std::string& out, const RtfPage& page, const RtfSection& section, int table) override;

private:
    bool paperWritten_ = false;
};

class CRtfConvertFwdToWord : public CRtfConvertTaro {
public:
    void WritePictures(std::string& out, const std::vector<PagePicture>& pictures, int dpi) const override {
        CRtfConvert2::WritePictures(out, pictures, dpi);
    }

protected:
    void WriteSectionText(std::string& out, const RtfPage& page, const RtfSection& section) override;
    void WriteTable(std::string& out, const RtfPage& page, const RtfSection& section, int table) override;
};

}  // namespace varnel::writers::rtf
