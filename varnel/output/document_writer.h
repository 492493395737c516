// The interface every page-by-page writer of a save has: begin with the
// document information, one call per selected page, end, then commit, which
// puts the written file in the destination's place (until then it is a
// temporary file beside it, so a failed or cancelled save leaves an earlier
// file whole). The save dispatcher's one loop drives it: progress, cancel,
// skipped pages and their messages are the loop's, never the writer's.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "document/page_entry.h"    // for PageSelectItem
#include "document/page_results.h"  // for StoredPageResult

namespace varnel::writers {

class COcrResultStdStream;

// The document information a writer puts in its file.
struct DocumentInfo {
    std::string title, subject, author, keywords, creator, producer;
};

// One selected page handed to a writer: its text page number and its
// result as the page loop read it (no writer reads a page's files).
struct PageToWrite {
    const document::PageSelectItem& item;
    int number;
    const document::StoredPageResult& stored;  // what the writer reads (DocumentWriter::reads)
    // Tells the user of a part of the page that cannot be written.
    std::function<void(const std::string&)> say;
};

// What of each page's stored result the page loop reads for a writer.
enum class PageReading {
    kNothing,       // the writer takes none of a page's content
    kTextAndTable,  // the text and table files: enough for the records, areas and cells
    kWhole,         // also the area file, which the result items (ReadPageResult) need
};

enum class PageWritten {
    kWritten,
    kNoImage,  // left out: the page has no image (said when progress is shown)
    kFailed,   // left out: the page could not be written (said)
    kSkipped,  // left out quietly: nothing of it to write, or the writer said why
};

class DocumentWriter {
public:
    virtual ~DocumentWriter() = default;
    // The progress box's text while this writer writes.
    virtual std::string progressText() const = 0;
    // false when the temporary file beside path cannot be made.
    virtual bool begin(const std::string& path, const DocumentInfo& info) = 0;
    virtual PageWritten page(const PageToWrite& page) = 0;
    virtual PageReading reads() const { return PageReading::kWhole; }
    // After the last page, also after a cancel.
    virtual void end() = 0;
    // A reason to refuse the finished file (said; nothing is committed);
    // empty when it may be committed.
    virtual std::string refusal() const { return {}; }
    // The destination takes the written file; false when it could not
    // (failure then says why, or is empty for a plain write failure).
    virtual bool commit(std::string& failure) = 0;
    // A warning said after a commit that kept the file in another form.
    virtual std::string notice() const { return {}; }
    // Whether a cancelled save still commits the pages taken so far (the
    // plain text, the Office packages and Ichitaro keep them).
    virtual bool commitsWhenCancelled() const { return false; }
    // Whether a save that took no page still commits (plain text: an empty
    // file, or the file added to as it was).
    virtual bool commitsEmpty() const { return false; }
    // Said when no page was taken; empty: nothing is said.
    virtual std::string nothingWrittenText() const { return {}; }
    // Whether the progress box and the messages of pages without an image
    // show when the save asks for them (the work file shows neither).
    virtual bool showsProgress() const { return true; }
};

// A writer over the result visitor it owns (the delimited-text and HTML
// writers). Before each page, beforePage may leave the page out (kNoImage);
// noTableMet, when given, refuses a file of tables only without a table.
class StreamDocumentWriter final : public DocumentWriter {
public:
    using BeforePage = std::function<bool(const PageToWrite&)>;
    StreamDocumentWriter(std::unique_ptr<COcrResultStdStream> stream, std::string progressText,
                         BeforePage beforePage = nullptr, std::function<bool()> noTableMet = nullptr);
    ~StreamDocumentWriter() override;

    std::string progressText() const override { return progressText_; }
    bool begin(const std::string& path, const DocumentInfo& info) override;
    PageWritten page(const PageToWrite& page) override;
    void end() override;
    std::string refusal() const override;
    bool commit(std::string& failure) override;

private:
    std::unique_ptr<COcrResultStdStream> stream_;
    std::string progressText_;
    BeforePage beforePage_;
    std::function<bool()> noTableMet_;
    std::string path_;
};

}  // namespace varnel::writers
