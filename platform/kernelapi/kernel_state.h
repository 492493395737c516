// What the engine holds between calls: pages with their zones and letters,
// and the session's languages, progress callback and code page.
#pragma once

#include <leptonica/allheaders.h>

#include <string>
#include <vector>

#include "kernelapi.h"

struct KernelImageFile {
    std::string path;
};

struct KernelPage {
    Pix* image = nullptr;  // owned
    std::vector<ZONE> zones;
    std::vector<LETTER> letters;
    ~KernelPage() { pixDestroy(&image); }
};

namespace kernelapi {

struct Session {
    std::string languages;  // Tesseract's form, "deu+eng"; empty until chosen
    bool cjk = false;       // a Chinese, Japanese or Korean language is chosen
    KernelProgressCallback progress = nullptr;
    int codePage = 0;       // index into the code page table
    int nextCodePage = 0;   // enumeration position
};

Session& session();

}  // namespace kernelapi
