// Matching a page against the template store by its ruled lines: the stored
// feature numbers pick up to 30 candidates, then each candidate's lines are
// laid over the page's at the best shift and scored by the share of the
// template's line length that falls on the page's lines.
//
// At the threshold: a full match takes a template whose line score equals
// the threshold (only a score below it fails), while placing one template the
// user chose (placeTemplate) counts as matched only above the threshold.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "api/template_store.h"

struct CPICT_INFO;
struct Fld;

namespace ostrane {

// At most this many templates, the best by their features, are line-scored.
inline constexpr int kMaxLineScoredTemplates = 30;

// The share (percent) of the template's qualifying line length that lies on
// the page's qualifying lines when the template is moved by (dx, dy); 0 for
// a template without qualifying lines.
double ruledLineCoincidence(const RuledLineSet& page, const RuledLineSet& templateLines, std::int32_t dx,
                            std::int32_t dy, const TemplateThresholds& t);

// Moves the template's lines and top-level fields by the shift that lays its
// lines best over the page's, and returns the line score there. A template
// without fields, or without a candidate shift, stays where it is.
double alignTemplate(Fld* fields, const RuledLineSet& page, RuledLineSet& templateLines, const TemplateThresholds& t);

// Moves the template's lines and its top-level fields by (dx, dy); the
// fields' boxes and excluded rectangles keep their coordinates.
void moveTemplate(Fld* fields, RuledLineSet& lines, std::int32_t dx, std::int32_t dy);

// The feature pass: (slot, score) for every used slot, best first (equal
// scores in slot order); slots not active score 0.
std::vector<std::pair<int, double>> rankByFeatures(const TemplateIndex& index, const TemplateFeatures& page);

// Result of a next-candidate step without a ranking to walk, or whose best
// entry does not exceed the threshold.
inline constexpr int kTemplateNoRanking = -170;

// The line-scored candidates of the last full match, best first, and the
// entry the user is on; the next-candidate step walks it.
struct TemplateRanking {
    std::vector<std::pair<int, double>> entries;  // (slot, line score)
    int position = -1;
};

// The full match of the page's lines against the store. On 1 the chosen
// template's fields and lines, moved onto the page, are in *fields and lines
// (empty before) and slot names it. best receives the best line score
// whenever templates were scored; ranking (when given) the scored candidates
// with the chosen one current. 1, -160 (no template reaches t.matchThreshold,
// or none is stored), -121, -123, -111.
int matchTemplateStore(const TemplateStore& store, const RuledLineSet& page, const CPICT_INFO& image,
                       const void* userPatterns, std::int32_t threshold, Fld** fields, RuledLineSet& lines, int& slot,
                       double& best, TemplateRanking* ranking = nullptr);

// The next candidate of the ranking after its current entry (cyclically,
// so a single qualifying entry comes back again): the first that reaches the
// threshold and is active, loaded into *fields and lines (empty before) and
// moved onto the page. 1, -170 (no ranking, or its best is not above the
// threshold), -160 (none qualifies), or the store's codes.
int nextTemplateCandidate(const TemplateStore& store, TemplateRanking& ranking, const RuledLineSet& page,
                          const CPICT_INFO& image, const void* userPatterns, std::int32_t threshold, Fld** fields,
                          RuledLineSet& lines, int& slot, double& score);

// Loads one template and, with adjust, moves it onto the page's lines. 1
// when loaded (and, with adjust, scoring above the threshold), -160 when
// adjusted to a score at or below it (the template stays loaded and moved),
// or the store's codes.
int placeTemplate(const TemplateStore& store, int slot, bool adjust, const RuledLineSet& page, const CPICT_INFO& image,
                  const void* userPatterns, std::int32_t threshold, Fld** fields, RuledLineSet& lines);

}  // namespace ostrane
