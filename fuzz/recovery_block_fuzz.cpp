// The page store's recovery block: read into a store, written back, and the
// written block read again, which must then succeed whole.
#include <cstdlib>

#include "document/page_store.h"
#include "fuzz_input.h"
#include "work_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::IdleLayoutEngine engine;
    varnel::document::CDrawListDlg pages(fuzz::scratchFolder(), engine);
    std::size_t consumed = 0;
    if (pages.ReadFrom(std::span(data, size), consumed) != varnel::document::RecoveryResult::kOk) return 0;
    if (consumed > size) std::abort();
    varnel::document::Bytes written;
    pages.WriteTo(written);
    varnel::document::CDrawListDlg again(fuzz::scratchFolder(), engine);
    if (again.ReadFrom(written, consumed) != varnel::document::RecoveryResult::kOk || consumed != written.size())
        std::abort();
    return 0;
}
