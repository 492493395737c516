// Page images handed to the library as the program hands them, and the
// records of its result lists, for the entry-point tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/page_image_dib.h"
#include "fld.h"
#include "idrava_file.h"
#include "idrava_image.h"
#include "ostrane/ostrane.h"
#include "testing/page_image_fixture.h"

namespace layout_fixture {

// The records of a circular field list, in order (none for a null head).
inline std::vector<const Fld*> recordsOf(const Fld* head) {
    std::vector<const Fld*> records;
    for (const Fld* f = head ? head->next : nullptr; f && f != head; f = f->next) records.push_back(f);
    return records;
}

// Sets the page image from an image file, as the program does.
inline void setPageFromFile(const std::string& path) {
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    CPICT_INFO image{};
    image.fileName = name.data();
    ASSERT_EQ(LoadImageFileProc(&image, 0, 0), 1) << path;
    image.fileName = nullptr;
    HGLOBAL bitmap = nullptr;
    ASSERT_EQ(ostrane::writePageBitmap(&image, &bitmap), 1);
    ClearCPictInfo(&image);
    ASSERT_EQ(SetLayoutImage(bitmap, 1, 1, 0, 0, 0, 1, 0), 0);
    GlobalFree(bitmap);
}

// A page of glyph rows drawn as a 1-bit bitmap.
inline void setGlyphPage(int width, int height, int glyph) {
    HGLOBAL bitmap = page_fixture::makeDib(1, width, height, {0xFFFFFF, 0}, [&](int x, int y) {
        return page_fixture::textPagePixel(x, y, glyph) ? 1u : 0u;
    });
    ASSERT_EQ(SetLayoutImage(bitmap, 1, 1, 0, 0, 0, 1, 0), 0);
    GlobalFree(bitmap);
}

}  // namespace layout_fixture
