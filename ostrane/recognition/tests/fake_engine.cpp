/*
 * Answers box and field reads from a script instead of running a recognition engine. The
 * constructor swaps a table of plain functions in for the installed engine calls, and the
 * destructor puts the earlier table back. In between, the box and field trampolines reach the one
 * live object through a file-wide pointer. Box reads look up the script, while field reads only
 * copy the boxes as segmentation left them.
 */
#include "fake_engine.h"

#include <algorithm>
#include <cassert>

#include "records/layout_lists.h"  // for appendRecgCopy, freeRecgList
#include "fld.h"
#include "fld_line.h"
#include "pemblor.h"  // for isStableSizeChar, setcode2cand: plain code tables, kept real
#include "recg.h"

namespace recognition_test {

namespace {

// The call table holds bare function pointers, which carry no object, so the trampolines find the
// fake here.
FakeEngine* active = nullptr;

int fakeBox(const CPICT_INFO*, Recg* record, const FldLine*, int) { return active->readBox(record); }
int fakeBoxGbk(const CPICT_INFO*, Recg* record, const FldLine*) { return active->readBox(record); }
int fakeEnglish(const CPICT_INFO*, Recg* record, int) { return active->readBox(record); }
int fakeField(const CPICT_INFO*, Fld* field, std::int32_t, int) { return active->readField(field); }
int fakeFieldGbk(const CPICT_INFO*, Fld* field) { return active->readField(field); }
// Any box with at least one candidate fits; its size plays no part.
int fitsLine(const Recg* box, const FldLine*, int) { return box != nullptr && box->candCount > 0 ? 1 : 0; }
int sameSize(std::uint16_t, int size) { return size; }
int noRadical(std::uint16_t, int) { return 0; }
int anyKind(std::int16_t, std::int16_t) { return 1; }
int anyRubyKind(int) { return 1; }

}  // namespace

FakeEngine::FakeEngine()
    : calls_{fakeBox,     fakeBoxGbk, fakeEnglish, fakeField,        fakeFieldGbk, anyRubyKind,  fitsLine, fitsLine,
             fitsLine,    sameSize,   sameSize,    isStableSizeChar, noRadical,    setcode2cand, anyKind} {
    // A second fake would take over the pointer and clear it on destruction, leaving the first
    // unreachable.
    assert(active == nullptr && "one FakeEngine at a time");
    active = this;
    previous_ = ostrane::installEngineCalls(calls_);
}

FakeEngine::~FakeEngine() {
    ostrane::installEngineCalls(previous_);
    active = nullptr;
}

void FakeEngine::applyCalls() { ostrane::installEngineCalls(calls_); }

int FakeEngine::readBox(Recg* record) {
    if (record == nullptr) return 0;
    const Rect rect{record->left, record->top, record->right, record->bottom};
    // Logged before the result is checked, so failing reads count too.
    boxLog_.push_back(rect);
    // An error leaves the record untouched and uses up no queued reading.
    if (boxResult_ <= 0) return boxResult_;
    const FakeReading* script = &default_;
    if (auto found = byRect_.find(rect); found != byRect_.end()) {
        script = &found->second;
    } else if (!queue_.empty()) {
        script = &queue_.front();
    }
    const int count = std::min<int>(static_cast<int>(script->codes.size()), Recg::kMaxCandidates);
    std::fill(std::begin(record->codes), std::end(record->codes), 0);
    std::fill(std::begin(record->scores), std::end(record->scores), 0);
    for (int i = 0; i < count; ++i) {
        record->codes[i] = script->codes[i];
        // A code without a score of its own gets 2000: two codes with the scores {700} read as 700
        // and 2000.
        record->scores[i] = i < static_cast<int>(script->scores.size()) ? script->scores[i] : 2000;
    }
    record->candCount = static_cast<std::int16_t>(count);
    // Pops only now because script pointed into the queue until the copy was done. Rectangle
    // entries stay and answer again.
    if (script != &default_ && !byRect_.contains(rect)) queue_.pop_front();
    return 1;
}

int FakeEngine::readField(Fld* field) {
    ++fieldCalls_;
    if (field == nullptr || field->lines == nullptr) return 1;
    for (FldLine* line = field->lines->next; line != field->lines; line = line->next) {
        // Emptied first, so that reading a field twice does not double its results.
        ostrane::freeRecgList(&line->chars);
        if (line->text == nullptr) continue;
        for (const Recg* box = line->text->next; box != line->text; box = box->next) {
            if (const int result = ostrane::appendRecgCopy(box, &line->chars); result <= 0) return result;
        }
    }
    return 1;
}

}  // namespace recognition_test
