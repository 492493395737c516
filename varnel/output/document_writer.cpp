/*
 * Adapts a result-stream writer to the page loop's interface by passing each step on to the stream
 * it owns. The order is begin, page, end, refusal, commit: begin opens the file and keeps the path
 * for the refusal text, and end closes the file before commit puts it in place.
 */
#include "output/document_writer.h"

#include "output/result_writer.h"  // for COcrResultStdStream
#include "output/text_saves.h"     // for noTablesText

namespace varnel::writers {

using namespace document;

StreamDocumentWriter::StreamDocumentWriter(std::unique_ptr<COcrResultStdStream> stream, std::string progressText,
                                           BeforePage beforePage, std::function<bool()> noTableMet)
    : stream_(std::move(stream)),
      progressText_(std::move(progressText)),
      beforePage_(std::move(beforePage)),
      noTableMet_(std::move(noTableMet)) {}

// Defined here because the header only declares COcrResultStdStream, and deleting it through
// unique_ptr needs the full type.
StreamDocumentWriter::~StreamDocumentWriter() = default;

bool StreamDocumentWriter::begin(const std::string& path, const DocumentInfo&) {
    path_ = path;
    return stream_->OpenFile(path) != 0;
}

PageWritten StreamDocumentWriter::page(const PageToWrite& page) {
    if (beforePage_ && !beforePage_(page)) return PageWritten::kNoImage;
    return stream_->WritePage(page.stored) ? PageWritten::kWritten : PageWritten::kFailed;
}

void StreamDocumentWriter::end() { stream_->CloseFile(); }

std::string StreamDocumentWriter::refusal() const {
    return noTableMet_ && noTableMet_() ? noTablesText(path_) : std::string();
}

bool StreamDocumentWriter::commit(std::string&) { return stream_->CommitFile(); }

}  // namespace varnel::writers
