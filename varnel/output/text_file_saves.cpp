// The plain-text saves of the recognised text (UTF-16 for the Asian-language
// engine and the Unicode text type, else the text file code pages), the
// filing product's one-page text, and the work file of the selected pages.
#include <algorithm>
#include <cstring>
#include <memory>

#include "base/save_formats.h"         // for FileKind
#include "base/vocabulary.h"           // for kAsianEngineMode
#include "document/page_results.h"     // for ReadPageTextWide
#include "document/text_document.h"    // for COcrTxDoc
#include "document/text_page_store.h"  // for CTextPage
#include "document/work_file.h"        // for WriteWorkFile
#include "output/code_page_edge.h"     // for EncodeTextFile, FromUtf8
#include "output/format_writers.h"     // for MakeWriter
#include "output/save_commands.h"      // for SaveCommands::WriteTextPageForFiling
#include "output/saved_pages.h"        // for WriteFileWhole
#include "output/text_saves.h"

namespace varnel::writers {

using namespace document;

namespace {

constexpr char kCannotOpen[] = "ファイルが開けません。";
constexpr char kPageToken[] = "%PAGE%";
constexpr std::uint8_t kEndOfFileByte = 26;
constexpr char kUtf16ByteOrderMark[] = "\xFF\xFE";

bool onlySpaces(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' '; });
}

void appendWide(std::string& out, std::u16string_view text) {
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
}

}  // namespace

// The pages' text one after another, each page followed by the page
// terminator when asked, in the text file code pages; or, wide, each page
// in UTF-16 with its own byte order mark, a blank page left out. The file is
// written whole when committed, also after a cancel and with no page taken;
// added to, it keeps its old content in front (a final end-of-file mark
// overwritten).
class PlainTextWriter final : public DocumentWriter {
public:
    PlainTextWriter(const TextSaveSettings& settings, bool wide, bool appendToFile)
        : settings_(settings), wide_(wide), append_(appendToFile) {}

    std::string progressText() const override { return "TEXTファイル保存中..."; }
    bool begin(const std::string& path, const DocumentInfo&) override {
        path_ = path;
        return true;
    }
    void end() override {}
    bool commitsWhenCancelled() const override { return true; }
    bool commitsEmpty() const override { return true; }
    PageReading reads() const override { return PageReading::kTextAndTable; }

    PageWritten page(const PageToWrite& p) override {
        std::u16string text;
        if (!p.stored.textFault.empty()) p.say(p.stored.textFault);
        if (!ReadPageTextWide(p.stored, text)) return PageWritten::kSkipped;
        if (!wide_) {
            text_ += text;
            if (settings_.terminator.insert) {
                std::string terminator = settings_.terminator.text;
                const std::size_t at = terminator.find(kPageToken);
                if (at != std::string::npos) terminator.replace(at, std::strlen(kPageToken), std::to_string(p.number));
                text_ += FromUtf8(terminator) + u"\r\n";
            }
            return PageWritten::kWritten;
        }
        // Nothing is written for a blank page, and it does not count as saved.
        if (onlySpaces(text)) return PageWritten::kSkipped;
        wideBytes_ += kUtf16ByteOrderMark;
        appendWide(wideBytes_, text + u"\r\n");
        return PageWritten::kWritten;
    }

    bool commit(std::string& failure) override {
        std::string out;
        if (append_) {
            Bytes old;
            if (fileExists(path_) && readWholeFile(path_, old) != FileResult::kOk) {
                failure = std::string(kCannotOpen) + " " + path_;
                return false;
            }
            out.assign(old.begin(), old.end());
            if (!out.empty() && static_cast<std::uint8_t>(out.back()) == kEndOfFileByte) out.pop_back();
        }
        return WriteFileWhole(path_, out + (wide_ ? wideBytes_ : EncodeTextFile(text_)));
    }

private:
    const TextSaveSettings settings_;
    const bool wide_;
    const bool append_;
    std::string path_;
    std::u16string text_;    // not wide
    std::string wideBytes_;  // wide: the pages in UTF-16
};

// The work file of the pages taken: written when committed.
class WorkFileWriter final : public DocumentWriter {
public:
    WorkFileWriter(const CDrawListDlg& pages, const CTextPage& textPages, const PageSelection& list)
        : pages_(pages), textPages_(textPages), taken_(list) {
        for (PageSelectItem& item : taken_) item.selected = 0;
    }

    std::string progressText() const override { return "ファイル保存中..."; }
    bool begin(const std::string& path, const DocumentInfo&) override {
        path_ = path;
        return true;
    }
    void end() override {}
    std::string nothingWrittenText() const override { return kNoPageToSaveText; }
    bool showsProgress() const override { return false; }

    // The work file copies the pages' files itself when committed.
    PageReading reads() const override { return PageReading::kNothing; }

    PageWritten page(const PageToWrite& p) override {
        for (PageSelectItem& item : taken_)
            if (item.pageId == p.item.pageId) item.selected = 1;
        return PageWritten::kWritten;
    }

    bool commit(std::string& failure) override {
        const WorkFileWriteOutcome outcome = WriteWorkFile(path_, pages_, textPages_, taken_, {});
        if (outcome.result == WorkFileWriteResult::kNothingToSave) failure = kNoPageToSaveText;
        return outcome.result == WorkFileWriteResult::kWritten;
    }

private:
    const CDrawListDlg& pages_;
    const CTextPage& textPages_;
    PageSelection taken_;
    std::string path_;
};

template <>
std::unique_ptr<DocumentWriter> MakeWriter<PlainTextWriter>(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    const bool wide = saves.host().engineMode() == kAsianEngineMode || job.kind == kKindUnicodeText;
    // A UTF-16 file starts with its byte order mark: it is never added to.
    const bool append = job.append && job.kind != kKindUnicodeText;
    return std::make_unique<PlainTextWriter>(saves.host().textSaveSettings(), wide, append);
}

int SaveCommands::WriteTextPageForFiling(const std::string& path, int textPage) {
    loop_.document().SavePageText();
    std::u16string text;
    // A page that no longer loads has nothing to hand over.
    if (!ReadPageTextWide(loop_.textPages(), textPage, text)) return 1;
    if (!WriteFileWhole(path, EncodeTextFile(text))) {
        loop_.host().showMessage(std::string(kCannotWriteText) + " " + path, MessageIcon::kError);
        return 0;
    }
    return 1;
}

template <>
std::unique_ptr<DocumentWriter> MakeWriter<WorkFileWriter>(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    return std::make_unique<WorkFileWriter>(saves.pages(), saves.textPages(), job.list);
}

}  // namespace varnel::writers
