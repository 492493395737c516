// What reading an image file's pages into the page store answers its
// callers beyond a page id (the reading itself is the picture document's,
// document::COcrDwDoc::OpenImageFile), and the names of a file's later
// pages.
#pragma once

#include <string>

namespace varnel::input {

// The answer of reading a file when the user cancelled the page choice.
inline constexpr int kPageChoiceCancelled = -1;

// Why a page of a file was left out.
enum class PageRefusal {
    RegisteredAlready,  // a page of the same name is in the store
    Unreadable,         // the file or the page cannot be read
    StoreFull,          // the page store holds all the pages it can
};

// The source name of page (from 1) of a file of several pages: the file's
// stem, "page" and the number, then its extension.
std::string multiPageName(const std::string& path, int page);

}  // namespace varnel::input
