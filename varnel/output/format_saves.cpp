/*
 * Routes each output type's save to the matching function of the dispatcher, unpacking the job
 * into the arguments that function takes. The classes hold no state, so the outcome rests on the
 * job and the dispatcher alone. The dispatcher's result goes back to the caller unchanged, except
 * that plain text turns it into 1 or 0.
 */
#include "output/format_saves.h"

#include "base/save_formats.h"   // for FileKind
#include "output/text_saves.h"  // for TextSaveDispatcher

namespace varnel::writers {

using namespace document;

int PlainTextSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    // A UTF-16 file starts with its byte order mark: it is never added to.
    const bool append = job.append && job.kind != kKindUnicodeText;
    // SaveAsText takes progress before kind, while the RTF, HTML, PDF, spreadsheet, CSV and Office
    // XML calls take kind first. An int and a bool convert into each other without an error, so a
    // swap here could compile unnoticed.
    return saves.SaveAsText(job.path, append, job.list, job.progress, job.kind) ? 1 : 0;
}

int RtfSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsRtf(job.path, job.list, job.kind, job.progress);
}

int TaroSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsTaro(job.path, job.list, job.progress);
}

int HtmlSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsHtml(job.path, job.list, job.kind, job.progress);
}

int PdfSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsPdf(job.path, job.list, job.kind, job.progress);
}

int PdfPrinterSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveViaPdfFactory(job.path, job.list, job.progress);
}

int SpreadsheetSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsSpreadsheet(job.path, job.list, job.kind, job.progress);
}

int DelimitedSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsCsv(job.path, job.list, job.kind, job.progress);
}

int CsvByPageSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsCsvByPage(job.path, job.list, job.progress);
}

int PowerPointSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsPowerPoint(job.path, job.list, job.progress);
}

int WordSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsWord(job.path, job.list, job.progress);
}

int OfficeXmlSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsOfficeXml(job.path, job.list, job.kind, job.progress);
}

int EpubSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return saves.SaveAsEpub3(job.path, job.list, job.progress);
}

int WorkFileSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    // The job's progress flag is not handed on, so asking for progress has no effect here.
    return saves.SaveAsWorkFile(job.path, job.list);
}

}  // namespace varnel::writers
