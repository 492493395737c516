// One class per output type family: each makes the writer of its kinds and
// hands it to the dispatcher's one page loop (each is defined beside its
// writer). The table of output types (output/output_formats.h) makes one of
// these for every built row.
#pragma once

#include <string>

#include "output/save_host.h"  // for PageSelection

namespace varnel::writers {

class TextSaveDispatcher;

// What one save is asked to write.
struct FormatSaveJob {
    const std::string& path;
    int kind;
    document::PageSelection& list;
    bool progress;
    bool append;  // "追加して保存": only the plain-text saves add to a file
};

class FormatSave {
public:
    virtual ~FormatSave() = default;
    // 1 written (or cancelled by the user), 0 not written (said).
    virtual int save(TextSaveDispatcher& saves, const FormatSaveJob& job) = 0;
};

// Plain text (1, 14) and the codes that are saved as plain text.
class PlainTextSave final : public FormatSave {
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class RtfSave final : public FormatSave {  // 2, and flowing RTF for Ichitaro (91)
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class TaroSave final : public FormatSave {
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class HtmlSave final : public FormatSave {  // HTML and XHTML
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class PdfSave final : public FormatSave {  // the searchable PDF and the image PDFs with text
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class PdfPrinterSave final : public FormatSave {
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class SpreadsheetSave final : public FormatSave {  // binary and XML workbooks
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class DelimitedSave final : public FormatSave {  // CSV by block and user-delimited text
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class CsvByPageSave final : public FormatSave {
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class PowerPointSave final : public FormatSave {
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class WordSave final : public FormatSave {
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class OfficeXmlSave final : public FormatSave {  // Word and PowerPoint packages, XPS
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class EpubSave final : public FormatSave {
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};
class WorkFileSave final : public FormatSave {
public:
    int save(TextSaveDispatcher& saves, const FormatSaveJob& job) override;
};

}  // namespace varnel::writers
