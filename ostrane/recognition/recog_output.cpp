/*
 * Holds the output state of a recognition call: the caller's buffers for characters, rectangles
 * and confidences, their counts, and the text settings. Output starts either with
 * beginRecogOutput, which zeroes the counts and sets text defaults, or with loadRecogOutput, which
 * takes over the request's counts so that new records follow earlier ones. appendCharacter then
 * fills the buffers together, and storeRecogOutputCounts hands the counts back. There is a single
 * module-wide state, so starting another output replaces the one in progress.
 */
#include "recognition/recog_output.h"

#include "records/library_state.h"  // for libraryState: the stop-box switch
#include "getrecg_param.h"
#include "textchar.h"

namespace ostrane {

namespace {

constexpr int kCapacityReserve = 2;  // records and rectangles kept free at the end of each buffer
constexpr std::int16_t kStatusAnswered = 2;
constexpr int kEngineSetStandard = 3;

// The ruby marks the library uses when the caller gives none.
constexpr const char* kDefaultRubyTargets = "";
constexpr const char* kDefaultRubyStartMark = "(";
constexpr const char* kDefaultRubyEndMark = ")";

RecogOutput state{};

// A mark not given at all is the library's own; an empty one stays empty:
// the user cleared it to have no bracket.
const char* orDefault(const char* given, const char* fallback) { return given != nullptr ? given : fallback; }

// With a capacity of 100 a single record fits while the count is 97 or less, so the buffer takes
// 98 records at most.
bool recordFits(int added) { return state.recordCount + added <= state.recordCapacity - kCapacityReserve; }
// The count plus one is also the index the next rectangle gets, so with a capacity of 100 the
// highest index used is 98.
bool rectFits() { return state.rectCount + 1 <= state.rectCapacity - kCapacityReserve; }

std::uint8_t cellSeparatorFor(int selector) { return selector == 1 ? kTextComma : kTextTab; }

// The numbers differ from those of cellSeparatorFor: 1 is a tab here but a comma there. Any value
// other than 1 or 2 ends the field with a line feed.
std::uint8_t fieldEndFor(int selector) {
    if (selector == 1) return kTextTab;
    if (selector == 2) return kTextComma;
    return kTextLineFeed;
}

int engineSetFor(int engineKind) {
    if (engineKind == 10) return 1;
    if (engineKind == 11) return 2;
    return kEngineSetStandard;
}

// Both ways of starting an output go through here, which keeps the library's stop-box switch in
// step with the status display.
void setStatusDisplay(int statusDisplay) {
    state.statusDisplay = statusDisplay;
    libraryState().stopBoxEnabled = static_cast<std::int16_t>(statusDisplay != 0);
}

}  // namespace

RecogOutput& recogOutput() { return state; }

int beginRecogOutput(TextChar* records, int recordCapacity, TextRect* rects, int rectCapacity, int statusDisplay) {
    state.records = records;
    state.recordCapacity = recordCapacity;
    state.recordCount = 0;
    state.rects = rects;
    state.rectCapacity = rectCapacity;
    state.rectCount = 0;
    // Null turns confidences off: appendCharacter then leaves both the buffer and its count alone.
    state.confidences = nullptr;
    state.confidenceCount = 0;
    state.userByte = 0;
    state.statusWord = kStatusAnswered;
    state.cellSeparator = kTextTab;
    state.fieldEndCode = kTextLineFeed;
    state.hyphenJoining = false;
    state.halfWidthOn = true;
    state.halfWidthListBytes = 0;
    state.halfWidthList = nullptr;
    state.rubyTargets = kDefaultRubyTargets;
    state.rubyStartMark = kDefaultRubyStartMark;
    state.rubyEndMark = kDefaultRubyEndMark;
    state.engineSet = kEngineSetStandard;
    setStatusDisplay(statusDisplay);
    return 0;
}

void getRecogOutputCounts(int* recordCount, int* rectCount) {
    // Either pointer may be null when the caller wants only the other count.
    if (recordCount != nullptr) *recordCount = state.recordCount;
    if (rectCount != nullptr) *rectCount = state.rectCount;
}

// The buffers stay the caller's and are written in place, so they must remain valid until the last
// append.
void loadRecogOutput(const GetRecgParam& request) {
    state.mode = request.mode;
    state.userByte = static_cast<std::uint8_t>(request.userByte);
    state.records = request.records;
    state.recordCount = request.recordCount;
    state.recordCapacity = request.recordCapacity;
    state.rects = request.rects;
    state.rectCount = request.rectCount;
    state.rectCapacity = request.rectCapacity;
    state.confidences = request.confidences;
    state.confidenceCount = request.confidenceCount;
    state.cellSeparator = cellSeparatorFor(request.cellSeparator);
    state.fieldEndCode = fieldEndFor(request.fieldEndCode);
    state.hyphenJoining = request.hyphenJoining == 1;
    setStatusDisplay(request.statusDisplay);
    state.halfWidthOn = request.halfWidthOn != 0;
    state.halfWidthListBytes = request.halfWidthListBytes;
    state.halfWidthList = request.halfWidthList;
    // A mark the caller does not give keeps the library's own.
    state.rubyTargets = orDefault(request.rubyTargets, kDefaultRubyTargets);
    state.rubyStartMark = orDefault(request.rubyStartMark, kDefaultRubyStartMark);
    state.rubyEndMark = orDefault(request.rubyEndMark, kDefaultRubyEndMark);
    state.engineSet = engineSetFor(request.engineKind);
    state.englishForced = request.englishEngineForced == 1;
    state.dropTextInFigures = request.dropTextInFigures == 1;
    state.engineFlags = request.engineFlags;
}

void storeRecogOutputCounts(GetRecgParam& request) {
    request.recordCount = static_cast<std::int16_t>(state.recordCount);
    request.rectCount = static_cast<std::int16_t>(state.rectCount);
    request.confidenceCount = static_cast<std::int16_t>(state.confidenceCount);
    // The field carries a flag on the way in and the answered status, 2, on the way out.
    // loadRecogOutput tests for exactly 1, so a request loaded again unchanged does not count as
    // forced.
    request.englishEngineForced = kStatusAnswered;
}

// Lower scores are better and give higher classes. Between 1000 and 1499 each hundred costs one
// class: 1000 gives 6, 1250 gives 6 - 2 = 4, and 1499 gives 2; 950 gives 7 and 1500 gives 1.
int confidenceClass(int score) {
    if (score <= 900) return 8;
    if (score < 1000) return 7;
    if (score >= 1500) return 1;
    return 6 - (score - 1000) / 100;
}

int appendTextChar(const TextChar& record) {
    // A refused record leaves the buffer and the count as they were.
    if (!recordFits(1)) return kBufferFull;
    state.records[state.recordCount++] = record;
    return 1;
}

int appendRect(const TextRect& rect) {
    if (!rectFits()) return kBufferFull;
    // Counting up first gives the first rectangle index 1, so every index returned is positive and
    // its sign is free to carry a mark.
    state.rects[++state.rectCount] = rect;
    return state.rectCount;
}

int appendCharacter(TextChar record, const TextRect* rect, bool negative, int score) {
    // Both limits are checked before either buffer changes, so the counts stay consistent.
    if (!recordFits(1) || (rect != nullptr && !rectFits())) return kBufferFull;
    if (rect != nullptr) {
        const int index = appendRect(*rect);
        // The sign marks a negative character: the third rectangle is stored as 3, or as -3 when
        // negative. Without a rectangle the record keeps the index it came with.
        record.rectIndex = static_cast<std::int16_t>(negative ? -index : index);
    }
    // Cannot be refused, because room for one record was checked above and appendRect does not
    // touch the record count.
    appendTextChar(record);
    if (state.confidences != nullptr) {
        // Confidences run parallel to the rectangles and so also start at index 1: after the third
        // rectangle the class goes into entry 3 and the count becomes 3.
        state.confidences[state.rectCount] = static_cast<std::uint8_t>(confidenceClass(score));
        state.confidenceCount = state.rectCount;
    }
    return 1;
}

// Already true while the reserve is still free: with a capacity of 100, from 98 records on.
bool recordBufferAtLimit() { return !recordFits(1); }

}  // namespace ostrane
