/*
 * Keeps the driver's settings in file-level variables that hold for the whole process until set
 * again, and normalises values as they are stored so that the getters return them unchecked.
 * Beside them stand the test that decides whether a field still needs reading and the replaceable
 * pair of line segmenters.
 */
#include "recognition/rdriver_settings.h"

#include "records/layout_lists.h"   // for freeRecgList
#include "fld.h"
#include "fld_line.h"
#include "pemblor.h"                          // for the kana kind flags
#include "recognition/recognition_monitor.h"  // for recognitionMonitor
#include "recognition/hseg_line.h"  // for recognizeHorizontalLine
#include "recognition/vseg_line.h"  // for recognizeVerticalLine

namespace ostrane {

namespace {

int obliqueRecognition = 0;
constexpr int kKanaKinds = kKindHiragana | kKindKatakana;
int rubyCharKinds = kKanaKinds;
int displayReduction = 0;

LineSegmenters& currentSegmenters() {
    static LineSegmenters segmenters{recognizeHorizontalLine, recognizeVerticalLine};
    return segmenters;
}

}  // namespace

int SetObliqueRecog(int flag) {
    obliqueRecognition = flag != 0 ? 1 : 0;
    return obliqueRecognition;
}

int GetObliqueRecog() { return obliqueRecognition; }

int SetRubyCharKind(int kinds) {
    // Ruby is kana: only the kana kinds of a choice count.
    rubyCharKinds = (kinds & kKanaKinds) != 0 ? kinds & kKanaKinds : kKanaKinds;
    // Returns what was stored, which can differ from the argument: passing 0 gives back both kana
    // kinds.
    return rubyCharKinds;
}

int GetRubyCharKind() { return rubyCharKinds; }

// Works in two passes: the first only looks, and results are released only once it is known that
// some line lacks them. The field must not be null.
int isFldAlreadyRecognized(Fld* field) {
    if (field->lines == nullptr) return 1;
    bool all = true;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next)
        all = all && line->chars != nullptr;
    // A list without lines also ends here, because nothing has cleared the flag.
    if (all) return 1;
    // One unread line costs the others their results: with two of three lines read, both of those
    // lists are released, so no line keeps an older reading beside new ones.
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) freeRecgList(&line->chars);
    return 0;
}

void setRecogDisplayReduction(int reduction) { displayReduction = reduction; }
int recogDisplayReduction() { return displayReduction; }

void FillRectReverse(int left, int top, int right, int bottom) {
    // A negative factor counts as 0 here, so the monitor is called only with a positive one.
    if (displayReduction <= 0) return;
    recognitionMonitor().showProgress(left, top, right, bottom, displayReduction);
}

const LineSegmenters& lineSegmenters() { return currentSegmenters(); }

LineSegmenters installLineSegmenters(const LineSegmenters& segmenters) {
    const LineSegmenters previous = currentSegmenters();
    currentSegmenters() = segmenters;
    return previous;
}

}  // namespace ostrane
