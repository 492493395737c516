// A multilingual server that lacks its page-image entry (ordinal 70): the
// binding must refuse it, keep it loaded, and let its missing call fail.
#include <cstdint>

#include "module.h"  // for VARNEL_ORDINAL_TABLE
#include "windef.h"

VARNEL_ORDINAL_TABLE({2, "partialInit"}, {3, "partialAnswer0"}, {4, "partialDocument"}, {5, "partialAnswer0"},
                     {6, "partialRecognize"}, {7, "partialSetParam"}, {8, "partialAnswer0"},
                     {9, "partialAnswer0"});

extern "C" {
__attribute__((visibility("default"))) int partialAnswer0() { return 0; }
__attribute__((visibility("default"))) int partialInit(HWND, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                                       const char*, const char*) {
    return 0;
}
__attribute__((visibility("default"))) int partialDocument(HWND) { return 0; }
__attribute__((visibility("default"))) int partialSetParam(HWND, std::int32_t*, std::int16_t*, std::int16_t*,
                                                           std::int16_t*, char*, std::int16_t*) {
    return 0;
}
__attribute__((visibility("default"))) int partialRecognize(HWND, void*, std::int16_t, HGLOBAL, std::int16_t*,
                                                            std::int16_t, std::int32_t) {
    return 0;
}
}
