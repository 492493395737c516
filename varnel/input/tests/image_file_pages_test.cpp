/*
 * Checks how a page of a multi-page file is named: each row of a table gives a path and a page
 * number, and the string built from them must match exactly, with the number unpadded and the
 * folder part unchanged.
 */
#include <gtest/gtest.h>

#include "input/image_file_pages.h"

namespace varnel::input {
namespace {

TEST(MultiPageName, PutsTheNumberBetweenStemAndExtension) {
    struct Case {
        const char* name;
        const char* path;
        int page;
        const char* expected;
    };
    const Case cases[] = {
        {"stem and extension", "/scans/book.tif", 2, "/scans/bookpage2.tif"},
        {"a dot in a folder name is not the extension", "/scans.old/book", 3, "/scans.old/bookpage3"},
        {"only the last extension", "/scans/book.v2.tiff", 10, "/scans/book.v2page10.tiff"},
        {"a bare name", "book.tif", 7, "bookpage7.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(multiPageName(c.path, c.page), c.expected);
    }
}

}  // namespace
}  // namespace varnel::input
