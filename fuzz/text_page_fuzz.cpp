// The page text file: decoded, encoded again (which must decode to the same
// records), its text converted, and its areas rebuilt as the upgrade of an
// old table file does.
#include <cstdlib>
#include <string>
#include <vector>

#include "document/table_file.h"
#include "document/text_page_file.h"
#include "document/text_records.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel::document;
    TextPageContent page;
    if (decodeTextPage(std::span(data, size), page) != TextPageError::kNone) return 0;
    const Bytes encoded = encodeTextPage(page);
    TextPageContent again;
    if (decodeTextPage(encoded, again) != TextPageError::kNone || again.records.size() != page.records.size())
        std::abort();
    std::string text;
    CopyTextRecordsAsCrLfText(page.records, text);
    std::vector<FltAreaRecord> areas;
    BuildFltAreasFromText(areas, page.records, page.rects, page.zones);
    return 0;
}
