/*
 * Finds the stored template whose ruled lines fit a page and moves it onto them. A cheap pass
 * compares feature numbers held in the index, so only the front of that ranking costs a file load
 * and a line comparison. Each loaded candidate goes through alignTemplate, which gathers trial
 * shifts with collectShifts, rates them with ruledLineCoincidence and applies the best. The kept
 * TemplateRanking carries the line scores over to nextTemplateCandidate, which walks on from its
 * position without scoring the store again. Callers pass empty field and line lists and own what
 * is loaded into them.
 */
#include "api/template_match.h"

#include <algorithm>
#include <cstdlib>

#include "cpict_info.h"
#include "fld.h"
#include "records/layout_lists.h"
#include "records/status.h"

namespace ostrane {

namespace {

// Weights of feature kinds 0..9: the counts and lengths 5 each, the centre
// crossings and the crossings 6, the bands 7 (total 56).
constexpr int kFeatureWeights[kTemplateMatchedFeatures] = {5, 5, 5, 5, 5, 5, 6, 6, 7, 7};
// Candidate shifts per template: the horizontal pass stops after this many,
// both passes together after kMaxShifts.
constexpr int kMaxHorizontalShifts = 26;
constexpr int kMaxShifts = 50;
// A shift is a candidate when it scores at least this share of the threshold (%).
constexpr int kCandidateShare = 50;

// The shift is page minus template, so adding dx and dy to a template coordinate gives its place
// on the page.
struct Shift {
    double score;
    std::int32_t dx, dy;
};

// Both end pixels belong to the line: x1 = 100 and x2 = 199 give a length of 100.
std::int32_t horizontalLength(const RuledLineSegment& s) { return s.x2 - s.x1 + 1; }
std::int32_t verticalLength(const RuledLineSegment& s) { return s.y2 - s.y1 + 1; }

// The list is circular and its head carries no line, so the walk starts behind the head and ends
// on reaching it again. The result borrows pointers into the list and is valid only while the list
// stays unchanged.
std::vector<const RuledLineSegment*> qualifying(const RuledLineSegment* head, std::int32_t (*length)(const RuledLineSegment&),
                                                std::int32_t minimum) {
    std::vector<const RuledLineSegment*> out;
    if (head == nullptr) return out;
    for (const RuledLineSegment* s = head->next; s != head; s = s->next)
        if (length(*s) >= minimum) out.push_back(s);
    return out;
}

// Appends the shifts that lay a template line onto a page line of nearly the
// same length, as long as fewer than limit candidates exist.
void collectShifts(const std::vector<const RuledLineSegment*>& templateLines,
                   const std::vector<const RuledLineSegment*>& pageLines, std::int32_t (*length)(const RuledLineSegment&),
                   std::int32_t slackPercent, std::size_t limit, double minimum, const RuledLineSet& page,
                   const RuledLineSet& templateSet, const TemplateThresholds& t, std::vector<Shift>& shifts) {
    for (const RuledLineSegment* tl : templateLines) {
        // The length difference must stay strictly below the slack: a 400 px line with 2 percent
        // has a slack of 8, so page lines of 393 to 407 px are paired with it.
        const std::int32_t lt = length(*tl);
        const std::int32_t slack = lt * slackPercent / 100;
        for (const RuledLineSegment* q : pageLines) {
            // The count includes the candidates an earlier call left in the vector. If the
            // horizontal pass found 3, the vertical pass may add up to 47; if it stopped at 26, 24
            // places remain.
            if (shifts.size() >= limit) return;
            if (std::abs(length(*q) - lt) >= slack) continue;
            const std::int32_t dx = q->x1 - tl->x1, dy = q->y1 - tl->y1;
            // The pair only proposes the shift. The score is taken over the lines of both
            // directions, so a chance pair of equal lengths scores low unless the rest of the form
            // falls into place too.
            const double score = ruledLineCoincidence(page, templateSet, dx, dy, t);
            if (score >= minimum) shifts.push_back({score, dx, dy});
        }
    }
}


// A load that fails halfway can leave records in the lists, so this is called after failures as
// well as after use.
void emptyTemplate(Fld** fields, RuledLineSet& lines) {
    freeFldList(fields);
    freeRuledLineSet(lines);
}

}  // namespace

void moveTemplate(Fld* fields, RuledLineSet& lines, std::int32_t dx, std::int32_t dy) {
    // The lines move even when there is no field list; the null test below guards only the walk
    // over the fields.
    offsetRuledLineSet(lines, dx, dy);
    if (fields == nullptr) return;
    for (Fld* f = fields->next; f != fields; f = f->next) {
        f->left += dx;
        f->right += dx;
        f->top += dy;
        f->bottom += dy;
    }
}

// The shift is added while comparing and neither line set is changed, so many shifts can be tried
// on the same template.
double ruledLineCoincidence(const RuledLineSet& page, const RuledLineSet& templateLines, std::int32_t dx,
                            std::int32_t dy, const TemplateThresholds& t) {
    std::int64_t total = 0, matched = 0;
    // One direction: lengths run along (start, end), positions across.
    const auto coincide = [&](const RuledLineSegment* templateHead, const RuledLineSegment* pageHead,
                              std::int32_t (*length)(const RuledLineSegment&), std::int32_t minimum,
                              std::int32_t slackPercent, std::int32_t tolerance, std::int32_t RuledLineSegment::*start,
                              std::int32_t RuledLineSegment::*end, std::int32_t RuledLineSegment::*across,
                              std::int32_t along, std::int32_t sideways) {
        const auto pageLines = qualifying(pageHead, length, minimum);
        for (const RuledLineSegment* tl : qualifying(templateHead, length, minimum)) {
            const std::int32_t lt = length(*tl);
            total += lt;
            const std::int32_t from = tl->*start + along, to = tl->*end + along, at = tl->*across + sideways;
            // The slack widens both ends. A template line lying at 400 to 799 after the shift has
            // a slack of 8 at 2 percent, so a page line counts when it starts at 393 or later and
            // ends at 806 or earlier. A page line running further out counts nothing, not even its
            // overlapping part.
            const std::int32_t s = lt * slackPercent / 100;
            // The page may show one template line as several pieces, so the lengths of the fitting
            // pieces are added up.
            std::int64_t sum = 0;
            for (const RuledLineSegment* q : pageLines)
                if (at - tolerance < q->*across && q->*across < at + tolerance && from - s < q->*start &&
                    q->*end < to + s)
                    sum += length(*q);
            // The cap keeps doubled page lines from making up for missing ones: two fitting lines
            // of 398 px on a 400 px template line count as 400, not 796.
            matched += std::min<std::int64_t>(sum, lt);
        }
    };
    coincide(templateLines.horizontal, page.horizontal, horizontalLength, t.minHorizontalLength, t.horizontalSlack,
             t.horizontalYTolerance, &RuledLineSegment::x1, &RuledLineSegment::x2, &RuledLineSegment::y1, dx, dy);
    // For vertical lines the roles swap: dy runs along the line and dx across it, hence the
    // reversed order of the last two arguments.
    coincide(templateLines.vertical, page.vertical, verticalLength, t.minVerticalLength, t.verticalSlack,
             t.verticalXTolerance, &RuledLineSegment::y1, &RuledLineSegment::y2, &RuledLineSegment::x1, dy, dx);
    return total == 0 ? 0.0 : 100.0 * static_cast<double>(matched) / static_cast<double>(total);
}

double alignTemplate(Fld* fields, const RuledLineSet& page, RuledLineSet& templateLines, const TemplateThresholds& t) {
    if (countFlds(fields) == 0) return 0.0;
    // With a threshold of 70 a shift needs a score of 35 to be kept. The lower bound of 0 takes
    // effect for a negative threshold.
    const double minimum = std::max(0, t.matchThreshold * kCandidateShare / 100);
    std::vector<Shift> shifts;
    collectShifts(qualifying(templateLines.horizontal, horizontalLength, t.minHorizontalLength),
                  qualifying(page.horizontal, horizontalLength, t.minHorizontalLength), horizontalLength,
                  t.horizontalSlack, kMaxHorizontalShifts, minimum, page, templateLines, t, shifts);
    collectShifts(qualifying(templateLines.vertical, verticalLength, t.minVerticalLength),
                  qualifying(page.vertical, verticalLength, t.minVerticalLength), verticalLength, t.verticalSlack,
                  kMaxShifts, minimum, page, templateLines, t, shifts);
    if (shifts.empty()) return 0.0;
    // A shift replaces the choice when it scores above the whole part of the
    // choice's score: of shifts within one whole percent a later one can win.
    const Shift* chosen = &shifts.front();
    double best = static_cast<std::int64_t>(chosen->score);
    for (const Shift& s : shifts) {
        // A choice scoring 80.9 is remembered as 80, so a later shift with 80.3 replaces it while
        // one with exactly 80.0 does not.
        if (s.score > best) {
            chosen = &s;
            best = static_cast<std::int64_t>(s.score);
        }
    }
    moveTemplate(fields, templateLines, chosen->dx, chosen->dy);
    // The lines now carry the shift themselves, so they are scored with (0, 0); passing the shift
    // again would apply it twice.
    return ruledLineCoincidence(page, templateLines, 0, 0, t);
}

std::vector<std::pair<int, double>> rankByFeatures(const TemplateIndex& index, const TemplateFeatures& page) {
    const int n = index.slotCounter;
    std::vector<std::pair<int, double>> ranking;
    for (int slot = 0; slot < n; ++slot) ranking.emplace_back(slot, 0.0);
    int weightSum = 0;
    for (int k = 0; k < kTemplateMatchedFeatures; ++k) {
        weightSum += kFeatureWeights[k];
        const auto& values = index.features[k];
        // The range is taken over all used slots, deleted and inactive ones included, since their
        // feature numbers are still in the index.
        const auto [lo, hi] = std::minmax_element(values.begin(), values.begin() + n);
        const std::int64_t p = page[k];
        for (int slot = 0; slot < n; ++slot) {
            const std::int64_t v = values[slot];
            std::int64_t similarity;
            // The distance is measured against the spread of the stored values. With stored values
            // from 10 to 30 and a page value of 15, the slot with 10 gets 100 - 5 * 100 / 20 = 75
            // and the slot with 30 gets 25. Without a spread, as with a single template, the
            // stored value itself is the scale, and the test for 0 comes first to keep it from
            // being a divisor.
            if (*hi != *lo)
                similarity = 100 - std::llabs(v - p) * 100 / (std::int64_t{*hi} - *lo);
            else if (v == 0)
                similarity = 0;
            else if (v == p)
                similarity = 100;
            else
                similarity = 100 - std::llabs(v - p) * 100 / std::llabs(v);
            // A page value far outside the stored range gives a negative similarity: 70 against a
            // stored 10 in a range of 20 comes to -200. It counts as 0, so one odd feature cannot
            // eat up the points of the others.
            ranking[slot].second += static_cast<double>(kFeatureWeights[k] * std::max<std::int64_t>(similarity, 0));
        }
    }
    // Dividing by the weight sum brings the score back to 0 to 100: ten full similarities give
    // 5600 / 56 = 100.
    for (auto& [slot, score] : ranking) score = index.states[slot] == kSlotActive ? score / weightSum : 0.0;
    std::stable_sort(ranking.begin(), ranking.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return ranking;
}

int matchTemplateStore(const TemplateStore& store, const RuledLineSet& page, const CPICT_INFO& image,
                       const void* userPatterns, std::int32_t threshold, Fld** fields, RuledLineSet& lines, int& slot,
                       double& best, TemplateRanking* kept) {
    // Both results are reset before anything can fail, so an early return does not leave values of
    // a previous match behind.
    slot = -1;
    if (kept != nullptr) *kept = TemplateRanking{};
    TemplateIndex index;
    if (const int read = store.readIndex(index); read != kSuccess) return read;
    if (index.slotCounter < 1) return kTemplateNoMatch;
    const TemplateThresholds t = scaledTemplateThresholds(image.xDpi, threshold);
    // The page has no fields yet, so 0 is passed as the field count; the ranking does not compare
    // that feature.
    const TemplateFeatures pageFeatures = computeTemplateFeatures(page, image, t, 0);
    std::vector<std::pair<int, double>> ranking = rankByFeatures(index, pageFeatures);
    ranking.resize(std::min<std::size_t>(ranking.size(), kMaxLineScoredTemplates));
    for (auto& [candidate, score] : ranking) {
        // An inactive slot on the short list becomes (0, 0.0) instead of being erased, which keeps
        // the list's length. With a threshold above 0 such an entry cannot be chosen.
        if (index.states[candidate] != kSlotActive) {
            candidate = 0;
            score = 0.0;
            continue;
        }
        // Candidates are loaded into scratch lists and freed one by one; the caller's lists stay
        // untouched until the winner is known. One failing load ends the whole match with its
        // code.
        Fld* scratch = nullptr;
        RuledLineSet scratchLines{};
        const int loaded = store.loadTemplate(candidate, userPatterns, &scratch, scratchLines);
        if (loaded != kSuccess) {
            emptyTemplate(&scratch, scratchLines);
            return loaded;
        }
        // The reference writes the line score over the feature score, so from here on the ranking
        // holds line scores, and the sort below puts templates of equal line score in the order of
        // the feature pass.
        score = alignTemplate(scratch, page, scratchLines, t);
        emptyTemplate(&scratch, scratchLines);
    }
    std::stable_sort(ranking.begin(), ranking.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    // The ranking is handed over before the threshold test, so after a match below the threshold
    // the entries are filled while position is still -1.
    if (kept != nullptr) kept->entries = ranking;
    best = ranking.empty() ? 0.0 : ranking.front().second;
    if (ranking.empty() || best < threshold || index.states[ranking.front().first] != kSlotActive)
        return kTemplateNoMatch;
    const int chosen = ranking.front().first;
    const int loaded = store.loadTemplate(chosen, userPatterns, fields, lines);
    if (loaded != kSuccess) {
        emptyTemplate(fields, lines);
        return loaded;
    }
    // The winner was loaded afresh, so it must be moved again. The same input gives the same
    // shift, and best already holds the score.
    alignTemplate(*fields, page, lines, t);
    slot = chosen;
    if (kept != nullptr) kept->position = 0;
    return kSuccess;
}

int nextTemplateCandidate(const TemplateStore& store, TemplateRanking& ranking, const RuledLineSet& page,
                          const CPICT_INFO& image, const void* userPatterns, std::int32_t threshold, Fld** fields,
                          RuledLineSet& lines, int& slot, double& score) {
    if (ranking.entries.empty() || !(threshold < ranking.entries.front().second)) return kTemplateNoRanking;
    TemplateIndex index;
    // The index is read again because slots may have changed state since the ranking was made.
    if (const int read = store.readIndex(index); read != kSuccess) return read;
    if (index.slotCounter < 1) return kTemplateNoMatch;
    const int n = static_cast<int>(ranking.entries.size());
    // With 4 entries and position 2 the entries 3, 0, 1 and 2 are tried in that order. A position
    // of -1 starts at entry 0.
    for (int step = 1; step <= n; ++step) {
        const int at = (ranking.position + step) % n;
        const auto [candidate, candidateScore] = ranking.entries[static_cast<std::size_t>(at)];
        if (candidateScore < threshold || !index.live(candidate) || index.states[candidate] != kSlotActive) continue;
        const int loaded = store.loadTemplate(candidate, userPatterns, fields, lines);
        if (loaded != kSuccess) {
            emptyTemplate(fields, lines);
            return loaded;
        }
        alignTemplate(*fields, page, lines, scaledTemplateThresholds(image.xDpi, threshold));
        // The position advances only after a successful load, so a failed step leaves the ranking
        // where it was. The score reported is the one from the ranking.
        ranking.position = at;
        slot = candidate;
        score = candidateScore;
        return kSuccess;
    }
    return kTemplateNoMatch;
}

int placeTemplate(const TemplateStore& store, int slot, bool adjust, const RuledLineSet& page, const CPICT_INFO& image,
                  const void* userPatterns, std::int32_t threshold, Fld** fields, RuledLineSet& lines) {
    const int loaded = store.loadTemplate(slot, userPatterns, fields, lines);
    if (loaded != kSuccess) {
        emptyTemplate(fields, lines);
        return loaded;
    }
    if (!adjust) return kSuccess;
    const double score = alignTemplate(*fields, page, lines, scaledTemplateThresholds(image.xDpi, threshold));
    // A template without fields scores 0 in alignTemplate and therefore counts as no match for any
    // threshold of 0 or more.
    return score > threshold ? int{kSuccess} : int{kTemplateNoMatch};
}

}  // namespace ostrane
