// The writer classes the table of output types (output/output_formats.h)
// names, one class for the rows of its formats. Each class is defined beside
// its format's code with MakeWriter, which makes it for one save from the
// dispatcher's options and the save asked for; the dispatcher's one page
// loop then feeds it.
#pragma once

#include <memory>
#include <string>

#include "output/save_host.h"  // for PageSelection

namespace varnel::writers {

class DocumentWriter;
class TextSaveDispatcher;

// What one save is asked to write.
struct FormatSaveJob {
    const std::string& path;
    int kind;
    document::PageSelection& list;
    bool progress;
    bool append;  // "追加して保存": only the plain-text saves add to a file
};

// The writer of class Writer for job, made with what saves holds.
template <class Writer>
std::unique_ptr<DocumentWriter> MakeWriter(TextSaveDispatcher& saves, const FormatSaveJob& job);

// Plain text (1, 14) and the codes that are saved as plain text.
class PlainTextWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<PlainTextWriter>(TextSaveDispatcher&, const FormatSaveJob&);
// RTF (2), flowing RTF for Ichitaro (91) and Word (92), converted from RTF.
class RtfDocumentWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<RtfDocumentWriter>(TextSaveDispatcher&, const FormatSaveJob&);
class TaroDocumentWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<TaroDocumentWriter>(TextSaveDispatcher&, const FormatSaveJob&);
// HTML and XHTML, CSV by block or by page and user-delimited text.
class StreamDocumentWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<StreamDocumentWriter>(TextSaveDispatcher&, const FormatSaveJob&);
// The searchable PDF and the image PDFs with text.
class PdfDocumentWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<PdfDocumentWriter>(TextSaveDispatcher&, const FormatSaveJob&);
class PdfPrinterWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<PdfPrinterWriter>(TextSaveDispatcher&, const FormatSaveJob&);
// Binary and XML workbooks.
class WorkbookDocumentWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<WorkbookDocumentWriter>(TextSaveDispatcher&, const FormatSaveJob&);
class PresentationDocumentWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<PresentationDocumentWriter>(TextSaveDispatcher&, const FormatSaveJob&);
// Word and PowerPoint packages, XPS documents.
class OfficePackageWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<OfficePackageWriter>(TextSaveDispatcher&, const FormatSaveJob&);
class EpubBookWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<EpubBookWriter>(TextSaveDispatcher&, const FormatSaveJob&);
class WorkFileWriter;
template <>
std::unique_ptr<DocumentWriter> MakeWriter<WorkFileWriter>(TextSaveDispatcher&, const FormatSaveJob&);

}  // namespace varnel::writers
