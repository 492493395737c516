// The plain-text saves of the recognised text (Shift-JIS, or UTF-16 for the
// Asian-language engine and the Unicode text type), the filing product's
// one-page text, and the work file of the selected pages.
#include <algorithm>
#include <cstring>

#include "base/save_formats.h"         // for FileKind
#include "base/vocabulary.h"           // for kAsianEngineMode
#include "document/text_document.h"    // for COcrTxDoc
#include "document/page_results.h"     // for isChineseOrKoreanCharset
#include "document/text_page_store.h"  // for CTextPage
#include "document/text_records.h"     // for CopyTextRecordsAsCrLfText, ConvertTextRecordsToWide
#include "document/work_file.h"        // for WriteWorkFile
#include "output/format_saves.h"  // for the format classes
#include "output/saved_pages.h"        // for WriteFileWhole
#include "output/text_saves.h"

namespace varnel::writers {

using namespace document;

namespace {

constexpr char kCannotOpen[] = "ファイルが開けません。";
constexpr char kCannotWrite[] = "ファイルが書き込めません。";
constexpr char kNoPageToSave[] = "保存可能なページがありません。保存出来ませんでした。";
constexpr char kPageToken[] = "%PAGE%";
constexpr std::uint8_t kEndOfFileMark = 26;

bool onlySpaces(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

void appendWide(std::string& out, std::u16string_view text) {
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
}

// The page's text with CR LF line ends, without a final end-of-file mark.
std::string crLfText(const std::vector<TextChar>& records) {
    std::string text;
    CopyTextRecordsAsCrLfText(records, text);
    if (!text.empty() && static_cast<std::uint8_t>(text.back()) == kEndOfFileMark) text.pop_back();
    return text;
}

// The pages' text one after another. Shift-JIS pages may each be followed
// by the page terminator; wide pages are UTF-16 with a byte order mark each,
// and a blank one is left out. The file is written whole when committed,
// also after a cancel and with no page taken; added to, it keeps its old
// content in front (a final end-of-file mark overwritten).
class PlainTextWriter final : public DocumentWriter {
public:
    PlainTextWriter(CTextPage& textPages, const TextSaveSettings& settings, bool wide, bool appendToFile)
        : textPages_(textPages), settings_(settings), wide_(wide), append_(appendToFile) {}

    std::string progressText() const override { return "TEXTファイル保存中..."; }
    bool begin(const std::string& path, const DocumentInfo&) override {
        path_ = path;
        return true;
    }
    void end() override {}
    bool commitsWhenCancelled() const override { return true; }
    bool commitsEmpty() const override { return true; }

    PageWritten page(const PageToWrite& p) override {
        TextPageHeader header{};
        std::vector<TextChar> records;
        if (textPages_.LoadTextPage(header, records, p.number, nullptr, nullptr) < 0) return PageWritten::kSkipped;
        const std::string text = crLfText(records);
        if (!wide_) {
            text_ += text;
            if (settings_.terminator.insert) {
                std::string terminator = settings_.terminator.text;
                const std::size_t at = terminator.find(kPageToken);
                if (at != std::string::npos) terminator.replace(at, std::strlen(kPageToken), std::to_string(p.number));
                text_ += terminator + "\r\n";
            }
            return PageWritten::kWritten;
        }
        // Nothing is written for a blank page, and it does not count as saved.
        if (onlySpaces(text)) return PageWritten::kSkipped;
        std::u16string units(1, u'\uFEFF');
        std::u16string converted;
        const int last = static_cast<int>(records.size()) - 1;
        const int charset = header.fonts[0].charset;
        // A Chinese or Korean page's codes are in its display font's code page.
        if (isChineseOrKoreanCharset(charset))
            ConvertTextRecordsToWide(records, 0, last, converted, charset, false, false);
        else
            ConvertTextRecordsToWideTwoCharsets(records, 0, last, converted, header.fonts[1].charset,
                                                header.fonts[2].charset);
        units += converted;
        units += u"\r\n";
        appendWide(text_, units);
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
            if (!out.empty() && static_cast<std::uint8_t>(out.back()) == kEndOfFileMark) out.pop_back();
        }
        return WriteFileWhole(path_, out + text_);
    }

private:
    CTextPage& textPages_;
    const TextSaveSettings settings_;
    const bool wide_;
    const bool append_;
    std::string path_;
    std::string text_;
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
    std::string nothingWrittenText() const override { return kNoPageToSave; }

    PageWritten page(const PageToWrite& p) override {
        for (PageSelectItem& item : taken_)
            if (item.pageId == p.item.pageId) item.selected = 1;
        return PageWritten::kWritten;
    }

    bool commit(std::string& failure) override {
        const WorkFileWriteOutcome outcome = WriteWorkFile(path_, pages_, textPages_, taken_, {});
        if (outcome.result == WorkFileWriteResult::kNothingToSave) failure = kNoPageToSave;
        return outcome.result == WorkFileWriteResult::kWritten;
    }

private:
    const CDrawListDlg& pages_;
    const CTextPage& textPages_;
    PageSelection taken_;
    std::string path_;
};

}  // namespace

int PlainTextSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    const bool wide = saves.host().engineMode() == kAsianEngineMode || job.kind == kKindUnicodeText;
    // A UTF-16 file starts with its byte order mark: it is never added to.
    const bool append = job.append && job.kind != kKindUnicodeText;
    PlainTextWriter writer(saves.textPages(), saves.host().textSaveSettings(), wide, append);
    return saves.writePages(writer, job.path, job.list, job.progress);
}

int TextSaveDispatcher::WriteTextPageForFiling(const std::string& path, int textPage) {
    document_.SavePageText();
    TextPageHeader header{};
    std::vector<TextChar> records;
    // A page that no longer loads has nothing to hand over.
    if (textPages_.LoadTextPage(header, records, textPage, nullptr, nullptr) < 0) return 1;
    if (!WriteFileWhole(path, crLfText(records))) {
        message(std::string(kCannotWrite) + " " + path, MessageIcon::kError);
        return 0;
    }
    return 1;
}

int WorkFileSave::save(TextSaveDispatcher& saves, const FormatSaveJob& job) {
    WorkFileWriter writer(saves.pages(), saves.textPages(), job.list);
    return saves.writePages(writer, job.path, job.list, false);
}

}  // namespace varnel::writers
