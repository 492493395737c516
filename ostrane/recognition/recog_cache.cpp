/*
 * Keeps two stores for the current line: a list of boxes already read and the rectangles a pass
 * weighed without reading. A box missing from the list goes to the engine, and a positive result
 * is added for later boxes with the same rectangle. Both stores are module-wide and are emptied
 * together, since a rectangle says nothing about the image or line it came from.
 */
#include "recognition/recog_cache.h"

#include <algorithm>
#include <vector>

#include "records/layout_lists.h"  // for createRecg, freeRecgList
#include "records/status.h"        // for kSuccess, kOutOfMemory
#include "recg.h"
#include "recognition/candidate.h"     // for findBoxWithSameRect, copyRecognitionResult
#include "recognition/engine_calls.h"  // for engineCalls: the engines, or a test's stand-in
#include "recognition/gbk_language.h"  // for GetGBKLang

namespace ostrane {

namespace {
Recg* cache = nullptr;
struct PassedOver {
    LayoutRect rect;
    int mode;
};
std::vector<PassedOver> passedOver;
}  // namespace

Recg*& recogCache() { return cache; }

void clearRecogCache() {
    freeRecgList(&cache);
    passedOver.clear();
}

void notePassedOver(const LayoutRect& rect, int mode) { passedOver.push_back({rect, mode}); }

int passedOverMode(const Recg* box) {
    // The earliest note wins: a rectangle noted with mode 1 and later with mode 2 gives 1.
    for (const PassedOver& p : passedOver)
        if (sameRect(p.rect, *box)) return p.mode;
    return 0;
}

int recognizeBoxCached(const CPICT_INFO* image, Recg* box, Recg** cacheList, const FldLine* line, int mode) {
    // The rectangle alone is the key: a box read with mode 1 also answers a later request with
    // mode 3.
    if (const Recg* cached = findBoxWithSameRect(box, *cacheList)) {
        copyRecognitionResult(cached, box);
        return kSuccess;
    }
    const EngineCalls& engine = engineCalls();
    const int result =
        GetGBKLang() != 0 ? engine.recognizeBoxGbk(image, box, line) : engine.recognizeBox(image, box, line, mode);
    // Failures are not cached, so the same rectangle reaches the engine again when next asked for.
    if (result <= 0) return result;
    Recg* entry = createRecg(cacheList);
    if (entry == nullptr) {
        freeRecgList(cacheList);
        return kOutOfMemory;
    }
    entry->left = box->left;
    entry->top = box->top;
    entry->right = box->right;
    entry->bottom = box->bottom;
    copyRecognitionResult(box, entry);
    return kSuccess;
}

int recognizeUnion(const std::int32_t a[4], const std::int32_t b[4], Recg* target, const CPICT_INFO* image,
                   const FldLine* line, int mode) {
    // Example: (10, 5, 20, 30) and (18, 8, 40, 28) give (10, 5, 40, 30).
    target->left = std::min(a[0], b[0]);
    target->top = std::min(a[1], b[1]);
    target->right = std::max(a[2], b[2]);
    target->bottom = std::max(a[3], b[3]);
    return recognizeBoxCached(image, target, &cache, line, mode);
}

}  // namespace ostrane
