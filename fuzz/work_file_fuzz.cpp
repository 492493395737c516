// The OCR work file: indexed, and when the index takes it, every page put
// into a scratch work folder; nothing may be written outside that folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "document/document_host.h"
#include "document/page_store.h"
#include "document/text_page_store.h"
#include "document/work_file.h"
#include "fuzz_input.h"
#include "work_folder.h"

namespace {

class StoreHost : public varnel::document::DocumentHost {
public:
    explicit StoreHost(varnel::document::CDrawListDlg& pages) : pages_(pages) {}
    void showMessage(const std::string&, varnel::document::MessageIcon) override {}
    void addPageResult(int id) override { pages_.AddPageResult(id); }
    void removePageResult(int id) override { pages_.RemovePageResult(id); }

private:
    varnel::document::CDrawListDlg& pages_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace varnel::document;
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    WorkFileIndex index;
    if (IndexWorkFile(file, index) == WorkFileError::kNone) {
        fuzz::IdleLayoutEngine engine;
        CDrawListDlg pages(fuzz::scratchFolder(), engine);
        StoreHost host(pages);
        CTextPage texts(pages, host);
        std::vector<int> added;
        for (const WorkFilePage& page : index.pages) {
            if (page.stem.find('/') != std::string::npos) std::abort();
            if (pages.FindPageByImageName(page.stem) != 0) continue;
            const int id = RestoreWorkFilePage(file, page, pages, texts);
            if (id > 0) added.push_back(id);
        }
        // The scratch folder is used again: the read is taken back.
        RemoveRestoredPages(added, pages, texts);
        if (pages.entryCount() != 0 || texts.GetTextPageCount() != 0) std::abort();
    }
    std::fclose(file);
    return 0;
}
