/*
 * Stands in for the recognition engine and sets up a page store with a text document on top, so
 * that tests can script each reading and then check the text stored for a page. The scripted
 * library logs the incoming request or layout arguments, then writes its made-up result into the
 * caller's own blocks. The page fixture builds its folders, document and pages in its constructor,
 * and reads results back through the document.
 */
#include "recognition/tests/recognition_fixture.h"

#include <filesystem>

#include "document/page_results.h"  // for kCharsetJapanese
#include "document/text_records.h"  // for WideToTextRecords
#include "getrecg_param.h"
#include "textchar.h"

namespace varnel::recognition::testing {

int ScriptedLibrary::getRecg(HWND, const document::PackedDib*, int, GetRecgParam* request, int) {
    ++recgCalls;
    // An empty queue is no error: the default run succeeds with three letters.
    const Run run = runs.empty() ? Run{} : runs.front();
    if (!runs.empty()) runs.pop_front();
    // Logged before anything is written, so the counts seen are the ones the caller passed in.
    seen.push_back({request->recordCapacity, request->rectCapacity, request->halfWidthOn, request->halfWidthListBytes,
                    request->statusDisplay, request->engineKind, request->englishEngineForced, request->recordCount,
                    request->confidences != nullptr,
                    request->halfWidthList ? std::string(request->halfWidthList,
                                                         static_cast<std::size_t>(request->halfWidthListBytes))
                                           : std::string()});
    if (run.result != 0) {
        // A failing library may leave anything in the block's counts.
        request->recordCount = 777;
        return run.result;
    }
    // New records go after those already there. From counts of 0 and 0, three characters fill
    // records 0 to 2 and rects 1 to 3, the area end goes into record 3, and the counts become 4
    // and 3.
    int n = request->recordCount;
    int r = request->rectCount;
    std::vector<TextChar> text;
    document::WideToTextRecords(run.text, text, document::kCharsetJapanese);
    const int characters = run.text.empty() ? run.characters : static_cast<int>(text.size());
    for (int i = 0; i < characters; ++i) {
        TextChar c{};
        if (run.text.empty())
            c.codeByte = static_cast<std::uint8_t>('A' + i % 26);
        else
            c = text[static_cast<std::size_t>(i)];
        c.rectIndex = static_cast<std::int16_t>(++r);
        request->records[n++] = c;
        request->rects[r] = {10 * i, 10, 10 * i + 8, 20};
    }
    if (characters > 0) {
        TextChar end{};
        end.codeByte = kTextAreaEnd;
        end.areaNo = 1;
        request->records[n++] = end;
    }
    request->recordCount = static_cast<std::int16_t>(n);
    request->rectCount = static_cast<std::int16_t>(r);
    return 0;
}

int ScriptedLibrary::getLayout(HWND, const FldAttr* attributes, Fld** fields, const char*, int,
                               int europeanLanguage) {
    ++layoutCalls;
    linesSeen.push_back(lines);
    // A null pointer still adds an entry, which keeps index i of each log on the same call.
    layoutAttributes.push_back(attributes != nullptr ? *attributes : FldAttr{});
    layoutEuropeanLanguages.push_back(europeanLanguage);
    // Areas the caller already has are left alone. The new ring is a head linked both ways to one
    // area; the deque owns both, and its growth at the end doesn't move earlier elements.
    if (layoutDirection && fields != nullptr && *fields == nullptr) {
        Fld& head = areas.emplace_back();
        Fld& area = areas.emplace_back();
        area.left = area.top = 0;
        area.right = area.bottom = 99;
        area.laidOut = 1;
        area.attr.direction = *layoutDirection;
        head.next = head.prev = &area;
        area.next = area.prev = &head;
        *fields = &head;
    }
    return layoutResult;
}

void RecordingHost::showPageText(int pageId) {
    if (document && pages && textPages)
        document->OpenRestoredTextPages(textPages->GetTextPageCount(), pages->GetResultPageNumber(pageId));
}

PagesWithDocument::PagesWithDocument(int pageCount)
    : pages(folder.path(), engine), textPages(pages, *this) {
    // The program makes these with its work folder.
    for (const char* sub : {"PRV", "TEXT", "FLT", "FLA", "FLD"}) std::filesystem::create_directories(folder.file(sub));
    document = std::make_unique<document::COcrTxDoc>(*this, pages, textPages, engine);
    document->AttachView(this);
    document->OnNewDocument();
    for (int i = 0; i < pageCount; ++i) {
        const document::PackedDib dib = document::testing::makeDib(64, 48, 1, 300);
        const std::string source = folder.file("page" + std::to_string(i + 1) + ".tif");
        ids.push_back(static_cast<std::int16_t>(pages.AddPage(dib, 64, 48, 300, source, 0, 2, 0)));
    }
}

// Members go in reverse order of declaration: the document before the stores it was given, the
// folder last.
PagesWithDocument::~PagesWithDocument() = default;

// A page whose records are all control or double-byte ones gives an empty string, not "-".
std::string PagesWithDocument::pageText(int pageId) {
    const int number = pages.GetResultPageNumber(pageId);
    if (number <= 0) return "-";
    std::vector<TextChar> records;
    if (document->LoadTextPageRecords(records, number) <= 0) return "-";
    std::string text;
    for (const TextChar& c : records)
        if (c.leadByte == 0 && c.codeByte >= ' ') text += static_cast<char>(c.codeByte);
    return text;
}

}  // namespace varnel::recognition::testing
