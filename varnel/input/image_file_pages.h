// The pages of an image file added to the page store as they are, each at
// its own resolution: the file the user opens, drops or hands over. A file
// of several pages asks which pages to take; pages whose name is registered
// already, pages that cannot be read and pages past a full store are said
// and left out.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace varnel::document {
class CDrawListDlg;
}

namespace varnel::input {

// AddImageFilePages's answer when the user cancelled the page choice.
inline constexpr int kPageChoiceCancelled = -1;

// Why a page of a file was left out.
enum class PageRefusal {
    RegisteredAlready,  // a page of the same name is in the store
    Unreadable,         // the file or the page cannot be read
    StoreFull,          // the page store holds all the pages it can
};

// What adding a file's pages asks of its caller. Each member may be empty:
// then every page is taken, nothing is said, and no one is told.
struct PageIntake {
    // The pages to take from a file of several pages (1-based, ascending);
    // false when the user cancelled.
    std::function<bool(int pageCount, std::vector<int>& pages)> choosePages;
    // A message for the user (UTF-8) with its message-box icon.
    std::function<void(const std::string& text, unsigned icon)> tell;
    // A page joined the store.
    std::function<void(int pageId)> registered;
    // A page was left out (after tell said why).
    std::function<void(PageRefusal why)> refused;
    // Resolution (dots per inch) of pages whose file gives none usable.
    int standardResolution = 0;
};

// Adds the pages of the image file at path: the first new page's id, 0 when
// none could be added (after saying why), or kPageChoiceCancelled when the
// user cancelled the page choice (nothing added).
int AddImageFilePages(document::CDrawListDlg& pages, const std::string& path, const PageIntake& intake);

// The source name of page (from 1) of a file of several pages: the file's
// stem, "page" and the number, then its extension.
std::string multiPageName(const std::string& path, int page);

}  // namespace varnel::input
