/*
 * Reads the caller's fields with the engine and hands the letters back as records in the caller's
 * buffers. recognizeFields locks the request, sets the engine language, copies the request into
 * server().request and lets FieldRecognition do the reading; finishRequest then writes the used
 * counts back and unlocks. FieldRecognition turns slots into zones, runs the engine and converts
 * the letters, in one pass or, for a large single table, in batches. The steps share server():
 * page, language, request values and the running area total, so the language must be set before
 * zones are built.
 */
#include "recognize.h"

#include <algorithm>
#include <string>
#include <vector>

#include "area_slots.h"
#include "globalmem.h"
#include "kernel.h"
#include "language_table.h"
#include "letters.h"
#include "server_state.h"
#include "status_box.h"
#include "txb_request.h"

namespace tessoran {

namespace {

// Results of the field recognition.
constexpr int kDone = 0;
constexpr int kFailed = -1;
constexpr int kSizeRefused = -2;
constexpr int kStopped = 99;

// Engine numbers chosen by the bits of the flag word for kMultiEuropean.
constexpr int kEuropeanByBit[] = {0, 1, 2, 13, 3, 10, 9, 5, 4, 7, 6};

// Zone values by area kind.
constexpr std::int32_t kExcludedFilling = 16, kRoughFilling = 2, kCjkFilling = 14, kTextFilling = 1;
constexpr std::int32_t kRoughModule = 3, kCjkModule = 14, kTextModule = 13;
constexpr std::int32_t kZoneChecks = 31;

// Progress stages of the engine and where each starts on the bar.
constexpr int kFirstStage = 4, kLastStage = 7, kPercentPerStage = 25;

bool isCell(const AreaSlot& slot) { return slot.table != nullptr; }

ZONE zoneOf(const AreaSlot& slot, const TextRect& rect, int language, bool vertical) {
    const Fld& field = *slot.field;
    const bool cjk = isCjk(language);
    const bool rough = server().imageState == kRoughImage;
    ZONE zone{};
    zone.left = rect.left;
    zone.top = rect.top;
    zone.right = rect.right == rect.left ? rect.left + 1 : rect.right;  // at least 2 pixels wide
    zone.bottom = rect.bottom;
    zone.checks = kZoneChecks;
    if (isExcludedArea(field)) {
        zone.type = ZONE_EXCLUDED;
        zone.filling = kExcludedFilling;
        return zone;
    }
    zone.type = vertical && cjk ? ZONE_VERTICAL_CJK : ZONE_FLOW;
    // The engine reads only what the area's character kinds allow.
    zone.kinds = field.attr.charKinds[0];
    zone.kindTable = field.attr.charKinds[1];
    // A rough image decides before the language does: a CJK page marked rough gets the rough
    // filling and module.
    zone.filling = rough ? kRoughFilling : cjk ? kCjkFilling : kTextFilling;
    zone.module = rough ? kRoughModule : cjk ? kCjkModule : kTextModule;
    return zone;
}

// Builds the zones of slots [from, to) in order. A merged cell is read as
// one zone over all its cells at its first cell; its later cells get an
// excluded zone, so that zone numbers keep following the cells. A zone the
// engine refuses is replaced the same way. Returns the zones of text.
int insertZones(const std::vector<AreaSlot>& slots, std::size_t from, std::size_t to,
                std::vector<std::int16_t>& handledGroups) {
    const Kernel& k = kernel();
    const int language = server().languageInEngine;
    int textZones = 0, position = 0;
    k.getZoneCount(server().page, &position);
    for (std::size_t s = from; s < to; ++s) {
        const AreaSlot& slot = slots[s];
        if (slot.zone == 0) continue;
        const Fld& field = *slot.field;
        TextRect rect{field.left, field.top, field.right, field.bottom};
        bool placeholder = false;
        if (isCell(slot) && field.mergeGroup > 0) {
            if (std::find(handledGroups.begin(), handledGroups.end(), field.mergeGroup) != handledGroups.end()) {
                placeholder = true;
            } else {
                handledGroups.push_back(field.mergeGroup);
                // The search runs on to the end of the table's slots, not just to the end of the
                // batch, so a merged cell that crosses a batch boundary is read whole in the batch
                // of its first cell. Cells (0,0,50,20) and (50,0,100,20) give one zone
                // (0,0,100,20).
                for (std::size_t t = s + 1; t < slots.size() && slots[t].table == slot.table; ++t) {
                    const Fld& other = *slots[t].field;
                    if (other.mergeGroup != field.mergeGroup) continue;
                    rect = {std::min(rect.left, other.left), std::min(rect.top, other.top),
                            std::max(rect.right, other.right), std::max(rect.bottom, other.bottom)};
                }
            }
        }
        // The cells of a table share one direction, taken from the entry that follows the first in
        // the table's cell list; a plain field uses its own.
        const bool vertical = isCell(slot) ? isVertical(*slot.table->cells->next) : isVertical(field);
        ZONE zone = zoneOf(slot, rect, language, vertical);
        if (placeholder || k.insertZone(server().page, 1, &zone, position) != REC_OK) {
            if (!placeholder) k.getZoneInfo(server().page, 1, &zone, position);
            ZONE empty{};
            empty.right = 1;
            empty.type = ZONE_EXCLUDED;
            empty.filling = kExcludedFilling;
            k.insertZone(server().page, 1, &empty, position);
        } else if (zone.type != ZONE_EXCLUDED) {
            ++textZones;
        }
        ++position;
    }
    return textZones;
}

int zoneCount() {
    int count = 0;
    kernel().getZoneCount(server().page, &count);
    return count;
}

// Called by the engine while it reads. Messages are handled before stopFlag is tested, so a stop
// set during that handling ends the reading at this call; progress outside the shown stages leaves
// the bar alone.
RECERR progressCallback(int stage, int percent) {
    pumpStatusMessages();
    if (server().stopFlag != 0) return REC_STOPPED_ERR;
    if (stage < kFirstStage || stage > kLastStage) return REC_OK;
    // Four stages share the bar, 25 points apiece: stage 5 at 40 percent shows 25 + 10 = 35.
    setStatusProgress(std::min(100, (stage - kFirstStage) * kPercentPerStage + percent / 4));
    return REC_OK;
}

// Reads the zones of the page. 0, 99 after a stop, -2 for a refused image
// size, -1 for every other engine error.
int recognizePage() {
    const Kernel& k = kernel();
    k.setProgressSetup(0, 0);
    k.setProgressCallback(0, &progressCallback, nullptr);
    const std::string output = server().endMode == kDirectOutput ? workFilePath(kDirectOutputFile) : std::string();
    ++server().enginePasses;
    const RECERR result = k.recognize(0, server().page, output.c_str());
    server().recognised = true;
    switch (result) {
    case REC_OK:
    case REC_NOTHING_RECOGNIZED_WARN: return kDone;
    case REC_STOPPED_ERR: return kStopped;
    case REC_IMAGE_SIZE_ERR: return kSizeRefused;
    // Of the remaining codes, those with the top bit set count as errors; with any other code the
    // reading counts as done.
    default: return (result & 0x80000000u) != 0 ? kFailed : kDone;
    }
}

// The counts in the request have two roles: room available on entry, amount used on return. The
// room is saved in server().request before the fields are zeroed for the results.
void readRequest(TxbRequest& r) {
    RequestValues& v = server().request;
    v.layoutMode = r.callerKind != 0;
    v.statusDisplay = r.statusDisplay != 0;
    v.reduction = r.reduction;
    v.userByte = static_cast<std::uint8_t>(r.userByte);
    v.hyphenJoining = r.hyphenJoining != 0;
    v.output = r.records;
    v.baseRect = r.highestRect;
    v.freeRecords = r.recordCount;
    v.rects = r.rects;
    v.freeRects = r.rectCount;
    r.recordCount = 0;
    r.rectCount = 0;
    r.cleared56 = 0;
}

ConversionOptions conversionOptions(bool layoutMode, int zoneBase) {
    ConversionOptions o;
    o.layoutMode = layoutMode;
    o.zoneBase = zoneBase;
    o.engineLanguage = server().languageInEngine;
    o.userByte = server().request.userByte;
    o.hyphenJoining = server().request.hyphenJoining;
    o.confidence = server().confidence;
    o.pageAreaTotal = server().pageAreaTotal;
    return o;
}

class FieldRecognition {
public:
    FieldRecognition(HWND window, Fld* fields, int count, std::int16_t* areaCounter)
        : window_(window), fields_(fields), count_(count), areaCounter_(areaCounter),
          slots_(areaSlots(fields, count)), highestRect_(server().request.baseRect) {}

    int run() {
        // Without a page image there is nothing to read the fields from.
        if (server().page == nullptr) return kFailed;
        const RequestValues& r = server().request;
        // A single table can be batched; other requests go through in one pass, whatever their
        // number of slots.
        if (count_ == 1 && isTableField(*fields_)) {
            const int cells = static_cast<int>(slots_.size());
            // A table needs room for three records per cell: with 100 free records 33 cells are
            // accepted, and 34 return as done with nothing read or written.
            if (cells > r.freeRecords / 3) return kDone;
            if (cells > kMaxZonesPerPass) return runBatches();
        }
        return runOnce();
    }

    int recordsWritten() const { return written_; }
    int rectsWritten() const { return highestRect_ - server().request.baseRect; }

private:
    // Continues behind the records already used. With baseRect 10 and 5 free rectangles the last
    // index is 14. highestRect_ is passed by address, so rectangle numbering runs on from batch to
    // batch.
    ConversionTarget target(std::vector<TextChar>& work, int used) {
        const RequestValues& r = server().request;
        return {work.data() + used, static_cast<int>(work.size()) - used, r.rects, &highestRect_,
                r.baseRect + r.freeRects - 1};
    }

    int runOnce() {
        kernel().deleteAllZones(server().page);
        std::vector<std::int16_t> groups;
        const int textZones = insertZones(slots_, 0, slots_.size(), groups);
        const int zones = zoneCount();
        // With no text to read the engine is not run, but the zones still count as areas in both
        // counters.
        if (textZones == 0) {
            addAreas(zones);
            return kDone;
        }
        const int result = readZones(0, slots_.size());
        if (result != kDone) return result;
        // With direct output the engine was given a file name in recognizePage, so no records are
        // made here.
        if (server().endMode == kTextOutput) {
            std::vector<TextChar> work(static_cast<std::size_t>(std::max<int>(server().request.freeRecords, 0)));
            const int converted = convertTxbLetters(slots_, target(work, 0),
                                                    conversionOptions(server().request.layoutMode, 0));
            distribute(work, std::max(converted, 0));
        }
        // Comes after the conversion, because conversionOptions hands over the total of the areas
        // before these.
        server().pageAreaTotal = static_cast<std::int16_t>(server().pageAreaTotal + zones);
        return kDone;
    }

    // A large table: batches of at least kMaxZonesPerPass zones, each ending
    // with a row, converted one after another into one work array.
    int runBatches() {
        std::vector<TextChar> work(static_cast<std::size_t>(std::max<int>(server().request.freeRecords, 0)));
        std::vector<std::int16_t> groups;
        int used = 0, zoneBase = 0;
        std::size_t batchStart = 0;
        kernel().deleteAllZones(server().page);
        for (std::size_t s = 0; s < slots_.size(); ++s) {
            const bool last = s + 1 == slots_.size();
            const int pending = static_cast<int>(s + 1 - batchStart);
            const bool rowEnds = last || slots_[s + 1].field->order != slots_[s].field->order;
            // Cuts at the first row end at or past 400 cells: 990 cells in rows of 30 are read as
            // 420, 420 and 150.
            if (!(last || (pending >= kMaxZonesPerPass && rowEnds))) continue;
            insertZones(slots_, batchStart, s + 1, groups);
            const int result = readZones(batchStart, s + 1);
            // Leaves without distribute, so records of earlier batches do not reach the caller
            // either.
            if (result != kDone) return result;
            // Layout mode is forced for batches, whatever the request says. zoneBase carries the
            // number of slots in earlier batches, as the zones on the page are deleted and built
            // afresh for the next one.
            const int converted = convertTxbLetters(slots_, target(work, used), conversionOptions(true, zoneBase));
            server().pageAreaTotal = static_cast<std::int16_t>(server().pageAreaTotal + pending);
            kernel().deleteAllZones(server().page);
            // A failed conversion returns -1 and adds nothing; the reading goes on with the next
            // batch.
            used += std::max(converted, 0);
            zoneBase += pending;
            batchStart = s + 1;
        }
        distribute(work, used);
        return kDone;
    }

    int readZones(std::size_t from, std::size_t to) {
        markZones(window_, slots_, from, to);
        setStatusProgress(0);
        const int result = recognizePage();
        // Called on every result, stop and failure included, with the range used before the
        // reading.
        markZones(window_, slots_, from, to);
        return result;
    }

    void distribute(const std::vector<TextChar>& work, int count) {
        const RequestValues& r = server().request;
        written_ = distributeTxbRecords(r.output, r.freeRecords, work.data(), count, slots_, fields_, count_, r.rects,
                                        areaCounter_);
    }

    void addAreas(int zones) {
        server().pageAreaTotal = static_cast<std::int16_t>(server().pageAreaTotal + zones);
        if (areaCounter_ != nullptr) *areaCounter_ = static_cast<std::int16_t>(*areaCounter_ + zones);
    }

    HWND window_;
    Fld* fields_;
    int count_;
    std::int16_t* areaCounter_;
    std::vector<AreaSlot> slots_;
    std::int16_t highestRect_;
    int written_ = 0;
};

// Writes the used counts back and releases the request and the caller's
// page image.
void finishRequest(HGLOBAL request, TxbRequest* r, int records, int rects) {
    // No lock was obtained, so there is nothing to write or unlock.
    if (r == nullptr) return;
    r->recordCount = static_cast<std::int16_t>(records);
    r->rectCount = static_cast<std::int16_t>(rects);
    r->cleared26 = 0;
    // Fetched before the unlock, after which r must not be used.
    HGLOBAL pageImage = r->pageImage;
    GlobalUnlock(request);
    if (pageImage != nullptr) GlobalUnlock(pageImage);
}

}  // namespace

int setEngineLanguages(int engineNumber, std::int32_t flags) {
    std::int32_t chosen[kKernelLanguageCount] = {};
    if (engineNumber == kMultiEuropean) {
        // Bit n stands for the engine number in entry n: flags 0x0A, bits 1 and 3, choose 1 and
        // 13.
        for (std::size_t bit = 0; bit < std::size(kEuropeanByBit); ++bit)
            if (flags & (1 << bit)) chosen[kEuropeanByBit[bit]] = 1;
        if (flags == 0) chosen[kEngineEnglish] = 1;
    } else if (engineNumber >= 0 && engineNumber < kKernelLanguageCount) {
        chosen[engineNumber] = 1;
    } else {
        return -1;
    }
    if (kernel().setLanguages(0, chosen) != REC_OK) return -1;
    // Recorded once the engine has accepted the languages; zoneOf and conversionOptions rely on
    // it.
    server().languageInEngine = engineNumber;
    return 0;
}

int recognizeFields(HWND window, Fld* fields, int count, HGLOBAL request, std::int16_t* areaCounter,
                    std::int16_t languageCode, std::int32_t languageFlags) {
    ServerState& s = server();
    s.ownerWindow = window;
    pumpStatusMessages();
    auto* r = static_cast<TxbRequest*>(request != nullptr ? GlobalLock(request) : nullptr);
    const LanguageEntry language = languageOfCode(languageCode);
    // Done before the null test of r, so a call without a request still switches the language and
    // then returns kFailed.
    if (setEngineLanguages(language.engineNumber, languageFlags) != 0) {
        finishRequest(request, r, 0, 0);
        return kFailed;
    }
    s.languageCode = languageCode;
    if (r == nullptr) return kFailed;
    readRequest(*r);
    if (s.request.statusDisplay) openStatusBox(window, (std::string(language.name) + "を認識中...").c_str());
    int result = kDone, records = 0, rects = 0;
    if (count > 0 && fields != nullptr) {
        FieldRecognition recognition(window, fields, count, areaCounter);
        result = recognition.run();
        records = recognition.recordsWritten();
        rects = recognition.rectsWritten();
    }
    closeStatusBox();
    // Also reached after a stop or failure, so the request gets its counts and is unlocked.
    finishRequest(request, r, records, rects);
    return result;
}

}  // namespace tessoran
